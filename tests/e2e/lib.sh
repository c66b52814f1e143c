# SPDX-License-Identifier: MIT
# Sourced by the end-to-end scripts, which run under tests/with-xvfb.sh (DISPLAY set, no window
# manager) as: SCRIPT VIEWER WM_DELETE. Every wait is bounded.
#
# Geometry: with no window manager a new window sits at (-1, -1), so `import -window` returns
# its on-screen part, one column and one row short, and image pixel (x, y) is window pixel
# (x + 1, y + 1). The crops below are in image pixels for the 720 x 576 main window.
set -u
VIEWER=$1
WM_DELETE=$2
WORK=$(mktemp -d)
work=$WORK   # the window library's scratch folder
. "$(dirname "$0")/../../scripts/shots.sh"
PID=

# The four overlay lines (8 x 13 font) and the value fields of line 3.
LINE1=719x14+0+3
LINE2=719x14+0+18
LINE3=719x14+0+546
LINE4=719x13+0+561
AZICAM=32x14+71+546   # characters 9-12 of line 3
SITCAM=32x14+175+546  # characters 22-25
# The scene's background as `pixel` prints it.
BACKGROUND=$(printf 'srgb(%d,%d,%d)' "0x${BACKGROUND_HEX:0:2}" "0x${BACKGROUND_HEX:2:2}" \
    "0x${BACKGROUND_HEX:4:2}")
# The help window's first and last lines (420 x 335 window).
HELP_LINE1=419x14+0+3
HELP_LINE21=419x14+0+303

# running: the viewer has not ended (an ended child stays a zombie until waited for, and kill -0
# still finds zombies).
running() {
    local state=
    [ -n "$PID" ] && [ -r "/proc/$PID/stat" ] || return 1
    read -r _ _ state _ <"/proc/$PID/stat" 2>/dev/null || return 1
    [ "$state" != Z ]
}

cleanup() {
    if running; then
        kill "$PID" 2>/dev/null
        wait "$PID" 2>/dev/null
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

step() {
    echo "-- $*"
}

start_viewer() {
    "$VIEWER" &
    PID=$!
}

# find_window TITLE: prints the id of the window named exactly TITLE (10 s at most, less when the
# viewer ends first).
find_window() {
    window_named "$1" running
}

# gone TITLE: true once no window is named TITLE (5 s at most).
gone() {
    for _ in $(seq 100); do
        [ -z "$(xdotool search --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.05
    done
    return 1
}

window_size() {
    xwininfo -id "$1" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'
}

# wait_size WINDOW WxH: the window system reports that size (5 s at most).
wait_size() {
    for _ in $(seq 100); do
        [ "$(window_size "$1")" = "$2" ] && return 0
        sleep 0.05
    done
    return 1
}

grab() {
    import -window "$1" "$2" 2>/dev/null
}

# wait_help WINDOW FILE: grabs the help window once its first and last lines are drawn.
wait_help() {
    grab_text "$1" "$2" "$BACKGROUND_HEX" "$HELP_LINE1" "$HELP_LINE21"
}

# wait_same WINDOW REF: grabs WINDOW until it shows exactly the picture REF (10 s at most).
wait_same() {
    for _ in $(seq 100); do
        grab "$1" "$WORK/frame.png" && same_in "$WORK/frame.png" "$2" && return 0
        sleep 0.1
    done
    return 1
}

pixel() {   # pixel FILE X Y: srgb(r,g,b)
    "$CONVERT" "$1" -format "%[pixel:p{$2,$3}]" info:
}

black_pixels() {   # black_pixels FILE GEOMETRY: how many pure black pixels the crop holds
    "$CONVERT" "$1" -crop "$2" +repage -fill white +opaque black -negate \
        -format '%[fx:round(mean*w*h)]' info:
}

# menu_entry X Y: opens the right-button menu at (X, Y) of the screen and picks its one entry.
menu_entry() {
    xdotool mousemove "$1" "$2" click 3 mousemove $(($1 + 20)) $(($2 + 12)) click 1
}

# menu_shot X Y FILE: opens the menu at (X, Y), grabs the popup into FILE once its entry's text
# is drawn (it stays black until the pointer is over it, and can show what lies under it before
# that), then picks the entry.
menu_shot() {
    local m
    m=$(xdotool search --name '^freeglut menu$' | head -n 1)
    [ -n "$m" ] || return 1
    xdotool mousemove "$1" "$2" click 3 mousemove $(($1 + 20)) $(($2 + 12)) &&
        grab_text "$m" "$3" "$MENU_PAPER_HEX" all && xdotool click 1
}

# wait_exit SECONDS: waits (bounded) for the viewer to end and sets STATUS to its exit status,
# or to "running". Call it in the script's own shell, not in $(...): only that shell can wait.
wait_exit() {
    local n=$(($1 * 20))
    while [ $n -gt 0 ] && running; do
        sleep 0.05
        n=$((n - 1))
    done
    if running; then
        STATUS=running
        return 1
    fi
    wait "$PID"
    STATUS=$?
    PID=
}

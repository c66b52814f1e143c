#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kvo_shot draws what the viewer's window shows: for each row of the table, the viewer runs on
# this (private) X display, the keys are typed into its main window (xdotool), the window is
# resized or the help window opened from the menu as the row says, and the window must show the
# picture kvo_shot writes for the same keys and size, pixel for pixel. Each wait is bounded; a
# window that never shows the picture fails the row with the count of differing pixels.
# Usage (under tests/with-xvfb.sh): window.sh KVO_VISU KVO_SHOT
set -u
viewer=$1
shot=$2
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
pid=
stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        pid=
    fi
    # The next viewer's windows have the same names: wait until these are gone (5 s at most).
    for _ in $(seq 100); do
        [ -z "$(xdotool search --name '^(KVO_Visu ZB47|Aide Robot)$' 2>/dev/null)" ] && break
        sleep 0.05
    done
}
trap 'stop; rm -rf "$work"' EXIT
. "$root/scripts/shots.sh"

grab() {
    import -window "$1" "$2" 2>/dev/null
}

# menu_entry X Y: opens the right-button menu at (X, Y) of the screen and picks its one entry.
menu_entry() {
    xdotool mousemove "$1" "$2" click 3 mousemove $(($1 + 20)) $(($2 + 12)) click 1
}

# rep NAME N: the key name N times.
rep() {
    for _ in $(seq "$2"); do printf '%s ' "$1"; done
}

# NAME | WINDOW (main, help) | SIZE (WxH, or empty) | KEYS (kvo_pose names) | SHOT (kvo_shot's
# options for the same state instead of --keys KEYS: the camera, the light and the view as values,
# blank-separated words; or empty) | CROP (the part compared, WxH+X+Y, when the options leave out
# some of the text lines: the rows of the others masked; or empty)
rows=(
    "start|main||"
    "front|main||f"
    "back|main||F"
    "right|main||c"
    "left|main||C"
    "above|main||d"
    "below|main||D"
    "preset then perspective|main||d Left Left p"
    "camera|main||Left Left Left Up Up Up Up Right Down"
    "zoom|main||e e e e E"
    "zoom in past the arm|main||$(rep E 8)"
    "light|main||Home Home Home PageUp PageUp End PageDown Insert Insert Delete"
    "joints|main||1 + + + + 2 - - - 3 + + 4 + + + + 6 - - 7 - - - -"
    "jogs|main||x x X y y Y z z z Z l l L t t T r r R V V v"
    "wrist singular|main||5 $(rep - 120) x"
    "elbow singular|main||2 $(rep - 120) 3 $(rep + 240) y"
    "resized|main|500x400|f Left Left x x"
    "resized wide and low|main|1000x300|"
    "help|help||"
    "help resized|help|300x200|"
    "camera as values|main||Left Left Up Up E E|--camera 56,24,9.95"
    "light as values|main||PageUp Home Insert|--light 90.5,60.5,14.75"
    "view and camera as values|main||C Left e|--view left --camera 90.5,0,10.025"
    "view as a value, then keys|main||d Left|--view above --keys Left"
    "no overlay, the text rows masked|main||f|--overlay none --keys f|720x514+0+33"
    "the joints' line only, the others masked|main||C|--overlay joints --view left|720x529+0+18"
)

# differing PICTURE REFERENCE: how many pixels differ.
differing() {
    "$IDENTIFY" -format '%w %h' "$1" >/dev/null 2>&1 || { echo "unreadable"; return; }
    compare -metric AE "$1" "$2" null: 2>&1
}

status=0
for row in "${rows[@]}"; do
    IFS='|' read -r name window size keys extra crop <<<"$row"
    args=(-o "$work/ref.png")
    if [ -n "$extra" ]; then
        read -ra words <<<"$extra"
        args+=("${words[@]}")
    elif [ -n "$keys" ]; then
        args+=(--keys "$keys")
    fi
    [ "$window" = help ] && args+=(--window help)
    [ -n "$size" ] && args+=(--size "$size")
    if ! "$shot" "${args[@]}"; then
        echo "FAIL $name: kvo_shot ${args[*]} failed"
        status=1
        continue
    fi
    "$viewer" &
    pid=$!
    win=$(main_window) || { echo "FAIL $name: no main window"; status=1; stop; continue; }
    grab_frame "$win" "$work/first.png" || { echo "FAIL $name: no first frame"; status=1; stop; continue; }
    # shellcheck disable=SC2046   # the names are words
    [ -n "$keys" ] && keys "$win" $(xkeys $keys)
    target=$win
    if [ "$window" = help ]; then
        menu_entry 100 100
        target=$(window_named 'Aide Robot') || { echo "FAIL $name: no help window"; status=1; stop; continue; }
        xdotool windowmove --sync "$target" 0 0
    fi
    if [ -n "$size" ]; then
        xdotool windowsize --sync "$target" "${size%x*}" "${size#*x}"
    fi
    shown=0
    for _ in $(seq 100); do
        if grab "$target" "$work/window.png" && same_in "$work/window.png" "$work/ref.png" "$crop"; then
            shown=1
            break
        fi
        sleep 0.1
    done
    if [ $shown = 1 ]; then
        echo "ok   $name: every pixel equal ($("$IDENTIFY" -format '%wx%h' "$work/ref.png"))"
    else
        echo "FAIL $name: the window never showed kvo_shot's picture: $(differing "$work/window.png" "$work/ref.png") pixels differ"
        cp "$work/window.png" "$work/ref.png" "${KVO_SHOT_KEEP:-$work}/" 2>/dev/null
        status=1
    fi
    stop
done
exit $status

# SPDX-License-Identifier: MIT
# The window search and the grabs, sourced by the end-to-end tests (tests/e2e/lib.sh) and the
# other scripts that drive the viewer's window, which run under tests/with-xvfb.sh (DISPLAY set,
# no window manager); the picture scripts, which need no display, source it for ImageMagick's
# programs, the viewer's colours and the picture comparison. The caller sets $work, a scratch
# folder. Every wait is bounded.
#
# A grab is taken only once it shows what the caller waits for: a window is mapped before it is
# drawn (black), a popup shows what lay under it until it has drawn itself, and a slow or
# descheduled program can hold an older frame for longer than two grabs take, so two equal grabs
# alone prove nothing.

# ImageMagick's own programs: another convert or identify may come first on PATH.
CONVERT=/usr/bin/convert
IDENTIFY=/usr/bin/identify
# The viewer's colours: the background of the scene and of the help window, the menu's paper.
BACKGROUND_HEX=D9F2F2
MENU_PAPER_HEX=FFFFFF
# Crops of the main window that hold the first and the last overlay line, and the camera line
# (AziCam, SitCam, DistCam). They hold their text whether the window sits at (0, 0) or, as it
# opens without a window manager, at (-1, -1), one row higher.
TOP_LINE=700x14+0+3
BOTTOM_LINE=700x13+0+561
CAMERA_LINE=720x16+0+545

# window_named TITLE [CHECK...]: prints the id of the window named exactly TITLE (10 s at most).
# With CHECK, a command, it gives up as soon as CHECK fails (the program has ended).
window_named() {
    local title=$1 win
    shift
    for _ in $(seq 200); do
        win=$(xdotool search --name "^$title\$" 2>/dev/null | head -n 1)
        [ -n "$win" ] && { echo "$win"; return 0; }
        [ $# -eq 0 ] || "$@" || return 1
        sleep 0.05
    done
    return 1
}

# main_window: prints the viewer's main window id once it exists (10 s at most), moved to (0, 0):
# without a window manager it sits at (-1, -1), its first row and column off the screen.
main_window() {
    local win
    win=$(window_named 'KVO_Visu ZB47') || { echo "The viewer opened no window." >&2; return 1; }
    xdotool windowmove --sync "$win" 0 0
    echo "$win"
}

# shows_text FILE PAPER GEOMETRY...: each crop of FILE (GEOMETRY "all": the whole picture) holds
# black text, 20 pixels at least, on the colour #PAPER, half the crop at least.
shows_text() {
    local file=$1 paper=$2 g crop
    shift 2
    for g in "$@"; do
        crop=(-crop "$g" +repage)
        [ "$g" = all ] && crop=()
        # histogram lines: "   COUNT: (R,G,B) #RRGGBB NAME"
        "$CONVERT" "$file" "${crop[@]}" -alpha off -depth 8 -format %c histogram:info: |
            awk -v paper="#$paper" '{ n = $1 + 0; all += n }
                                    $3 == "#000000" { ink = n }
                                    $3 == paper { bg = n }
                                    END { exit !(ink >= 20 && 2 * bg >= all) }' || return 1
    done
}

# main_frame FILE [NOT [CROP]]: FILE is a frame the viewer drew in its main window (the scene's
# background, the overlay's text at the top and at the bottom) and, with NOT, it differs from the
# picture NOT: as a whole, or in CROP only when CROP is given.
main_frame() {
    shows_text "$1" "$BACKGROUND_HEX" "$TOP_LINE" "$BOTTOM_LINE" || return 1
    [ $# -lt 2 ] && return 0
    ! same_in "$1" "$2" "${3:-}"
}

# same_in A B [CROP]: the pictures A and B have equal pixels, in CROP only when given.
same_in() {
    if [ -z "${3:-}" ]; then
        [ "$("$IDENTIFY" -format '%#' "$1")" = "$("$IDENTIFY" -format '%#' "$2")" ]
    else
        [ "$("$CONVERT" "$1" -crop "$3" +repage -format '%#' info:)" = \
            "$("$CONVERT" "$2" -crop "$3" +repage -format '%#' info:)" ]
    fi
}

# grab_until WINDOW FILE TEST [ARG...]: grabs WINDOW until `TEST GRAB ARG...` succeeds for two
# equal grabs in a row, and copies the grab to FILE (10 s at most).
grab_until() {
    local win=$1 out=$2 test=$3 prev= hash
    shift 3
    for _ in $(seq 100); do
        if import -window "$win" "$work/shot.png" 2>/dev/null && "$test" "$work/shot.png" "$@"; then
            hash=$("$IDENTIFY" -format '%#' "$work/shot.png")
            if [ "$hash" = "$prev" ]; then
                cp "$work/shot.png" "$out"
                return 0
            fi
            prev=$hash
        else
            prev=
        fi
        sleep 0.1
    done
    return 1
}

# grab_frame WINDOW FILE [NOT]: grabs the viewer's main window once it shows a drawn frame (see
# main_frame) that, with NOT, differs from the picture NOT.
grab_frame() {
    grab_until "$1" "$2" main_frame "${@:3}"
}

# grab_text WINDOW FILE PAPER GEOMETRY...: grabs WINDOW once each crop shows text (shows_text):
# the help window's lines, the popup menu's entry.
grab_text() {
    grab_until "$1" "$2" shows_text "${@:3}"
}

# xkeys NAME...: the kvo_pose key names as xdotool types them (scripts/keysyms.txt).
xkeys() {
    awk 'FNR == NR { if ($0 !~ /^#/ && NF == 2) sym[$1] = $2; next }
         { for (i = 1; i <= NF; ++i) printf "%s%s", (i > 1 ? " " : ""), ($i in sym ? sym[$i] : $i)
           print "" }' "$(dirname "${BASH_SOURCE[0]}")/keysyms.txt" - <<<"$*"
}

# keys WINDOW KEY...: focus WINDOW, then type the keys (xdotool names) one by one.
keys() {
    local w=$1
    shift
    xdotool windowfocus --sync "$w" && xdotool key --delay 10 "$@"
}

# keys_outcome WINDOW FILE KEY...: types the keys into the viewer's main window and grabs the frame
# that shows their outcome into FILE. The keys must leave the camera alone: four Left and four Right
# follow them, which turn the camera by 2 degrees (always a new AziCam figure) and back. Keys are
# handled in order, so once the camera line has changed the keys before have been handled, and
# once it is back the frame shows the pose they left and the view from before.
keys_outcome() {
    local win=$1 out=$2
    shift 2
    grab_frame "$win" "$work/before.png" || return 1
    keys "$win" "$@" Left Left Left Left || return 1
    grab_frame "$win" "$work/turned.png" "$work/before.png" "$CAMERA_LINE" || return 1
    xdotool key --delay 10 Right Right Right Right || return 1
    grab_until "$win" "$out" camera_back "$work/before.png"
}

camera_back() {   # camera_back FILE BEFORE: a drawn frame with the camera line of BEFORE
    main_frame "$1" && same_in "$1" "$2" "$CAMERA_LINE"
}

# same_picture PICDIFF REFERENCE NEW: whether the picture NEW shows what REFERENCE shows, within the
# measured tolerance of picdiff (pixels one step off at an edge, or a level or two off in a
# shade, as another Mesa or llvmpipe build draws them); pixel for pixel when KVO_PICTURES_EXACT=1.
# Prints picdiff's counts; status 0 same, 1 different, 2 unreadable.
same_picture() {
    "$CONVERT" "$2" -depth 8 "ppm:$work/reference.ppm" &&
        "$CONVERT" "$3" -depth 8 "ppm:$work/new.ppm" || return 2
    if [ "${KVO_PICTURES_EXACT:-0}" = 1 ]; then
        "$1" --exact "$work/reference.ppm" "$work/new.ppm"
    else
        "$1" "$work/reference.ppm" "$work/new.ppm"
    fi
}

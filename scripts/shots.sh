# SPDX-License-Identifier: MIT
# The window search and the stable grab, sourced by the picture scripts and the end-to-end tests
# (tests/e2e/lib.sh), which run under tests/with-xvfb.sh (DISPLAY set, no window manager). The
# caller sets $work, a scratch folder. Every wait is bounded.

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

# grab_stable WINDOW FILE [NOT]: grabs WINDOW until the picture is not all black (a window is
# mapped before it is drawn), two grabs in a row are equal and, when NOT is given, it differs from
# NOT (10 s at most).
grab_stable() {
    local prev= hash
    for _ in $(seq 100); do
        if import -window "$1" "$work/shot.png" 2>/dev/null &&
            [ "$(/usr/bin/convert "$work/shot.png" -format '%[fx:maxima]' info:)" != 0 ]; then
            hash=$(identify -format '%#' "$work/shot.png")
            if [ "$hash" = "$prev" ] &&
                { [ $# -lt 3 ] || [ "$hash" != "$(identify -format '%#' "$3")" ]; }; then
                cp "$work/shot.png" "$2"
                return 0
            fi
            prev=$hash
        fi
        sleep 0.1
    done
    return 1
}

# same_picture PICDIFF REFERENCE NEW: whether the picture NEW shows what REFERENCE shows, within the
# measured tolerance of picdiff (pixels one step off at an edge, or a level or two off in a
# shade, as another Mesa or llvmpipe build draws them); pixel for pixel when KVO_PICTURES_EXACT=1.
# Prints picdiff's counts; status 0 same, 1 different, 2 unreadable.
same_picture() {
    /usr/bin/convert "$2" -depth 8 "ppm:$work/reference.ppm" &&
        /usr/bin/convert "$3" -depth 8 "ppm:$work/new.ppm" || return 2
    if [ "${KVO_PICTURES_EXACT:-0}" = 1 ]; then
        "$1" --exact "$work/reference.ppm" "$work/new.ppm"
    else
        "$1" "$work/reference.ppm" "$work/new.ppm"
    fi
}

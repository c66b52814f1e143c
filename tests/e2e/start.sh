# SPDX-License-Identifier: MIT
# The main window at start: its title, size and window class, a first frame with the background
# and the black overlay text; Escape ends the program with status 0.
. "$(dirname "$0")/lib.sh"

step "start"
start_viewer
W=$(find_window "KVO_Visu ZB47") || fail "no window titled KVO_Visu ZB47"
[ "$(window_size "$W")" = 720x576 ] || fail "main window is $(window_size "$W"), not 720x576"
grab_frame "$W" "$WORK/start.png" || fail "no stable first frame"

step "window class, as the desktop entry's StartupWMClass names it"
class=$(xprop -name "KVO_Visu ZB47" WM_CLASS 2>&1)
[ "$class" = 'WM_CLASS(STRING) = "kvo_visu", "Kvo_visu"' ] || fail "xprop: $class"
startup=$(sed -n 's/^StartupWMClass=//p' "$(dirname "$0")/../../packaging/kvo_visu.desktop")
[ "$class" = "WM_CLASS(STRING) = \"kvo_visu\", \"$startup\"" ] ||
    fail "the desktop entry says StartupWMClass=$startup"

step "background and overlay text"
[ "$(pixel "$WORK/start.png" 700 300)" = "$BACKGROUND" ] ||
    fail "background is $(pixel "$WORK/start.png" 700 300)"
for line in "$LINE1" "$LINE2" "$LINE3" "$LINE4"; do
    n=$(black_pixels "$WORK/start.png" "$line")
    [ "$n" -gt 100 ] || fail "overlay line $line holds $n black pixels"
done

step "Escape"
keys "$W" Escape || true   # the window may be gone before xdotool is done with it
wait_exit 5 || fail "still running after Escape"
[ "$STATUS" = 0 ] || fail "Escape ended with status $STATUS"
echo "PASS"

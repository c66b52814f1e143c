# SPDX-License-Identifier: MIT
# The right-button menu: its entry opens the help window "Aide Robot" at 420 x 335 and closes it
# again, relabelled in between; keys typed in the help window do nothing; the help window keeps
# its last size; Escape in the main window ends the program with the help window open.
. "$(dirname "$0")/lib.sh"

# Pick the menu away from the help window, which opens over the main window's top left.
MX=600
MY=450

start_viewer
W=$(find_window "KVO_Visu ZB47") || fail "no main window"
grab_frame "$W" "$WORK/main.png" || fail "no stable first frame"

step "open the help"
menu_shot $MX $MY "$WORK/menu-closed.png" || fail "no menu"
H=$(find_window "Aide Robot") || fail "the menu opened no window titled Aide Robot"
[ "$(window_size "$H")" = 420x335 ] || fail "help window is $(window_size "$H"), not 420x335"
wait_help "$H" "$WORK/help.png" || fail "the help window was never drawn"
[ "$(pixel "$WORK/help.png" 410 150)" = "$BACKGROUND" ] || fail "help background"
for line in "$HELP_LINE1" "$HELP_LINE21"; do
    n=$(black_pixels "$WORK/help.png" "$line")
    [ "$n" -gt 100 ] || fail "help line $line holds $n black pixels"
done

step "keys typed in the help window"
keys "$H" x Left plus 7 d || fail "xdotool"

step "close the help with the menu"
menu_shot $MX $MY "$WORK/menu-open.png" || fail "no menu"
same_in "$WORK/menu-closed.png" "$WORK/menu-open.png" && fail "the entry was not relabelled"
gone "Aide Robot" || fail "the help window is still there"
wait_same "$W" "$WORK/main.png" || fail "the main window changed (keys of the help window?)"

step "open, resize, close, open again"
menu_shot $MX $MY "$WORK/menu-closed2.png" || fail "no menu"
same_in "$WORK/menu-closed.png" "$WORK/menu-closed2.png" || fail "the entry's label did not come back"
H=$(find_window "Aide Robot") || fail "no help window the second time"
[ "$(window_size "$H")" = 420x335 ] || fail "help window reopened at $(window_size "$H")"
wait_help "$H" "$WORK/help2.png" || fail "the help window was never drawn"
xdotool windowsize "$H" 300 200
wait_size "$H" 300x200 || fail "the help window did not take 300x200"
menu_entry $MX $MY
gone "Aide Robot" || fail "the help window is still there"
menu_entry $MX $MY
H=$(find_window "Aide Robot") || fail "no help window the third time"
[ "$(window_size "$H")" = 300x200 ] || fail "help window reopened at $(window_size "$H"), not 300x200"

step "Escape with the help open"
keys "$W" Escape || true
wait_exit 5 || fail "still running after Escape"
[ "$STATUS" = 0 ] || fail "Escape ended with status $STATUS"
gone "Aide Robot" || fail "the help window outlived the program"
echo "PASS"

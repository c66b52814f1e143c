# SPDX-License-Identifier: MIT
# Closing a window through the window system (WM_DELETE_WINDOW, as a close button sends it) ends
# the program with status 0: the help window, then in a second run the main window.
. "$(dirname "$0")/lib.sh"

step "close the help window"
start_viewer
W=$(find_window "KVO_Visu ZB47") || fail "no main window"
grab_frame "$W" "$WORK/main.png" || fail "no stable first frame"
menu_entry 600 450
H=$(find_window "Aide Robot") || fail "no help window"
wait_help "$H" "$WORK/help.png" || fail "the help window was never drawn"
"$WM_DELETE" "$H" || fail "could not send WM_DELETE_WINDOW"
wait_exit 5 || fail "still running after the help window was closed"
[ "$STATUS" = 0 ] || fail "closing the help window ended with status $STATUS"

step "close the main window"
start_viewer
W=$(find_window "KVO_Visu ZB47") || fail "no main window"
grab_frame "$W" "$WORK/main.png" || fail "no stable first frame"
"$WM_DELETE" "$W" || fail "could not send WM_DELETE_WINDOW"
wait_exit 5 || fail "still running after the main window was closed"
[ "$STATUS" = 0 ] || fail "closing the main window ended with status $STATUS"
echo "PASS"

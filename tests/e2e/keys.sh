# SPDX-License-Identifier: MIT
# Keys change what the main window shows: a Cartesian jog and a joint key change the overlay's
# pose and joint lines, an arrow key turns the view and the AziCam field.
. "$(dirname "$0")/lib.sh"

start_viewer
W=$(find_window "KVO_Visu ZB47") || fail "no main window"
grab_frame "$W" "$WORK/0.png" || fail "no stable first frame"

step "x: Cartesian jog"
keys "$W" x || fail "xdotool"
grab_frame "$W" "$WORK/1.png" "$WORK/0.png" || fail "x changed nothing on the screen"
same_in "$WORK/0.png" "$WORK/1.png" "$LINE1" && fail "x left the tool pose line as it was"
same_in "$WORK/0.png" "$WORK/1.png" "$LINE2" && fail "x left the joint line as it was"
same_in "$WORK/0.png" "$WORK/1.png" "$LINE3" || fail "x changed the camera line"

step "3 then + four times: joint 3"
keys_outcome "$W" "$WORK/2.png" 3 plus plus plus plus || fail "no frame after the keys"
same_in "$WORK/1.png" "$WORK/2.png" && fail "+ changed nothing on the screen"
same_in "$WORK/1.png" "$WORK/2.png" "$LINE2" && fail "+ left the joint line as it was"
same_in "$WORK/1.png" "$WORK/2.png" "$LINE3" || fail "+ changed the camera line"

step "Left four times: the camera turns"
cp "$WORK/2.png" "$WORK/3.png"
for _ in 1 2 3 4; do   # each Left turns the scene: wait for its frame before the next
    cp "$WORK/3.png" "$WORK/turning.png"
    keys "$W" Left || fail "xdotool"
    grab_frame "$W" "$WORK/3.png" "$WORK/turning.png" || fail "Left changed nothing on the screen"
done
same_in "$WORK/2.png" "$WORK/3.png" "$AZICAM" && fail "Left left the AziCam field as it was"
same_in "$WORK/2.png" "$WORK/3.png" "$SITCAM" || fail "Left changed the SitCam field"
same_in "$WORK/2.png" "$WORK/3.png" "$LINE2" || fail "Left changed the joint line"

step "Right four times: the same picture as before Left"
keys "$W" Right Right Right Right || fail "xdotool"
wait_same "$W" "$WORK/2.png" || fail "Left then Right does not give the same picture"

step "Escape"
keys "$W" Escape || true
wait_exit 5 || fail "still running after Escape"
[ "$STATUS" = 0 ] || fail "Escape ended with status $STATUS"
echo "PASS"

# SPDX-License-Identifier: MIT
# The viewer under valgrind's memcheck, driven through a short session with real X events:
# start, Cartesian, joint, camera and light keys, the help window opened and closed through the
# right-button menu, Escape. Passes when the program ends with status 0 and memcheck reports no
# error (invalid read or write, uninitialised value, bad free, definite leak) outside the
# suppressions of kvo.supp, which name only the GL stack and the window toolkit.
# Runs under tests/with-xvfb.sh as: session.sh VIEWER [LOG]. Every wait is bounded: the program
# runs 20 to 50 times slower under memcheck than on its own.
here=$(cd "$(dirname "$0")" && pwd)
. "$here/../e2e/lib.sh" "$1" none
LOG=${2:-$WORK/memcheck.log}
STATUS=
command -v valgrind >/dev/null || fail "valgrind is not installed"

. "$here/memcheck.sh"

# within SECONDS COMMAND...: retries COMMAND until it succeeds, for SECONDS at most.
within() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ $SECONDS -lt $end ] && running || return 1
        sleep 0.2
    done
}

# The lib.sh waits are sized for the program alone; these give each one a few rounds more.
slow_window() { within 120 find_window "$1"; }
slow_frame() { within 120 grab_frame "$@"; }
slow_help() { within 120 wait_help "$@"; }

viewable() {   # viewable WINDOW: the window is mapped on the screen
    xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'
}

# slow_menu X Y: opens the popup at (X, Y), waits until it is drawn, then picks its entry.
MENU=
slow_menu() {
    [ -n "$MENU" ] || MENU=$(xdotool search --name '^freeglut menu$' | head -n 1)
    [ -n "$MENU" ] || return 1
    xdotool mousemove "$1" "$2" click 3 || return 1
    within 60 viewable "$MENU" || return 1
    xdotool mousemove $(($1 + 20)) $(($2 + 12)) || return 1
    within 120 grab_text "$MENU" "$WORK/menu.png" "$MENU_PAPER_HEX" all && xdotool click 1
}

step "start under memcheck"
"${MEMCHECK[@]}" --log-file="$LOG" "$VIEWER" &
PID=$!
W=$(slow_window "KVO_Visu ZB47") || fail "no main window (log: $LOG)"
slow_frame "$W" "$WORK/0.png" || fail "no stable first frame"

step "Cartesian, joint, gripper, camera, light and view keys"
keys "$W" $(xkeys x X y Y z Z l L t T r R 2 + - 7 + V v e E Left Up Right Down \
    PageUp PageDown Home End Insert Delete d f p) || fail "xdotool"
slow_frame "$W" "$WORK/1.png" "$WORK/0.png" || fail "the keys changed nothing on the screen"

step "the help window, opened and closed through the menu"
slow_menu 600 450 || fail "no menu"
H=$(slow_window "Aide Robot") || fail "the menu opened no help window"
slow_help "$H" "$WORK/help.png" || fail "the help window was never drawn"
slow_menu 600 450 || fail "no menu the second time"
within 60 gone "Aide Robot" || fail "the help window is still there"

step "Escape"
keys "$W" Escape || true
wait_exit 120 || fail "still running after Escape"
grep -Eq '^==[0-9]+== ERROR SUMMARY: ' "$LOG" || fail "memcheck wrote no summary (log: $LOG)"
kinds=$(grep -Eo '^==[0-9]+== (Invalid (read|write|free)|Mismatched free|Conditional jump|Use of uninitialised|Syscall param|Source and destination overlap|[0-9,]+ (\([0-9,]+ direct, [0-9,]+ indirect\) )?bytes in [0-9,]+ blocks are definitely lost)' "$LOG" |
    sed 's/^==[0-9]*== //; s/^[0-9,]* .*definitely lost/definite leak/' | sort | uniq -c | tr -s ' ' | paste -sd, -)
if [ "$STATUS" != 0 ] || [ -n "$kinds" ] || ! grep -Eq '^==[0-9]+== ERROR SUMMARY: 0 errors' "$LOG"; then
    grep -v '^==[0-9]*== *$' "$LOG" >&2
    fail "memcheck: status $STATUS, reports:${kinds:- none listed} (log: $LOG)"
fi
grep -E '^==[0-9]+== ERROR SUMMARY' "$LOG"
echo "PASS"

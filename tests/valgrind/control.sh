# SPDX-License-Identifier: MIT
# control.sh CONTROL [LOG]: runs the faulty control program under memcheck exactly as session.sh
# runs the viewer, and passes only if memcheck reports each of its three faults in our code.
# Runs under tests/with-xvfb.sh.
set -u
here=$(cd "$(dirname "$0")" && pwd)
. "$here/memcheck.sh"
LOG=${2:-$(mktemp)}
command -v valgrind >/dev/null || { echo "FAIL: valgrind is not installed" >&2; exit 1; }
timeout 300 "${MEMCHECK[@]}" --log-file="$LOG" "$1"
status=$?
fail=0
expect() {   # expect WHAT PATTERN: the log holds a report of WHAT whose stack reaches faults()
    if grep -A12 -E "$2" "$LOG" | grep -q 'faults'; then
        echo "-- reported: $1"
    else
        echo "FAIL: memcheck did not report $1 in our code (log: $LOG)" >&2
        fail=1
    fi
}
[ "$status" = 99 ] || { echo "FAIL: memcheck exit status $status, not 99 (log: $LOG)" >&2; fail=1; }
expect "the jump on an uninitialised value" 'Conditional jump or move depends on uninitialised'
expect "the write past the block" 'Invalid write of size 1'
expect "the lost block" 'bytes in 1 blocks are definitely lost'
[ $fail = 0 ] && echo "PASS"
exit $fail

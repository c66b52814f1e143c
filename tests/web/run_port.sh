#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ./run.sh --web refuses a PORT that is not a port number, and extra arguments, with status 2 and
# one line saying why, before it builds or serves anything.
# Usage: run_port.sh SOURCE_DIR
set -u
src=$1
status=0
check() {   # check WANT_TEXT PORT [ARG...]
    local want=$1 port=$2 out got
    shift 2
    out=$(PORT=$port "$src/run.sh" --web "$@" 2>&1)
    got=$?
    if [ "$got" = 2 ] && [ "$(printf '%s\n' "$out" | wc -l)" = 1 ] && [[ $out == *"$want"* ]]; then
        echo "ok   PORT='$port' $*: $out"
    else
        echo "FAIL PORT='$port' $*: status $got, said: $out" >&2
        status=1
    fi
}
for port in 0 65536 99999 -1 8x abc 1e3 ' 80' 123456; do
    check "PORT must be a number from 1 to 65535, not '$port'" "$port"
done
check "Usage: ./run.sh --web" 8047 extra
exit $status

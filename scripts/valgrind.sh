#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the viewer into build/ (or the build directory given) and runs the memcheck session of
# tests/valgrind/session.sh on a private X server: start, keys, the help window opened and closed
# through the menu, Escape; then its positive control (tests/valgrind/control.sh). Exits non-zero
# when memcheck finds an error in the session outside the suppressions of tests/valgrind/kvo.supp,
# or misses one of the control's faults; the logs stay in BUILD/tests/memcheck*.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
. "$root/scripts/buildlib.sh"

command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/deps.sh lists it)" >&2; exit 2; }
# A build directory given keeps its configuration; a new one is a release build.
fresh=(-DCMAKE_BUILD_TYPE=Release)
if [ -f "$build/CMakeCache.txt" ]; then
    fresh=()
    if grep -q '^KVO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
        echo "$build is a sanitized build: memcheck needs the plain one" >&2
        exit 2
    fi
fi
kvo_build "$root" "$build" "${fresh[@]}" -- kvo_visu memcheck_control
mkdir -p "$build/tests"
timeout 600 "$root/tests/with-xvfb.sh" bash "$root/tests/valgrind/session.sh" "$build/kvo_visu" \
    "$build/tests/memcheck.log"
timeout 600 "$root/tests/with-xvfb.sh" bash "$root/tests/valgrind/control.sh" \
    "$build/tests/memcheck_control" "$build/tests/memcheck-control.log"

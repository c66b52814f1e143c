#!/usr/bin/env bash
# Builds the viewer into build/ (or the build directory given) and runs the memcheck session of
# tests/valgrind/session.sh on a private X server: start, keys, the help window opened and closed
# through the menu, Escape. Exits non-zero when memcheck finds an error outside the suppressions of
# tests/valgrind/kvo.supp; the full log stays in BUILD/tests/memcheck.log.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
jobs=$(nproc 2>/dev/null || echo 2)

command -v valgrind >/dev/null || { echo "valgrind is not installed (scripts/deps.sh lists it)" >&2; exit 2; }
[ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
if grep -q '^KVO_SANITIZE:BOOL=ON' "$build/CMakeCache.txt"; then
    echo "$build is a sanitized build: memcheck needs the plain one" >&2
    exit 2
fi
cmake --build "$build" -j "$jobs" --target kvo_visu
mkdir -p "$build/tests"
log="$build/tests/memcheck.log"
timeout 600 "$root/tests/with-xvfb.sh" bash "$root/tests/valgrind/session.sh" "$build/kvo_visu" "$log"

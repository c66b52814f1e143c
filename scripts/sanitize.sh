#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the whole project with AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/
# and runs every CTest test there. Any sanitizer report ends the test that made it with an error,
# and this script then exits non-zero. Extra arguments go to ctest (e.g. -L pure).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-asan"
. "$root/scripts/buildlib.sh"

echo "Building the project with AddressSanitizer and UndefinedBehaviorSanitizer into $build:" \
     "from scratch about 100 s with 6 jobs, the last test programs compiling alone for most of a" \
     "minute"
kvo_build "$root" "$build" -DKVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKVO_LTO=OFF \
          -DKVO_BENCH=OFF -DKVO_TESTS=ON

# Stop at the first report with its stack; leak checking stays on everywhere, and the
# suppressions only name leaks inside the system's GL stack (see the file for each entry).
export ASAN_OPTIONS="halt_on_error=1:abort_on_error=0:detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:print_summary=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:print_summary=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

# Sanitized code runs a few times slower: give each test more time than the plain build does.
echo "Running the suite in $build with $kvo_jobs jobs: about 35 s with 6 jobs, some tests saying" \
     "nothing for half a minute (sanitized code runs a few times slower)"
ctest --test-dir "$build" --output-on-failure --timeout 900 --no-tests=error -j "$kvo_jobs" "$@"

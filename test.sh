#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything into build/ and runs every test with CTest; then the
# same suite in an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/) and the
# fuzz targets for their bounded time. Exits non-zero on any failure.
set -euo pipefail
cd "$(dirname "$0")"
. scripts/deps.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"

jobs=$(nproc 2>/dev/null || echo 2)
start=$SECONDS
echo "== release build and tests (build/)"
# Every option is given, so a cache left in build/ by another configuration (a sanitized or Debug
# build made by hand) cannot change what is built and tested.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DKVO_SANITIZE=OFF -DKVO_LTO=ON -DKVO_TESTS=ON \
      -DKVO_BENCH=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure --no-tests=error -j "$jobs"

echo "== sanitizer build and tests (build-asan/)"
scripts/sanitize.sh

if [ -x scripts/fuzz.sh ]; then
    echo "== fuzz targets, bounded"
    scripts/fuzz.sh
fi
echo "== all passed in $((SECONDS - start)) s"

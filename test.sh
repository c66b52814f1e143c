#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds everything into build/ and runs every test with CTest; then the
# same suite in an AddressSanitizer + UndefinedBehaviorSanitizer build (build-asan/) and the
# fuzz targets for their bounded time. Exits non-zero on any failure.
# Usage: ./test.sh [--release]   (--release: the release build and its tests only)
set -euo pipefail
cd "$(dirname "$0")"
release_only=0
case "${1:-}" in
"") ;;
--release) release_only=1 ;;
*) echo "Usage: ./test.sh [--release]" >&2; exit 2 ;;
esac
. scripts/deps.sh
. scripts/buildlib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${WEB_PACKAGES[@]}"

start=$SECONDS
echo "== release build and tests (build/)"
kvo_build . build "${kvo_release[@]}" -DKVO_TESTS=ON -DKVO_BENCH=ON
# The browser version and the browser tests' driver (puppeteer-core, pinned by tests/web's
# package-lock.json), for the tests labelled web.
scripts/web.sh
tests/web/install.sh
echo "Running the suite in build/ with $kvo_jobs jobs: 80 to 180 s with 15 jobs on 15 cores, by" \
     "the load"
ctest --test-dir build --output-on-failure --no-tests=error -j "$kvo_jobs"

echo "== release build and tests passed in $((SECONDS - start)) s"
[ $release_only = 1 ] && exit 0

echo "== sanitizer build and tests (build-asan/)"
stage=$SECONDS
scripts/sanitize.sh
echo "== sanitizer build and tests passed in $((SECONDS - stage)) s"

echo "== fuzz targets, bounded"
scripts/fuzz.sh
echo "== all passed in $((SECONDS - start)) s"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the browser build: the viewer compiled by Emscripten (web/CMakeLists.txt) into a static
# folder, by default build-web/, that holds index.html, kvo_visu.js and kvo_visu.wasm, to be
# served as they are (any static web server; browsers do not load WebAssembly from file: pages),
# and kvo_visu.html, the three in one file that needs no server. CMake's own tree goes beside it,
# in OUT-cmake/. Installs Emscripten when it is missing. Prints each file's gzipped size and fails
# when the served page's gzipped total exceeds 100 KB, or the one file 250 KB (120 KB gzipped).
# Usage: scripts/web.sh [OUT]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build-web}")
. "$root/scripts/deps.sh"
. "$root/scripts/buildlib.sh"
ensure_packages emscripten cmake make gzip

# emcc runs its JS tools with node, which may not look in Debian's module folder (acorn).
[ -d /usr/share/nodejs ] && export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}

rm -rf "$out/cmake"   # where the first version of this script kept CMake's tree
echo "Building the browser version with Emscripten into $out: 1 to 2 s when it is up to date," \
     "5 to 15 s from scratch, the first time after Emscripten's install too (Debian's emscripten" \
     "ships its system libraries built)"
emcmake cmake -S "$root/web" -B "$out-cmake" -DCMAKE_BUILD_TYPE=Release -DKVO_WEB_OUT="$out" \
    > /dev/null 2> >(grep -v '^configure: ' >&2)
cmake --build "$out-cmake" -j "$kvo_jobs" >/dev/null

total=0
for f in "$out"/*; do
    [ -f "$f" ] || continue
    [ "${f##*/}" = kvo_visu.html ] && continue   # the one file, below
    size=$(gzip -9c "$f" | wc -c)
    total=$((total + size))
    printf '%-16s %7d bytes gzipped\n' "${f##*/}" "$size"
done
printf '%-16s %7d bytes gzipped (limit 102400)\n' total "$total"
[ "$total" -le 102400 ] || { echo "web: the page is over 100 KB gzipped" >&2; exit 1; }
# The one file: the page, its JavaScript and its wasm in kvo_visu.html.
one=$out/kvo_visu.html
raw=$(wc -c <"$one")
packed=$(gzip -9c "$one" | wc -c)
printf '%-16s %7d bytes, %d gzipped (limits 256000, 122880)\n' kvo_visu.html "$raw" "$packed"
[ "$raw" -le 256000 ] || { echo "web: kvo_visu.html is over 250 KB" >&2; exit 1; }
[ "$packed" -le 122880 ] || { echo "web: kvo_visu.html is over 120 KB gzipped" >&2; exit 1; }
echo "Built $out"

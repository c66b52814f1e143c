#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser build against the desktop program, in one run under a private Xvfb: the page's
# download size, its first frame from navigation in headless Chromium, key-to-frame time and
# redraw time, each beside the desktop program's (tests/web/bench.js says how each is taken).
# Builds build-web/ (scripts/web.sh), the benchmark build in build-bench/ (the one bench-core.sh
# and bench-startup.sh use) and tests/web/key_latency; installs what is missing. Prints Markdown.
#   RUNS   first-frame navigations (15); the desktop redraw runs a third as many (3 at least)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/buildlib.sh
ensure_packages "${BUILD_PACKAGES[@]}" "${WEB_PACKAGES[@]}" xvfb xauth x11-utils xdotool libx11-dev
runs=${RUNS:-15}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "RUNS must be a positive number, not '$runs'" >&2; exit 2; }

scripts/web.sh >/dev/null
tests/web/install.sh >/dev/null
out=build-bench
kvo_build -q . "$out" "${kvo_release[@]}" -DKVO_TESTS=OFF -DKVO_BENCH=ON -- kvo_visu kvo_visu_frames600
c++ -std=c++17 -O2 -Wall -Wextra -o "$out/key_latency" tests/web/key_latency.cpp -lX11

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }
echo "## Machine"
echo
echo "- $(nproc) CPUs available, model: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "- $(uname -sr); Chromium $(version chromium), Emscripten $(version emscripten), node $(node --version)"
echo "- Mesa $(version libgl1-mesa-dri), freeglut $(version freeglut3-dev), Xvfb $(version xvfb)"
echo "- load average before the run: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo
tests/with-xvfb.sh node tests/web/bench.js build-web "$out/kvo_visu" \
    "$out/bench/startup/kvo_visu_frames600" "$out/key_latency" "$runs"

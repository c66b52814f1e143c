#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Start-up and redraw of the viewer against reference freeglut programs, under a private Xvfb.
# Builds the release build in build-bench/ (next to this script's folder, the one bench-core.sh
# uses too) and runs bench/startup's harness on the benchmark builds, which differ from the
# programs only by a compile-time switch:
#   - first frame: RUNS (30) alternating runs of each program, exec to the end of the first swap;
#   - redraw: FRAME_RUNS (9) runs of the 600-frame builds, frames per second after the first;
#   - breakdown: RUNS runs of the builds with a mark after every start-up step, then one run of
#     the viewer's and of the lit reference's with the JIT log preloaded: which shader variants
#     llvmpipe compiles in which step.
# Prints Markdown. llvmpipe's thread count follows the environment (LP_NUM_THREADS) for every
# program alike.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/buildlib.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev liborocos-kdl-dev libeigen3-dev \
    xvfb xauth x11-utils

out=build-bench
programs=(minimal_glut minimal_menu lit_glut kvo_visu)
targets=(startup_harness jitlog)
for p in "${programs[@]}"; do targets+=("${p}_frames1" "${p}_frames600" "${p}_stages"); done
kvo_build -q . "$out" "${kvo_release[@]}" -DKVO_TESTS=OFF -DKVO_BENCH=ON -- "${targets[@]}"

runs=${RUNS:-30}
frameRuns=${FRAME_RUNS:-9}
bin=$out/bench/startup
variant() { for p in "${programs[@]}"; do echo "$bin/${p}_$1"; done; }
harness() {
    echo '```text'
    tests/with-xvfb.sh "$bin/startup_harness" "$@"
    echo '```'
    echo
}

version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || echo unknown; }
echo "## Machine"
echo
echo "- $(nproc) CPUs available, model: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
echo "- $(uname -sr); Mesa $(version libgl1-mesa-dri), freeglut $(version freeglut3-dev), Xvfb $(version xvfb)"
echo "- LP_NUM_THREADS: ${LP_NUM_THREADS:-unset, so one llvmpipe thread per CPU}"
echo "- load average before the run: $(cut -d ' ' -f 1-3 /proc/loadavg)"
echo

echo "## First frame, $runs runs each"
echo
mapfile -t first < <(variant frames1)
harness "$runs" "${first[@]}"

echo "## Redraw, $frameRuns runs of 600 frames each"
echo
mapfile -t redraw < <(variant frames600)
harness "$frameRuns" "${redraw[@]}"

echo "## Breakdown, $runs runs each (glFinish at every mark)"
echo
mapfile -t stages < <(variant stages)
harness "$runs" "${stages[@]}"

# Stage marks on standard output, JIT lines on standard error, merged in time order: each stage
# lists the functions compiled during it, each with the milliseconds its machine code took (the
# IR building and optimisation before it are not in that figure, only in the stage's time).
jitlog() {
    tests/with-xvfb.sh env LD_PRELOAD="$PWD/$bin/jitlog.so" "$1" 2>&1 |
        awk '$1 == "stage_ns" { print $3, "stage", $2 } $1 == "jit_ns" { print $2, "jit", $3, $4 }' |
        sort -n |
        awk '$2 == "jit" { list = list sprintf(" %s (%.1f ms)", $3, $4); next }
             { printf "  %-14s%s\n", $3 ":", list == "" ? " -" : list; list = "" }'
}
echo "## Functions compiled by llvmpipe's JIT, per stage, with their machine-code ms (one run)"
echo
echo '```text'
for p in lit_glut kvo_visu; do
    echo "$p"
    jitlog "$bin/${p}_stages"
done
echo '```'

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The solve-rate table: the closed form, the viewer's Newton solver with and without restarts, and
# Orocos KDL's Newton and Levenberg-Marquardt solvers on the same 10,000 random reachable targets
# (bench/solverate.cpp), pinned to one CPU when taskset is there; then the closed form batched
# through the Python module, kvo.inverse_all on one thread and on every core. Builds a release
# build into build-bench/ and prints Markdown. TARGETS=n and SEED=s change the table's targets.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/buildlib.sh
ensure_packages "${BUILD_PACKAGES[@]}" liborocos-kdl-dev libeigen3-dev pybind11-dev python3-dev \
    python3-numpy

out=build-bench
kvo_build -q . "$out" "${kvo_release[@]}" -DKVO_TESTS=OFF -DKVO_BENCH=ON -- bench_solverate kvo

kvo_bench_pin

kvo_bench_machine
echo "## Solve rate"
echo
"${pin[@]}" "$out/bench/bench_solverate" "${TARGETS:-10000}" "${SEED:-30}"
echo
echo "## The closed form batched"
echo
PYTHONPATH=$out/python /usr/bin/python3 - <<'PY'
import os
import statistics
import time

import numpy as np

import kvo

n = 1_000_000
Q = np.random.default_rng(30).uniform(-np.pi, np.pi, (n, 6))
F = kvo.forward(Q, jacobian=False)
cores = len(os.sched_getaffinity(0))
print("| kvo.inverse_all, 1,000,000 targets | per target (us), median of 5 |")
print("|---|---:|")
for workers in (1, None):
    times = []
    for _ in range(5):
        t0 = time.perf_counter()
        kvo.inverse_all(F, workers=workers)
        times.append(time.perf_counter() - t0)
    name = "one thread" if workers == 1 else f"every core ({cores} threads)"
    print(f"| {name} | {1e6 * statistics.median(times) / n:.3g} |")
print(f"\nLoad average after the run: {' '.join(open('/proc/loadavg').read().split()[:3])}")
PY

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""docs/python.md's dask sweep of 10^8 poses (a workspace map: the best manipulability in each cell,
float32, a map a chunk combined in the client) on a local cluster started as the page starts one
(`dask scheduler`, `dask worker --nworkers 3`, the machine's cores shared among the three), with
kvo's default of one thread in a worker's task and with all the cores asked for in every task,
side by side with one process on the same cores: the same chunks on a pool of as many threads
(kvo's workers=1 in each, as in a worker), and the chunks one after another, each with kvo's own
threads (workers=None; the joint vectors made on one thread). Each is run ROUNDS times in turn;
the medians are printed with their ratios.

Usage: PYTHONPATH=build/python scripts/bench-dask.py [CHUNKS [ROUNDS]]   (default 100 3)"""
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from concurrent.futures import ThreadPoolExecutor

import numpy as np
from dask.distributed import Client

import kvo

PAGE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "docs", "python.md")
CORES = len(os.sched_getaffinity(0))


def example():
    with open(PAGE, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("## Beyond one machine: dask"):]
    space = {"__name__": "example"}
    exec(re.search(r"^```python\n(.*?)^```$", section, re.S | re.M).group(1), space)
    return space


def main(argv):
    chunks = int(argv[1]) if len(argv) > 1 else 100
    rounds = int(argv[2]) if len(argv) > 2 else 3
    ex = example()
    n = ex["CHUNK"]
    lo, cell, shape = ex["LO"], ex["CELL"], ex["SHAPE"]
    with tempfile.TemporaryDirectory() as folder:
        file = os.path.join(folder, "scheduler.json")
        procs = [subprocess.Popen(["dask", "scheduler", "--port", "0", "--no-dashboard",
                                   "--scheduler-file", file], stderr=subprocess.DEVNULL,
                                  start_new_session=True)]
        while not os.path.exists(file):
            time.sleep(0.1)
        procs.append(subprocess.Popen(["dask", "worker", "--scheduler-file", file, "--nworkers",
                                       "3", "--nthreads", str(max(1, CORES // 3)),
                                       "--no-dashboard"], stderr=subprocess.DEVNULL,
                                      start_new_session=True))
        try:
            client = Client(scheduler_file=file, timeout=60)
            client.wait_for_workers(3, timeout=120)
            ex["same_build"](client)

            def cluster():
                ex["combine"](client.map(ex["map_chunk"], range(chunks), pure=False))

            def crowded_chunk(seed, n):   # map_chunk with kvo's threads in every task
                Q = np.random.default_rng(seed).uniform(-np.pi, np.pi, (n, 6))
                return kvo.workspace(Q, lo, cell, shape, dtype=np.float32, workers=CORES)

            def crowded():
                ex["combine"](client.map(crowded_chunk, range(chunks), n=n, pure=False))

            pool = ThreadPoolExecutor(CORES)

            def threads():
                grid = np.full(shape, np.nan, np.float32)
                for chunk in pool.map(ex["map_chunk"], range(chunks)):
                    np.fmax(grid, chunk, out=grid)

            def kvo_threads():
                grid = np.full(shape, np.nan, np.float32)
                for k in range(chunks):
                    Q = np.random.default_rng(k).uniform(-np.pi, np.pi, (n, 6))
                    np.fmax(grid, kvo.workspace(Q, lo, cell, shape, dtype=np.float32), out=grid)

            runs = {"3 dask worker processes": cluster,
                    f"3 dask worker processes, workers={CORES} in every task": crowded,
                    f"one process, {CORES} threads over the chunks": threads,
                    "one process, a chunk at a time, kvo's threads": kvo_threads}
            times = {name: [] for name in runs}
            for _ in range(rounds):
                for name, run in runs.items():
                    t0 = time.perf_counter()
                    run()
                    times[name].append(time.perf_counter() - t0)
            client.close()
        finally:
            for p in reversed(procs):
                os.killpg(p.pid, signal.SIGTERM)
                p.wait()
    poses = chunks * n
    print(f"{poses:,} poses in {chunks} chunks, medians of {rounds} rounds; {CORES} cores, load "
          f"average {' '.join(f'{x:.2f}' for x in os.getloadavg())}\n")
    print("| Run | s | ns a pose |\n|---|---:|---:|")
    med = {name: statistics.median(t) for name, t in times.items()}
    for name, t in med.items():
        print(f"| {name} | {t:.2f} | {t / poses * 1e9:.1f} |")
    base = med[f"one process, {CORES} threads over the chunks"]
    print(f"\ncluster / one process's threads: {med['3 dask worker processes'] / base:.2f}x "
          "(target <= 1.3x)")


if __name__ == "__main__":
    main(sys.argv)

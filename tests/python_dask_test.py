#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""docs/python.md's dask example (Debian python3-distributed) against a cluster as its readers
start one: a scheduler and worker processes from the shell (`dask scheduler`, `dask worker`), a
Client by address. Its build check names a worker without kvo; its sweeps, with one worker killed
while it works on them, give bit for bit what one process gives. The environment gives
KVO_SOURCE_DIR, the source tree, and PYTHONPATH, the folder holding the module (which the worker
processes inherit)."""
import os
import re
import signal
import subprocess
import tempfile
import time
import unittest

import numpy as np
from dask.distributed import Client

import kvo

PAGE = os.path.join(os.environ["KVO_SOURCE_DIR"], "docs", "python.md")


def example():
    """The ```python block of the page's dask section, as a namespace (its main part not run)."""
    with open(PAGE, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("## Beyond one machine: dask"):]
    code = re.search(r"^```python\n(.*?)^```$", section, re.S | re.M).group(1)
    space = {"__name__": "example"}
    exec(compile(code, PAGE + " (dask example)", "exec"), space)
    return space


def start(args, env=None):
    return subprocess.Popen(["dask"] + args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                            env=env, start_new_session=True)


class Cluster(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.TemporaryDirectory()
        cls.file = os.path.join(cls.folder.name, "scheduler.json")
        cls.processes = [start(["scheduler", "--port", "0", "--no-dashboard",
                                "--scheduler-file", cls.file])]
        for _ in range(300):
            if os.path.exists(cls.file):
                break
            time.sleep(0.1)
        cls.processes.append(start(["worker", "--scheduler-file", cls.file, "--nworkers", "3",
                                    "--nthreads", "2", "--no-dashboard"]))
        cls.client = Client(scheduler_file=cls.file, timeout=60)
        cls.client.wait_for_workers(3, timeout=120)
        cls.ex = example()

    @classmethod
    def tearDownClass(cls):
        cls.client.close()
        for p in reversed(cls.processes):
            if p.poll() is None:
                os.killpg(p.pid, signal.SIGTERM)
        for p in cls.processes:
            try:
                p.wait(timeout=30)
            except subprocess.TimeoutExpired:
                os.killpg(p.pid, signal.SIGKILL)
                p.wait()
        cls.folder.cleanup()

    def test_a_worker_without_kvo_is_named(self):
        self.ex["same_build"](self.client)  # all three run this build
        env = dict(os.environ, PYTHONPATH="")  # no kvo on this one
        lone = start(["worker", "--scheduler-file", self.file, "--nthreads", "1",
                      "--no-dashboard", "--no-nanny", "--name", "without-kvo"], env)
        self.processes.append(lone)
        self.client.wait_for_workers(4, timeout=120)
        try:
            with self.assertRaisesRegex(AssertionError, r"workers without this build .*"
                                        r"No module named 'kvo'"):
                self.ex["same_build"](self.client)
        finally:
            address = [w for w, info in self.client.scheduler_info()["workers"].items()
                       if info.get("name") == "without-kvo"]
            self.client.retire_workers(address, close_workers=True)
            lone.wait(timeout=60)

    def test_sweeps_with_a_worker_killed_give_one_processs_results(self):
        ex, n, chunks = self.ex, 200_000, 18
        pids = self.client.run(os.getpid)
        futures = self.client.map(ex["map_chunk"], range(chunks), n=n)
        # A worker with chunks in hand is killed outright: the scheduler gives them to the others.
        for _ in range(600):
            busy = [w for w, tasks in self.client.processing().items() if tasks and w in pids]
            if busy:
                break
            time.sleep(0.01)
        self.assertTrue(busy, "no worker was ever seen working")
        os.kill(pids[busy[0]], signal.SIGKILL)
        grid = ex["combine"](futures)
        r = n // 10
        reach = self.client.map(ex["reach_chunk"], range(1000, 1006), n=r)
        (codes,) = ex["gather"](reach, r, ex["reach_chunk"](0, 1))
        # The map of all the chunks' poses in one call, and that of NumPy from per-pose results.
        Q = np.concatenate([np.random.default_rng(seed).uniform(-np.pi, np.pi, (n, 6))
                            for seed in range(chunks)])
        self.assertEqual((grid.shape, grid.dtype), (ex["SHAPE"], np.float32))
        self.assertTrue(np.array_equal(grid, kvo.workspace(Q, ex["LO"], ex["CELL"], ex["SHAPE"],
                                                           dtype=np.float32), equal_nan=True))
        ijk = np.floor((kvo.tool(Q)[:, :3, 3] - ex["LO"]) / ex["CELL"]).astype(np.int64)
        self.assertTrue(((ijk >= 0) & (ijk < ex["SHAPE"])).all(), "a tool point off the map")
        want = np.full(ex["SHAPE"], np.nan, np.float32)
        np.fmax.at(want, tuple(ijk.T), kvo.manipulability(Q, dtype=np.float32))
        self.assertTrue(np.array_equal(grid, want, equal_nan=True))
        self.assertTrue(0 < np.isnan(grid).sum() < grid.size)  # cells reached, and cells not
        want = np.concatenate([ex["reach_chunk"](s, r) for s in range(1000, 1006)])
        self.assertEqual(codes.dtype, np.int8)
        self.assertTrue(np.array_equal(codes, want))
        self.assertTrue(0 < (codes == 1).sum() < len(codes))  # some in reach, some not


if __name__ == "__main__":
    unittest.main(verbosity=2)

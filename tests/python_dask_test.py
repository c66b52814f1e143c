#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""docs/python.md's dask example (Debian python3-dask, python3-distributed): its chunked sweep,
run on dask's threads and on a LocalCluster of worker processes, gives what one call of the
module kvo gives, bit for bit. The environment gives KVO_SOURCE_DIR, the source tree, and
PYTHONPATH, the folder holding the module (which the worker processes inherit)."""
import os
import re
import runpy
import tempfile
import unittest

import numpy as np

import kvo

PAGE = os.path.join(os.environ["KVO_SOURCE_DIR"], "docs", "python.md")


def example():
    """The ```python block of the page's dask section."""
    with open(PAGE, encoding="utf-8") as f:
        text = f.read()
    section = text[text.index("## Beyond one machine: dask"):]
    return re.search(r"^```python\n(.*?)^```$", section, re.S | re.M).group(1)


class Dask(unittest.TestCase):
    def test_threads_and_worker_processes_give_the_single_calls(self):
        with tempfile.TemporaryDirectory() as folder:
            script = os.path.join(folder, "sweep.py")
            with open(script, "w", encoding="utf-8") as f:
                f.write(example())
            # As a script: its main part starts the cluster.
            run = runpy.run_path(script, run_name="__main__")
        Q = run["Q"]
        F = kvo.forward(Q, jacobian=False)
        q = kvo.inverse(F, Q + 0.01)[0]
        self.assertEqual(F.shape, (400_000, 4, 4))
        for name, got, want in [("F", run["F"], F), ("q", run["q"], q),
                                ("F_cluster", run["F_cluster"], F),
                                ("q_cluster", run["q_cluster"], q)]:
            with self.subTest(result=name):
                self.assertEqual(got.shape, want.shape)
                self.assertTrue(np.array_equal(got, want))


if __name__ == "__main__":
    unittest.main(verbosity=2)

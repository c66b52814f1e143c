#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""docs/python.md holds: its session (every ```pycon block, run in order as one doctest) prints
what the page shows, scripts/elbow-plot.py plots the numbers kvo_pose --trace prints for its
keys (the numbers of the figure's lines, not its pixels), and scripts/manipulability-map.py maps
the manipulability and the tool points of kvo_pose's records for its poses. The environment gives KVO_POSE, the
program, KVO_SOURCE_DIR, the source tree, and PYTHONPATH, the folder holding the module."""
import csv
import doctest
import io
import os
import re
import runpy
import subprocess
import sys
import tempfile
import types
import unittest

SOURCE = os.environ["KVO_SOURCE_DIR"]
KVO_POSE = os.environ["KVO_POSE"]
PAGE = os.path.join(SOURCE, "docs", "python.md")
SCRIPT = os.path.join(SOURCE, "scripts", "elbow-plot.py")
MAP_SCRIPT = os.path.join(SOURCE, "scripts", "manipulability-map.py")


class Session(unittest.TestCase):
    def test_the_session_prints_what_the_page_shows(self):
        with open(PAGE, encoding="utf-8") as f:
            text = f.read()
        # One doctest per block, with the line numbers of the page, sharing one namespace.
        blocks = list(re.finditer(r"^```pycon\n(.*?)^```$", text, re.S | re.M))
        self.assertGreaterEqual(len(blocks), 4)
        names, out = {}, io.StringIO()
        runner = doctest.DocTestRunner(optionflags=doctest.ELLIPSIS)
        for block in blocks:
            lineno = text[:block.start(1)].count("\n")
            test = doctest.DocTestParser().get_doctest(block.group(1), names, "docs/python.md",
                                                       PAGE, lineno)
            runner.run(test, out=out.write, clear_globs=False)
            names = test.globs
        self.assertEqual(runner.failures, 0, out.getvalue())
        self.assertGreater(runner.tries, 20)


def load_script():
    # Run under another name than __main__: the definitions only, no picture written.
    return types.SimpleNamespace(**runpy.run_path(SCRIPT, run_name="elbow_plot"))


def check_picture_script(test, script, name):
    """The script writes the PNG NAME, the one in docs/ is a PNG, and the page shows it."""
    png = b"\x89PNG\r\n\x1a\n"
    with tempfile.TemporaryDirectory() as out:
        env = dict(os.environ, MPLBACKEND="Agg", MPLCONFIGDIR=out)
        subprocess.run([sys.executable, script, out], check=True, env=env,
                       stdout=subprocess.DEVNULL)
        with open(os.path.join(out, name), "rb") as f:
            test.assertEqual(f.read(8), png)
    with open(os.path.join(SOURCE, "docs", name), "rb") as f:
        test.assertEqual(f.read(8), png)
    with open(PAGE, encoding="utf-8") as f:
        test.assertIn(f"]({name})", f.read())


class Plot(unittest.TestCase):
    def test_the_script_writes_the_picture(self):
        check_picture_script(self, SCRIPT, "elbow-trace.png")

    def test_the_plotted_numbers_are_the_trace(self):
        plot = load_script()
        fig = plot.figure(plot.trace())
        top, bottom = fig.axes
        keys = " ".join(plot.KEYS)
        out = subprocess.run([KVO_POSE, "--trace", "--keys", keys], check=True,
                             capture_output=True, text=True).stdout
        trace = list(csv.DictReader(io.StringIO(out)))
        self.assertEqual(len(trace), len(plot.KEYS))
        n = [float(r["n"]) for r in trace]
        self.assertEqual(list(top.lines[0].get_xdata()), n)
        self.assertEqual(list(top.lines[0].get_ydata()), [float(r["manipulability"]) for r in trace])
        self.assertEqual(len(bottom.lines), 6)
        for j, line in enumerate(bottom.lines):
            self.assertEqual(list(line.get_xdata()), n)
            self.assertEqual(list(line.get_ydata()), [float(r[f"axe{j + 1}"]) for r in trace])
        # It runs into the straight elbow and stops there with -3, as the picture says.
        self.assertEqual((trace[-2]["axe3"], trace[-2]["manipulability"]), ("0", "0"))
        self.assertEqual((trace[-1]["key"], trace[-1]["oki"]), ("y", "-3"))
        self.assertEqual(min(int(r["oki"]) for r in trace[:-1]), 0)
        self.assertIn("oki -3", top.texts[0].get_text())


class Map(unittest.TestCase):
    def test_the_script_writes_the_picture(self):
        check_picture_script(self, MAP_SCRIPT, "manipulability-map.png")

    def test_the_mapped_numbers_are_the_records(self):
        import kvo
        import numpy as np
        plot = types.SimpleNamespace(**runpy.run_path(MAP_SCRIPT, run_name="map"))
        axe, manipulability, tool = plot.compute()
        fig = plot.figure(axe, manipulability, tool)
        left, right = fig.axes[:2]
        n = len(plot.ANGLES)
        self.assertEqual(len(axe), n * n)
        grid = np.asarray(left.images[0].get_array())
        cells = np.ma.filled(right.images[0].get_array(), np.nan)
        y0, y1, z0, z1 = right.images[0].get_extent()
        size = (y1 - y0) / cells.shape[1]
        # Poses across the grid: the corners, the start pose, the straight elbow, and others.
        picks = [0, n - 1, n * n - 1, n * (n - 1)] + list(range(7, n * n, 997))
        picks += [int(np.flatnonzero((axe[:, 1] == 60) & (axe[:, 2] == v))[0]) for v in (-120, 0)]
        for k in picks:
            record = kvo.explain(list(axe[k]))
            with self.subTest(axe=axe[k].tolist()):
                i, j = divmod(k, n)
                self.assertEqual((plot.ANGLES[i], plot.ANGLES[j]), tuple(axe[k][1:3]))
                np.testing.assert_allclose(grid[i, j], record["manipulability"], rtol=1e-9,
                                           atol=1e-12)
                y, z = record["tool"]["y"], record["tool"]["z"]
                np.testing.assert_allclose(tool[k], [record["tool"][c] for c in "xyz"], atol=1e-12)
                last = cells.shape[0] - 1
                cell = cells[min(int((z - z0) / size), last), min(int((y - y0) / size), last)]
                self.assertGreaterEqual(cell, record["manipulability"] - 1e-12)
        straight = int(np.flatnonzero((axe[:, 1] == 60) & (axe[:, 2] == 0))[0])
        self.assertLess(grid.flat[straight], 1e-12)
        self.assertAlmostEqual(np.nanmax(cells), grid.max(), places=12)


if __name__ == "__main__":
    unittest.main(verbosity=2)

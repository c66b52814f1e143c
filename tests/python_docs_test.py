#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""docs/python.md holds: its session (every ```pycon block, run in order as one doctest) prints
what the page shows, its table's calls and the stub python/kvo.pyi are the module's parameter
tables (kvo._parameters, which the signatures and help(kvo) are made from),
scripts/elbow-plot.py plots the numbers kvo_pose --trace prints for its keys (the numbers of the
figure's lines, not its pixels), and scripts/manipulability-map.py maps the manipulability and
the tool points of kvo_pose's records for its poses. The environment gives KVO_POSE, the program,
KVO_SOURCE_DIR, the source tree, and PYTHONPATH, the folder holding the module."""
import ast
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


def documented_call(rows):
    """The parameters as a function's documented call writes them: the older names left out."""
    shown, starred = [], False
    for param, default, kind, unit, alias in rows:
        if alias:
            continue
        if kind == "keyword" and not starred:
            shown.append("*")
            starred = True
        shown.append(param if default is None else f"{param}={default}")
    return ", ".join(shown)


class Parameters(unittest.TestCase):
    def setUp(self):
        import kvo
        self.kvo = kvo
        self.tables = kvo._parameters

    def test_every_public_function_has_its_table(self):
        functions = [n for n in self.kvo.__all__ if callable(getattr(self.kvo, n))
                     and not isinstance(getattr(self.kvo, n), type)]
        self.assertEqual(sorted(self.tables), sorted(functions))
        for name, rows in self.tables.items():
            # __doc__ starts after the line inspect reads: with the call help() shows.
            first = getattr(self.kvo, name).__doc__.splitlines()[0]
            with self.subTest(name=name):
                self.assertTrue(first.startswith(f"{name}({documented_call(rows)})"), first)

    def test_units_follow_the_names(self):
        # Radians unless the name ends in _deg; an older name has its parameter's unit. Every
        # name says so: movie's poses, which took degrees, is refused (q, poses_deg).
        unnamed = set()
        for name, rows in self.tables.items():
            units = {param: unit for param, default, kind, unit, alias in rows}
            for param, default, kind, unit, alias in rows:
                with self.subTest(function=name, parameter=param):
                    if alias:
                        self.assertEqual((kind, unit), ("keyword", units[alias]))
                    else:
                        self.assertEqual(unit == "deg",
                                         param.endswith("_deg") or (name, param) in unnamed)

    def test_the_stub_says_what_the_tables_say(self):
        with open(os.path.join(SOURCE, "python", "kvo.pyi"), encoding="utf-8") as f:
            tree = ast.parse(f.read())
        defs = {}
        for node in tree.body:
            if isinstance(node, ast.FunctionDef):
                defs.setdefault(node.name, []).append(node.args)
        self.assertEqual(sorted(defs), sorted(self.tables))
        for name, rows in self.tables.items():
            want = {param: (kind, default) for param, default, kind, unit, alias in rows}
            for n, a in enumerate(defs[name]):
                with self.subTest(function=name, overload=n):
                    params = ([(p, "positional") for p in a.args] +
                              [(p, "keyword") for p in a.kwonlyargs])
                    self.assertEqual([p.arg for p, _ in params], [r[0] for r in rows])
                    defaults = dict(zip([p.arg for p in a.args][len(a.args) - len(a.defaults):],
                                        a.defaults))
                    defaults.update({p.arg: d for p, d in zip(a.kwonlyargs, a.kw_defaults) if d})
                    for p, kind in params:
                        default = want[p.arg][1]
                        if n == 0:  # the first definition is the function's own signature
                            self.assertEqual(kind, want[p.arg][0], p.arg)
                            self.assertEqual(p.arg in defaults, default is not None, p.arg)
                        if p.arg in defaults:  # an overload may leave one out, never change it
                            self.assertEqual(ast.literal_eval(defaults[p.arg]),
                                             ast.literal_eval(default), p.arg)

    def test_the_pages_calls_are_the_tables(self):
        with open(PAGE, encoding="utf-8") as f:
            rows = re.findall(r"^\| `kvo\.(\w+)\((.*)\)` \|", f.read(), re.M)
        self.assertGreaterEqual(len(rows), 8)
        for name, call in rows:
            with self.subTest(function=name):
                self.assertEqual(call, documented_call(self.tables[name]).replace("'", '"'))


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

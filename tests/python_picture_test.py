#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""kvo.picture and kvo.movie against kvo_shot on the same inputs: the array is the PNG's pixels,
the animation the GIF's bytes; a notebook's PNG and plt.imshow; pictures from several threads at
once; the refusals; and, where EGL finds no driver, the module still imported and used, these two
naming the Debian packages. The environment gives KVO_SHOT, the program, and PYTHONPATH, the
folder holding the module (and _kvo_shot.so beside it)."""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import unittest

import numpy as np
from PIL import Image  # Debian python3-pil, which matplotlib's package brings

import kvo

KVO_SHOT = os.environ["KVO_SHOT"]
START = [0, 60, -120, 0, 60, 0]

# (keyword arguments of kvo.picture, the same state as kvo_shot's options)
SCRIPTS = [
    ({}, []),
    ({"keys": "x x 2 + + + y Z"}, ["--keys", "x x 2 + + + y Z"]),
    ({"keys": ["F", "p", "P", "c", "C", "d"]}, ["--keys", "F p P c C d"]),
    ({"keys": "x*3 2 +*4"}, ["--keys", "x x x 2 + + + +"]),  # NAME*N: N presses
    ({"start_deg": START + [25], "dql_deg": 2.5, "keys": "t t r"},
     ["--from"] + [str(v) for v in START + [25]] + ["--dql", "2.5", "--keys", "t t r"]),
    ({"start": [0, 0, 0, 0, 0, 0], "keys": "z z z"},
     ["--from", "0", "0", "0", "0", "0", "0", "--keys", "z z z"]),
    ({"keys": "1 + + e E V", "size": (400, 300)}, ["--keys", "1 + + e E V", "--size", "400x300"]),
    ({"window": "help"}, ["--window", "help"]),
    ({"window": "help", "size": (600, 400)}, ["--window", "help", "--size", "600x400"]),
    # Every configuration of the start pose's tool, in a scene the keys turned.
    ({"solutions": [[1, 0, 0, 0], [0, 1, 0, 1.371], [0, 0, 1, 1.5], [0, 0, 0, 1]],
      "size": (240, 192), "keys": "Left Left"},
     ["--solutions", "0", "1.371", "1.5", "0", "0", "0", "--size", "240x192", "--keys",
      "Left Left"]),
]


def shot(args, **kw):
    subprocess.run([KVO_SHOT] + args, check=True, stdout=subprocess.DEVNULL, **kw)


def png_pixels(data):
    with Image.open(io.BytesIO(data)) as im:
        return np.asarray(im.convert("RGB"))


class AgainstKvoShot(unittest.TestCase):
    def test_the_picture_is_kvo_shots_png(self):
        with tempfile.TemporaryDirectory() as d:
            for kw, args in SCRIPTS:
                with self.subTest(kw=kw):
                    path = os.path.join(d, "p.png")
                    shot(args + ["-o", path])
                    with open(path, "rb") as f:
                        want = png_pixels(f.read())
                    p = kvo.picture(**kw)
                    a = np.asarray(p)
                    self.assertIs(type(a), np.ndarray)
                    self.assertEqual(a.dtype, np.uint8)
                    self.assertEqual(a.shape, want.shape)
                    self.assertEqual(np.count_nonzero((a != want).any(axis=2)), 0)
                    # What a notebook shows is the same picture.
                    self.assertTrue(np.array_equal(png_pixels(p._repr_png_()), a))

    def test_the_movie_is_kvo_shots_gif(self):
        poses = np.array([START, [10, 50, -110, 5, 50, 0], [20, 40, -100, 10, 40, 0, 30][:6]],
                         dtype=float)
        poses7 = np.column_stack([poses, [40, 30, 20]])
        table = [
            ({"keys": "x x 2 + + y"}, ["--keys", "x x 2 + + y"]),
            ({"keys": "3 + +", "delay_ms": 40}, ["--keys", "3 + +", "--delay", "40"]),
            ({"keys": "x*2 2 +*2 y"}, ["--keys", "x x 2 + + y"]),  # a frame per press
            ({"poses": poses}, None),
            ({"poses": poses7.tolist(), "keys": "V", "size": (320, 240)},
             ["--keys", "V", "--size", "320x240"]),
        ]
        with tempfile.TemporaryDirectory() as d:
            for kw, args in table:
                with self.subTest(kw={k: v for k, v in kw.items() if k != "poses"}):
                    want, got = os.path.join(d, "want.gif"), os.path.join(d, "got.gif")
                    extra = []
                    if "poses" in kw:
                        rows = np.asarray(kw["poses"], dtype=float)
                        listing = os.path.join(d, "poses.txt")
                        np.savetxt(listing, rows, fmt="%.17g")
                        extra = ["--poses", listing]
                    shot((args or []) + extra + ["--gif", want])
                    kvo.movie(got, **kw)
                    with open(want, "rb") as f, open(got, "rb") as g:
                        self.assertEqual(f.read(), g.read())


class Notebook(unittest.TestCase):
    def test_plt_imshow_takes_it(self):
        import matplotlib
        matplotlib.use("Agg")
        import matplotlib.pyplot as plt
        p = kvo.picture("x x")
        fig, ax = plt.subplots(figsize=(7.2, 5.76), dpi=100)
        try:
            image = ax.imshow(p)
            self.assertEqual(image.get_array().shape, (576, 720, 3))
            fig.canvas.draw()
        finally:
            plt.close(fig)
        # A slice is an array like any other, and no longer claims to be a picture.
        self.assertIsNone(p[..., 0]._repr_png_())
        self.assertIsInstance(p, kvo.Picture)


class Threads(unittest.TestCase):
    def test_pictures_from_several_threads_at_once(self):
        table = [kw for kw, _ in SCRIPTS]
        want = [np.asarray(kvo.picture(**kw)).copy() for kw in table]
        got = {}
        barrier = threading.Barrier(8)

        def work(t):
            barrier.wait()
            for round_ in range(3):
                for i in range(len(table)):
                    k = (i + t) % len(table)
                    got[(t, round_, k)] = np.asarray(kvo.picture(**table[k]))

        threads = [threading.Thread(target=work, args=(t,)) for t in range(8)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(len(got), 8 * 3 * len(table))
        for (t, round_, k), a in got.items():
            self.assertTrue(np.array_equal(a, want[k]), f"thread {t}, round {round_}, {table[k]}")


class Refusals(unittest.TestCase):
    def test_bad_input(self):
        with tempfile.TemporaryDirectory() as d:
            gif = os.path.join(d, "m.gif")
            table = [
                (ValueError, "unknown key name 'q'", lambda: kvo.picture("x q")),
                (TypeError, "every name must be a string", lambda: kvo.picture(["x", 3])),
                (ValueError, "start_deg", lambda: kvo.picture(start_deg=[1, 2, 3])),
                (ValueError, "start[5] is nan", lambda: kvo.picture(start=START[:5] + [np.nan])),
                (TypeError, "both", lambda: kvo.picture(start_deg=START, start=START)),
                (ValueError, "dql", lambda: kvo.picture(dql=0.1)),
                (ValueError, "window", lambda: kvo.picture(window="side")),
                (ValueError, "out of range", lambda: kvo.picture(size=(0, 10))),
                (ValueError, "out of range", lambda: kvo.picture(size=(8193, 10))),
                (TypeError, "size", lambda: kvo.picture(size=(10.5, 10))),
                (TypeError, "size", lambda: kvo.picture(size="10x10")),
                (ValueError, "poses", lambda: kvo.movie(gif, poses=np.zeros((3, 5)))),
                (ValueError, "poses", lambda: kvo.movie(gif, poses=np.zeros(6))),
                (ValueError, "poses[0, 5] is inf",
                 lambda: kvo.movie(gif, poses=[START[:5] + [np.inf]])),
                (ValueError, "delay_ms", lambda: kvo.movie(gif, keys="x", delay_ms=-1)),
                (TypeError, "at most 1", lambda: kvo.movie(gif, "x")),
                (RuntimeError, "cannot be written",
                 lambda: kvo.movie(os.path.join(d, "no", "m.gif"), keys="x")),
            ]
            for error, says, call in table:
                with self.subTest(says=says):
                    with self.assertRaises(error) as cm:
                        call()
                    self.assertIn(says, str(cm.exception))
            self.assertEqual(os.listdir(d), [])


class WithoutEgl(unittest.TestCase):
    def test_the_module_works_and_these_two_name_the_packages(self):
        code = r"""
import os, sys, kvo
assert kvo.jog([0, 60, -120, 0, 60, 0, 40], "x")[0].shape == (7,)
assert kvo.replay("x x")["count"] == 2 and kvo.forward([0] * 6)[0].shape == (4, 4)
for call in (lambda: kvo.picture("x"), lambda: kvo.movie(sys.argv[1], keys="x")):
    try:
        call()
    except RuntimeError as e:
        print(e)
    else:
        raise SystemExit("no error")
assert not os.path.exists(sys.argv[1])
"""
        with tempfile.TemporaryDirectory() as d:
            # GLVND's EGL finds no vendor library: as on a machine without Mesa's driver.
            env = dict(os.environ, __EGL_VENDOR_LIBRARY_FILENAMES=os.path.join(d, "none.json"))
            out = subprocess.run([sys.executable, "-c", code, os.path.join(d, "m.gif")], env=env,
                                 capture_output=True, text=True)
            self.assertEqual(out.returncode, 0, out.stderr)
            lines = out.stdout.splitlines()
            self.assertEqual(len(lines), 2, out.stdout)
            for line in lines:
                self.assertIn("libegl1 libegl-mesa0", line)

    def test_without_the_drawing_library_the_module_works_too(self):
        # The module alone in a folder: _kvo_shot.so (and with it libEGL) cannot be loaded.
        with tempfile.TemporaryDirectory() as d:
            shutil.copy(kvo.__file__, d)
            env = dict(os.environ, PYTHONPATH=d)
            code = ("import kvo\n"
                    "assert kvo.replay('x')['count'] == 1\n"
                    "try:\n    kvo.picture()\nexcept RuntimeError as e:\n    print(e)\n")
            out = subprocess.run([sys.executable, "-c", code], env=env, cwd=d,
                                 capture_output=True, text=True)
            self.assertEqual(out.returncode, 0, out.stderr)
            self.assertIn("libegl1 libegl-mesa0", out.stdout)
            self.assertIn("_kvo_shot.so", out.stdout)


if __name__ == "__main__":
    unittest.main()

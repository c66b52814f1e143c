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
    # The grid with the lecture's looks: scaled, on white, its empty cells white too.
    ({"solutions": [[1, 0, 0, 0], [0, 1, 0, 2.371], [0, 0, 1, 1.5], [0, 0, 0, 1]],
      "size": (240, 192), "scale": 2, "background": "white"},
     ["--solutions", "0", "2.371", "1.5", "0", "0", "0", "--size", "240x192", "--scale", "2",
      "--background", "white"]),
    # The lecture's options: the same keywords as kvo_shot's, camera and light in degrees.
    ({"camera_deg": (30, 20, 12), "light_deg": [90, 45, 15.5], "keys": "x"},
     ["--camera", "30,20,12", "--light", "90,45,15.5", "--keys", "x"]),
    ({"view": "left", "fit": True, "overlay": "joints", "keys": "x x"},
     ["--view", "left", "--fit", "--overlay", "joints", "--keys", "x x"]),
    ({"scale": 2, "size": (960, 540), "background": "#102030", "view": "above"},
     ["--scale", "2", "--size", "960x540", "--background", "102030", "--view", "above"]),
    ({"window": "help", "scale": 3}, ["--window", "help", "--scale", "3"]),
    ({"overlay": "tool", "background": "white", "fit": True},
     ["--overlay", "tool", "--background", "white", "--fit"]),
]

# A pose in radians, and the same in degrees as the module turns it (times 180/pi, the viewer's
# constant), written with every digit for kvo_shot's --from and --poses.
Q = np.radians([10, 50, -100, 5, 70, -20])
RAD_TO_DEG = 57.29577951308232


def degrees_text(q):
    return ["%.17g" % (v * RAD_TO_DEG) for v in q]


SCRIPTS += [
    ({"q": Q, "keys": "y y"}, ["--from"] + degrees_text(Q) + ["--keys", "y y"]),
    ({"q": Q.tolist(), "fit": True, "view": "front"},
     ["--from"] + degrees_text(Q) + ["--fit", "--view", "front"]),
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

    def test_no_background_is_kvo_shots_rgba_png(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "p.png")
            shot(["--background", "none", "--fit", "--keys", "c", "-o", path])
            with Image.open(path) as im:
                self.assertEqual(im.mode, "RGBA")
                want = np.asarray(im)
            p = kvo.picture("c", background="none", fit=True)
            self.assertEqual(p.shape, (576, 720, 4))
            self.assertTrue(np.array_equal(np.asarray(p), want))
            with Image.open(io.BytesIO(p._repr_png_())) as im:
                self.assertEqual(im.mode, "RGBA")
                self.assertTrue(np.array_equal(np.asarray(im), want))
            # Alpha 0 exactly where the window shows its background, the rest the window's.
            window = np.asarray(kvo.picture("c", fit=True))
            paper = (window == [217, 242, 242]).all(axis=2)
            self.assertTrue(np.array_equal(want[..., 3] == 0, paper))
            self.assertTrue(np.array_equal(want[~paper][:, :3], window[~paper]))

    def test_joint_values_in_radians(self):
        # The fault: picture(q) took the joint vector for key names, movie(poses=) took degrees.
        start = np.asarray(kvo.picture())
        self.assertTrue(np.array_equal(np.asarray(kvo.picture(np.radians(START))), start))
        self.assertTrue(np.array_equal(np.asarray(kvo.picture(q=np.radians(START))), start))
        zero = np.asarray(kvo.picture(start_deg=[0] * 6))
        self.assertTrue(np.array_equal(np.asarray(kvo.picture([0.0] * 6)), zero))
        self.assertTrue(np.array_equal(np.asarray(kvo.picture((0, 0, 0, 0, 0, 0), None)), zero))
        self.assertFalse(np.array_equal(zero, start))

    def test_the_movie_is_kvo_shots_gif(self):
        poses = np.array([START, [10, 50, -110, 5, 50, 0], [20, 40, -100, 10, 40, 0, 30][:6]],
                         dtype=float)
        poses7 = np.column_stack([poses, [40, 30, 20]])
        table = [
            ({"keys": "x x 2 + + y"}, ["--keys", "x x 2 + + y"]),
            ({"keys": "3 + +", "delay_ms": 40}, ["--keys", "3 + +", "--delay", "40"]),
            ({"keys": "x*2 2 +*2 y"}, ["--keys", "x x 2 + + y"]),  # a frame per press
            ({"poses_deg": poses}, None),
            ({"poses_deg": poses7.tolist(), "keys": "V", "size": (320, 240)},
             ["--keys", "V", "--size", "320x240"]),
            # q in radians: the degrees kvo_shot reads are the module's own conversion.
            ({"q": np.radians(poses), "keys": "Left", "fit": True, "overlay": "none"},
             ["--keys", "Left", "--fit", "--overlay", "none"]),
            ({"q": Q}, None),
            ({"keys": "x x E E E E E", "fit": True, "view": "right", "scale": 2,
              "background": "white"},
             ["--keys", "x x E E E E E", "--fit", "--view", "right", "--scale", "2",
              "--background", "white"]),
        ]
        with tempfile.TemporaryDirectory() as d:
            for kw, args in table:
                with self.subTest(kw={k: v for k, v in kw.items() if k not in ("poses_deg", "q")}):
                    want, got = os.path.join(d, "want.gif"), os.path.join(d, "got.gif")
                    extra = []
                    rows = None
                    if "poses_deg" in kw:
                        rows = np.asarray(kw["poses_deg"], dtype=float)
                    if "q" in kw:
                        rows = np.atleast_2d(np.asarray(kw["q"], dtype=float)) * RAD_TO_DEG
                    if rows is not None:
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
                (ValueError, "poses_deg", lambda: kvo.movie(gif, poses_deg=np.zeros((3, 5)))),
                (ValueError, "poses_deg", lambda: kvo.movie(gif, poses_deg=np.zeros(6))),
                (ValueError, "poses_deg[0, 5] is inf",
                 lambda: kvo.movie(gif, poses_deg=[START[:5] + [np.inf]])),
                # poses= read degrees, against the module's radians: refused, naming both ways.
                (TypeError, "give q= for joint values in radians, poses_deg= for degrees",
                 lambda: kvo.movie(gif, poses=np.zeros((3, 6)))),
                (ValueError, "q: expected an N x 6", lambda: kvo.movie(gif, q=np.zeros((3, 7)))),
                (ValueError, "q[1, 2] is nan",
                 lambda: kvo.movie(gif, q=[[0] * 6, [0, 0, np.nan, 0, 0, 0]])),
                (TypeError, "not both", lambda: kvo.movie(gif, q=np.zeros(6), poses_deg=[[0] * 6])),
                (TypeError, "not both", lambda: kvo.picture(np.zeros(6), start_deg=START)),
                (TypeError, "q given twice", lambda: kvo.picture(np.zeros(6), q=np.zeros(6))),
                (ValueError, "q", lambda: kvo.picture(q=np.zeros(7))),
                (ValueError, "camera_deg", lambda: kvo.picture(camera_deg=(1, 2))),
                (ValueError, "camera_deg: the distance 0.0 is not above 0",
                 lambda: kvo.picture(camera_deg=(1, 2, 0))),
                (ValueError, "the angles are -360 to 360",
                 lambda: kvo.picture(light_deg=(400, 0, 15))),
                (ValueError, "view", lambda: kvo.picture(view="top")),
                (ValueError, "scale", lambda: kvo.picture(scale=5)),
                (ValueError, "scale", lambda: kvo.picture(scale=True)),
                (ValueError, "at scale 2", lambda: kvo.picture(scale=2, size=(101, 100))),
                (ValueError, "overlay", lambda: kvo.picture(overlay="some")),
                (ValueError, "background", lambda: kvo.picture(background="cyan")),
                (ValueError, "a GIF has no alpha", lambda: kvo.movie(gif, background="none")),
                (ValueError, "the help window has no camera",
                 lambda: kvo.picture(window="help", view="left")),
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

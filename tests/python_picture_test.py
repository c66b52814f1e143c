#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""kvo.picture and kvo.movie against kvo_shot on the same inputs: the array is the PNG's pixels,
the animation the GIF's bytes; a notebook's PNG and plt.imshow; pictures from several threads at
once; the refusals, OSError for a path that cannot be written, outputs onto a FIFO, a link and a
read-only file; Ctrl-C and SIGTERM during a movie; children forked after the parent drew; and, where EGL finds no driver, the module still imported and used, these two
naming the Debian packages. The environment gives KVO_SHOT, the program, and PYTHONPATH, the
folder holding the module (and _kvo_shot.so beside it)."""
import errno
import io
import math
import multiprocessing
import os
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import textwrap
import threading
import time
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
    # Joint 5 at 4 degrees: inside the wrist's threshold of 5, not on it (at 5 the distance
    # lies within rounding of the threshold).
    ({"keys": "5 -*112", "ellipsoid": "velocity", "singular": True, "axes": True},
     ["--keys", "5 -*112", "--ellipsoid", "velocity", "--singular", "--axes"]),
    ({"keys": "f", "ellipsoid": "force", "size": (400, 300)},
     ["--keys", "f", "--ellipsoid", "force", "--size", "400x300"]),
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
            ({"poses_deg": poses, "ellipsoid": "force", "axes": True},
             ["--ellipsoid", "force", "--axes"]),
            ({"keys": "5 -*3", "ellipsoid": "velocity", "singular": True, "axes": True},
             ["--keys", "5 - - -", "--ellipsoid", "velocity", "--singular", "--axes"]),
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
        # A slice is an array like any other, and no longer claims to be a picture; a reduction to
        # one value is a number.
        self.assertIsNone(p[..., 0]._repr_png_())
        self.assertIsInstance(p, kvo.Picture)
        for value in (p.mean(), p[..., 1].std(), np.mean(p)):
            self.assertIsInstance(value, float)
        self.assertEqual(p.max(), 255)
        self.assertEqual(repr(p.mean()), repr(float(np.asarray(p).mean())))
        # help(kvo) says what these two need.
        self.assertIn("Mesa's EGL", kvo.__doc__)
        self.assertNotIn("(no display, no GL)", kvo.__doc__)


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
            ]
            for error, says, call in table:
                with self.subTest(says=says):
                    with self.assertRaises(error) as cm:
                        call()
                    self.assertIn(says, str(cm.exception))
            self.assertEqual(os.listdir(d), [])

    def test_a_file_that_cannot_be_written_raises_oserror(self):
        with tempfile.TemporaryDirectory() as d:
            os.mkdir(os.path.join(d, "folder.gif"))
            # Names of .gif: a movie's format is its name's.
            table = [(os.path.join(d, "no", "m.gif"), errno.ENOENT, FileNotFoundError),
                     (os.path.join(d, "folder.gif"), errno.EISDIR, IsADirectoryError)]
            if os.geteuid() == 0:  # a node of the full device, never /dev/full itself
                os.mknod(os.path.join(d, "full.gif"), 0o666 | stat.S_IFCHR, os.makedev(1, 7))
                table.append((os.path.join(d, "full.gif"), errno.ENOSPC, OSError))
            for path, code, error in table:
                with self.subTest(path=os.path.basename(path)):
                    with self.assertRaises(error) as cm:
                        kvo.movie(path, keys="x x")
                    self.assertEqual((cm.exception.errno, cm.exception.filename), (code, path))
            self.assertEqual(sorted(os.listdir(d)),
                             sorted(["folder.gif"] + ["full.gif"] * (len(table) > 2)))


class Outputs(unittest.TestCase):
    def test_a_fifo_a_link_and_a_read_only_file(self):
        with tempfile.TemporaryDirectory() as d:
            want = os.path.join(d, "want.gif")
            shot(["--keys", "x x", "--gif", want])
            with open(want, "rb") as f:
                gif = f.read()
            fifo, target, link = (os.path.join(d, n)
                                  for n in ("fifo.gif", "target.gif", "link.gif"))
            os.mkfifo(fifo)
            got = {}

            def read():
                with open(fifo, "rb") as f:
                    got["fifo"] = f.read()

            reader = threading.Thread(target=read, daemon=True)  # a replaced FIFO: no writer
            reader.start()
            kvo.movie(fifo, keys="x x")
            reader.join(30)
            self.assertEqual(got.get("fifo"), gif)
            self.assertTrue(stat.S_ISFIFO(os.lstat(fifo).st_mode))
            with open(target, "w") as f:
                f.write("old")
            os.chmod(target, 0o444)
            os.symlink("target.gif", link)
            if os.geteuid() == 0:  # root may replace it: as read-only as it was
                kvo.movie(link, keys="x x")
                with open(target, "rb") as f:
                    self.assertEqual(f.read(), gif)
            else:
                with self.assertRaises(PermissionError):
                    kvo.movie(link, keys="x x")
            self.assertTrue(os.path.islink(link))
            self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o444)
            self.assertEqual(sorted(os.listdir(d)),
                             ["fifo.gif", "link.gif", "target.gif", "want.gif"])


    def test_a_name_without_an_extension_takes_format(self):
        # /dev/null and a FIFO named without an extension are written in place: a GIF, or the
        # format= given; a file's name with an unknown extension, or none, is still refused.
        kvo.movie("/dev/null", keys="x")
        self.assertTrue(stat.S_ISCHR(os.stat("/dev/null").st_mode))
        with tempfile.TemporaryDirectory() as d:
            fifo = os.path.join(d, "pipe")
            os.mkfifo(fifo)
            got = {}

            def read():
                with open(fifo, "rb") as f:
                    got["bytes"] = f.read()

            reader = threading.Thread(target=read, daemon=True)
            reader.start()
            kvo.movie(fifo, keys="x", format="webp")
            reader.join(30)
            self.assertEqual(got.get("bytes", b"")[8:12], b"WEBP")
            self.assertEqual(os.listdir(d), ["pipe"])
            with self.assertRaisesRegex(ValueError, r"not \.mov$"):
                kvo.movie(os.path.join(d, "a.mov"), keys="x")
            with self.assertRaisesRegex(ValueError, r"this name has none$"):
                kvo.movie(os.path.join(d, "a"), keys="x")


class Interrupt(unittest.TestCase):
    """SIGINT (what "Interrupt kernel" sends) 0.5 s into a long movie (each format, to a file or
    kept in memory) or picture, or a movie onto a FIFO that no one reads, raises
    KeyboardInterrupt within 100 ms, plus what a busy machine adds, and the old file stays, with
    nothing beside it; so does SIGTERM, which ends the process. Each case in a process of its own."""

    SCRIPT = textwrap.dedent("""
        import os, signal, sys, threading, time, kvo
        path = sys.argv[2]
        fifo = path + ".fifo." + path.rsplit(".", 1)[1]  # a movie's format is its name's
        os.mkfifo(fifo)
        calls = {
            "movie": lambda: kvo.movie(path, keys="x*20000"),  # 40 s of frames, path's format
            "memory": lambda: kvo.movie(None, keys="x*20000", format=path.rsplit(".", 1)[1]),
            "picture": lambda: kvo.picture("x*100000 " * 20),  # a minute of presses
            "fifo": lambda: kvo.movie(fifo, keys="x"),  # no one reads it
        }
        sent = []
        def interrupt():
            time.sleep(0.5)
            sent.append(time.perf_counter())
            os.kill(os.getpid(), signal.SIGINT)
        threading.Thread(target=interrupt).start()
        try:
            calls[sys.argv[1]]()
            print("finished")
        except KeyboardInterrupt:
            print("interrupted after %.3f s" % (time.perf_counter() - sent[0]))
        os.remove(fifo)
        print(kvo.picture("x").shape)  # the next call draws
    """)

    def test_keyboard_interrupt(self):
        cases = [(c, "gif") for c in ("movie", "picture", "fifo")]
        cases += [(c, f) for c in ("movie", "memory") for f in ("mp4", "webm", "webp")]
        for call, form in cases:
            with self.subTest(call=call, format=form), tempfile.TemporaryDirectory() as d:
                name = "m." + form
                path = os.path.join(d, name)
                with open(path, "w") as f:
                    f.write("old")
                run = subprocess.run([sys.executable, "-c", self.SCRIPT, call, path],
                                     capture_output=True, text=True, timeout=120)
                self.assertEqual(run.returncode, 0, run.stderr)
                lines = run.stdout.splitlines()
                self.assertRegex(lines[0], r"^interrupted after ")
                after = float(lines[0].split()[2])
                print(f"\n{call} {form}: KeyboardInterrupt {after * 1000:.0f} ms after SIGINT")
                self.assertLess(after, 0.1 + 0.15)
                self.assertEqual(lines[1], "(576, 720, 3)")
                self.assertEqual(os.listdir(d), [name])
                with open(path) as f:
                    self.assertEqual(f.read(), "old")

    def test_sigterm_leaves_the_old_file(self):
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "m.gif")
            with open(path, "w") as f:
                f.write("old")
            child = subprocess.Popen([sys.executable, "-c",
                                      "import sys, kvo; kvo.movie(sys.argv[1], keys='x*20000')",
                                      path])
            try:
                deadline = time.monotonic() + 60
                while not any(n.startswith(".m.gif.") and os.path.getsize(os.path.join(d, n))
                              for n in os.listdir(d)) and time.monotonic() < deadline:
                    time.sleep(0.05)
                child.terminate()
                self.assertEqual(child.wait(60), -signal.SIGTERM)
            finally:
                child.kill()
            self.assertEqual(os.listdir(d), ["m.gif"])
            with open(path) as f:
                self.assertEqual(f.read(), "old")


class HugeAngles(unittest.TestCase):
    def test_a_pose_draws_as_its_angles_reduced_to_one_turn(self):
        # Below the two status lines at the top and above the two at the bottom the scene is the
        # reduced pose's; the top line (the tool pose, from the angles as given) too, as long as
        # the kinematics can tell the angle (1e8 degrees is 1.7e6 radians: still exact to 1e-9).
        for angle, tool_line in [(1e8 + 30, True), (-7e5 - 100, True), (3.5e38, False)]:
            for joint in range(6):
                with self.subTest(angle=angle, joint=joint):
                    q, reduced = list(START), list(START)
                    q[joint], reduced[joint] = angle, math.fmod(angle, 360)
                    a = np.asarray(kvo.picture(start=q))
                    b = np.asarray(kvo.picture(start=reduced))
                    self.assertTrue(np.array_equal(a[36:540], b[36:540]))
                    if tool_line:
                        self.assertTrue(np.array_equal(a[:18], b[:18]))


class Memory(unittest.TestCase):
    def test_a_big_picture_gives_its_memory_back_once_dropped(self):
        # In a process of its own: the resident memory after small pictures, then after an
        # 8192 x 8192 one (200 MB of array, twice that of surfaces) is dropped.
        code = textwrap.dedent("""
            import gc, kvo
            def rss():
                with open("/proc/self/status") as f:
                    return next(int(l.split()[1]) // 1024 for l in f if l.startswith("VmRSS"))
            for _ in range(5):
                kvo.picture("x")
            before = rss()
            p = kvo.picture("x", size=(8192, 8192))
            held = rss()
            del p
            gc.collect()
            print(before, held, rss())
        """)
        run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                             timeout=120, check=True)
        before, held, after = map(int, run.stdout.split())
        print(f"\nresident: {before} MB after small pictures, {held} MB holding an 8192 x 8192 "
              f"one, {after} MB once it is dropped")
        self.assertLess(after - before, 64)


def _pool_picture(keys):
    return np.asarray(kvo.picture(keys)).copy()


class Fork(unittest.TestCase):
    """A child forked after its parent drew draws with contexts of its own, the same pictures, and
    as fast as a new process (Mesa's threads are not copied by a fork: the parent's contexts would
    wait for them for ever). Each case in a child bounded by an alarm."""

    def first_picture_in(self, child_code):
        r, w = os.pipe()
        pid = os.fork()
        if pid == 0:  # the child: the answer through the pipe, never back into unittest
            try:
                signal.alarm(30)
                os.write(w, repr(child_code()).encode())
            finally:
                os._exit(0)
        os.close(w)
        with os.fdopen(r, "rb") as f:
            said = f.read().decode()
        _, status = os.waitpid(pid, 0)
        self.assertEqual(status, 0, "the child hung (ended by its alarm)")
        return said

    def test_a_child_of_a_parent_that_drew(self):
        want = np.asarray(kvo.picture("x x 2 +")).copy()

        def child():
            start = time.perf_counter()
            p = np.asarray(kvo.picture("x x 2 +"))
            return (time.perf_counter() - start, bool(np.array_equal(p, want)))

        seconds, same = eval(self.first_picture_in(child))
        self.assertTrue(same)
        fresh = subprocess.run([sys.executable, "-c", "import time, kvo\n"
                                "t = time.perf_counter(); kvo.picture('x x 2 +')\n"
                                "print(time.perf_counter() - t)"],
                               capture_output=True, text=True, timeout=60, check=True)
        print(f"\nfirst picture: {seconds * 1000:.0f} ms in a forked child, "
              f"{float(fresh.stdout) * 1000:.0f} ms in a new process")

        # Its own child, forked after it drew too, has no display left that no parent drew in:
        # refused, not left waiting.
        def third():
            try:
                return kvo.picture("x").shape
            except RuntimeError as e:
                return str(e)

        def grandchild():
            kvo.picture("x")
            return eval(self.first_picture_in(third))

        self.assertIn("no EGL display left", eval(self.first_picture_in(grandchild)))

    def test_a_pool_forked_after_the_parent_drew(self):
        keys = ["x", "x x", "y y 2 +", "Left Left"]
        want = [np.asarray(kvo.picture(k)).copy() for k in keys]
        with multiprocessing.Pool(2) as pool:
            got = pool.map_async(_pool_picture, keys).get(60)
        for k, a, b in zip(keys, want, got):
            self.assertTrue(np.array_equal(a, b), k)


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

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""ghosts= and trace= of kvo.picture and kvo.movie, and kvo_shot's --ghosts and --trace, checked
against what they claim: a ghost is its pose's own arm pixels halfway to the background, behind
the arm, the rest of the picture untouched; the trace is red pixels only, through the projections
of the tool points of the keys' frames (kvo.replay's, projected by the viewer's camera); a movie's
frames are the pictures of its prefixes with the trace so far; kvo_shot's options draw what the
keywords draw. The environment gives KVO_SHOT, the program, and PYTHONPATH, the folder holding
the module."""
import io
import os
import subprocess
import tempfile
import unittest

import numpy as np
from PIL import Image

import kvo

KVO_SHOT = os.environ["KVO_SHOT"]
START = [0, 60, -120, 0, 60, 0]
BACKGROUND = np.array([217, 242, 242])  # the clear colour 0.85, 0.95, 0.95 in bytes
RED = np.array([255, 0, 0])
TEXT_ROWS = 40  # the overlay's two lines at the top and at the bottom of a 720 x 576 frame
KEYS = "x*8 y*8 z*8 X*6".split()


def pixels(path):
    with Image.open(path) as im:
        frames = []
        for i in range(getattr(im, "n_frames", 1)):
            im.seek(i)
            frames.append(np.asarray(im.convert("RGB")))
    return frames


def rotation(deg, axis):
    """glRotated's matrix."""
    x, y, z = np.asarray(axis, float) / np.linalg.norm(axis)
    c, s = np.cos(np.radians(deg)), np.sin(np.radians(deg))
    r = np.array([[x * x * (1 - c) + c, x * y * (1 - c) - z * s, x * z * (1 - c) + y * s],
                  [y * x * (1 - c) + z * s, y * y * (1 - c) + c, y * z * (1 - c) - x * s],
                  [z * x * (1 - c) - y * s, z * y * (1 - c) + x * s, z * z * (1 - c) + c]])
    m = np.eye(4)
    m[:3, :3] = r
    return m


def translation(x, y, z):
    m = np.eye(4)
    m[:3, 3] = x, y, z
    return m


def window_pixel(p, w=720, h=576, fovy=22.5, azi=55.0, sit=23.0, dist=10.0, link=1.0):
    """The pixel (row from the top, column) a point of the base frame falls on, through the
    viewer's start camera: gluPerspective, then the camera and the turn to the scene frame."""
    f = 1 / np.tan(np.radians(fovy) / 2)
    near, far = 0.01, 2 * dist
    proj = np.array([[f / (w / h), 0, 0, 0], [0, f, 0, 0],
                     [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
                     [0, 0, -1, 0]])
    view = (translation(0, 0, -dist) @ rotation(-sit, (-1, 0, 0)) @ rotation(-azi, (0, 1, 0))
            @ rotation(-90, (1, 0, 0)) @ rotation(-90, (0, 0, 1)) @ translation(0, 0, -link))
    clip = proj @ view @ np.append(p, 1.0)
    x, y = clip[:2] / clip[3]
    return h - 1 - int((y + 1) / 2 * h), int((x + 1) / 2 * w)


def tool_points(keys):
    """The tool point of the start frame and of every key's, as kvo_pose's trace gives them."""
    start = kvo.tool(np.radians(START))[:3, 3]
    return [start] + [np.array([r["tool"][k] for k in "xyz"]) for r in kvo.replay(keys,
                                                                                  trace=True)]


class Ghosts(unittest.TestCase):
    def test_a_ghost_is_its_arm_paler_behind_the_arm(self):
        table = [  # ghost poses in degrees, each clear of the overlay's lines
            [[40, 30, -60, 0, 60, 0]],
            [[-50, 70, -100, 20, 40, 0, 10]],  # its own gripper opening
            [[40, 30, -60, 0, 60, 0], [-60, 80, -140, 30, 20, 0]],
        ]
        arm = np.asarray(kvo.picture())
        own = (arm != BACKGROUND).any(axis=2)
        for ghosts in table:
            with self.subTest(ghosts=ghosts):
                got = np.asarray(kvo.picture(ghosts=[np.radians(g[:6]).tolist() + g[6:]
                                                     for g in ghosts]))
                # The arm and the text are drawn over every ghost as they are drawn alone.
                self.assertTrue(np.array_equal(got[own], arm[own]))
                self.assertTrue(np.array_equal(got[:TEXT_ROWS], arm[:TEXT_ROWS]))
                self.assertTrue(np.array_equal(got[-TEXT_ROWS:], arm[-TEXT_ROWS:]))
                # Alone, a ghost's pixels are its pose's arm halfway to the background (GL's
                # blending rounds: one level either way); where none is, the background.
                body = slice(TEXT_ROWS, -TEXT_ROWS)
                rest = ~own[body]
                seen = np.zeros_like(rest)
                for g in ghosts:
                    alone = np.asarray(kvo.picture(start_deg=g[:6] + [g[6] if g[6:] else 40]))
                    drawn = (alone[body] != BACKGROUND).any(axis=2) & rest
                    seen |= drawn
                    if len(ghosts) == 1:
                        paler = (alone[body][drawn].astype(int) + BACKGROUND) / 2
                        self.assertLessEqual(np.abs(got[body][drawn] - paler).max(), 1)
                        self.assertGreater(np.count_nonzero(drawn), 5000)
                self.assertTrue((got[body][rest & ~seen] == BACKGROUND).all())
                self.assertTrue((got[body][rest & seen] != BACKGROUND).any(axis=1).all())


class Trace(unittest.TestCase):
    def test_the_trace_is_red_through_the_tool_points(self):
        plain = np.asarray(kvo.picture(KEYS))
        got = np.asarray(kvo.picture(KEYS, trace=True))
        changed = (got != plain).any(axis=2)
        self.assertTrue((got[changed] == RED).all())
        red = (got == RED).all(axis=2)
        points = [window_pixel(p) for p in tool_points(KEYS)]
        for row, col in points:
            self.assertTrue(red[row - 1:row + 2, col - 1:col + 2].any(), (row, col))
        # And nowhere else: every red pixel lies within 2 pixels of the path's segments.
        rows, cols = np.nonzero(red)
        a, b = np.array(points[:-1], float), np.array(points[1:], float)
        pts = np.column_stack([rows, cols]).astype(float)
        d = b - a
        t = np.clip(((pts[:, None, :] - a) * d).sum(2) / np.maximum((d * d).sum(1), 1e-9), 0, 1)
        near = np.linalg.norm(pts[:, None, :] - (a + t[..., None] * d), axis=2).min(axis=1)
        self.assertLessEqual(near.max(), 2.0)
        self.assertGreater(len(rows), 50)
        # Off, and without keys (one point, no path), the picture is the plain one.
        self.assertTrue(np.array_equal(np.asarray(kvo.picture(KEYS, trace=False)), plain))
        self.assertTrue(np.array_equal(np.asarray(kvo.picture(trace=True)),
                                       np.asarray(kvo.picture())))


class Movies(unittest.TestCase):
    def test_each_frame_is_its_prefixs_picture(self):
        keys, ghosts = "x x x y y z z X".split(), [np.radians([40, 30, -60, 0, 60, 0])]
        with tempfile.TemporaryDirectory() as d:
            path = os.path.join(d, "m.webp")  # lossless: each frame exact
            kvo.movie(path, keys=keys, ghosts=ghosts, trace=True)
            with Image.open(path) as im:
                frames = []
                for i in range(im.n_frames):
                    im.seek(i)
                    frame = np.asarray(im.convert("RGB"))
                    frames += [frame] * (im.info["duration"] // 100)
            self.assertEqual(len(frames), len(keys) + 1)
            for i, frame in enumerate(frames):
                want = np.asarray(kvo.picture(keys[:i], ghosts=ghosts, trace=True))
                self.assertTrue(np.array_equal(frame, want), f"frame {i}")


class KvoShotOptions(unittest.TestCase):
    def test_the_options_draw_what_the_keywords_draw(self):
        ghosts = [[40, 30, -60, 0, 60, 0], [-60, 80, -140, 30, 20, 0]]
        with tempfile.TemporaryDirectory() as d:
            listing = os.path.join(d, "ghosts.txt")
            with open(listing, "w") as f:
                f.write("# two ghosts\n" + "".join(" ".join(map(str, g)) + "\n" for g in ghosts))
            png = os.path.join(d, "p.png")
            keys = " ".join(KEYS)
            table = [
                (["--ghosts", listing], {"ghosts": np.radians(ghosts)}),
                (["--trace"], {"trace": True}),
                (["--ghosts", listing, "--trace", "--size", "400x300"],
                 {"ghosts": np.radians(ghosts), "trace": True, "size": (400, 300)}),
                (["--ghosts", listing, "--trace", "--scale", "2", "--size", "800x600", "--fit",
                  "--background", "ffffff", "--view", "left"],
                 {"ghosts": np.radians(ghosts), "trace": True, "scale": 2, "size": (800, 600),
                  "fit": True, "background": "ffffff", "view": "left"}),
            ]
            for args, kw in table:
                with self.subTest(args=args):
                    subprocess.run([KVO_SHOT, "--keys", keys, *args, "-o", png], check=True)
                    want = np.asarray(kvo.picture(KEYS, **kw))
                    self.assertTrue(np.array_equal(pixels(png)[0], want))
            r = subprocess.run([KVO_SHOT, "--keys", "-", "--ghosts", "-", "-o", png],
                               input="x", capture_output=True, text=True)
            self.assertEqual(r.returncode, 2)
            self.assertIn("--ghosts - cannot read standard input with --keys -", r.stderr)
            r = subprocess.run([KVO_SHOT, "--window", "help", "--trace", "-o", png],
                               capture_output=True, text=True)
            self.assertEqual(r.returncode, 2)
            self.assertIn("--ghosts and --trace draw in the main window", r.stderr)
            with self.assertRaisesRegex(ValueError, "ghosts: expected joint vectors in radians"):
                kvo.picture(ghosts=[[0, 1, 2]])
            with self.assertRaisesRegex(ValueError, "ghosts and trace draw in the main window"):
                kvo.picture(window="help", trace=True)
            # The grid of configurations draws each alone: nothing of the keys' path or poses.
            with self.assertRaisesRegex(ValueError, "solutions: each configuration is drawn "
                                        "alone: leave ghosts and trace out"):
                kvo.picture(solutions=kvo.tool([0, 1, -2, 0, 1, 0]), trace=True)


class WithTheLectureOptions(unittest.TestCase):
    """ghosts and trace with scale, background and fit, and a movie with all of them: each
    combination draws what both claim, or is refused by name where it cannot."""

    GHOSTS = [np.radians([0, 60, 0, 0, 60, 0])]  # the stretched elbow: out of the start frame

    @staticmethod
    def red(p):
        return int(np.all(np.asarray(p)[..., :3] == RED, axis=-1).sum())

    @staticmethod
    def border(p, paper):
        """The border pixels that are not paper."""
        p = np.asarray(p)[..., :3]
        ring = np.concatenate([p[0], p[-1], p[:, 0], p[:, -1]])
        return int(np.any(ring != paper, axis=-1).sum())

    DRAWINGS = {"ellipsoid": "velocity", "singular": True, "axes": True}

    def drawn_between(self, p, trace, without):
        """p keeps every red pixel of trace (the trace drawn last) and differs from without."""
        red = np.all(np.asarray(trace)[..., :3] == RED, axis=-1)
        self.assertTrue(np.all(np.asarray(p)[red][:, :3] == RED))
        self.assertFalse(np.array_equal(np.asarray(p), np.asarray(without)))

    def test_each_combination_draws_what_both_claim(self):
        white = np.array([255, 255, 255])
        one = kvo.picture(KEYS, trace=True)
        table = [
            # The trace at K device pixels a pixel: K times as long and K times as wide, K x K
            # its pixels.
            ("scale", {"scale": 2, "size": (1440, 1152)},
             lambda p: self.assertTrue(3.0 < self.red(p) / self.red(one) < 5.0,
                                       (self.red(p), self.red(one)))),
            ("scale 3", {"scale": 3, "size": (720, 576)},
             lambda p: self.assertTrue(0.7 < self.red(p) / self.red(kvo.picture(
                 KEYS, trace=True, size=(240, 192))) / 9 < 1.3)),
            # A ghost on a white background: its pixels halfway to white.
            ("background", {"background": "white"},
             lambda p: self.assertGreaterEqual(
                 np.asarray(p)[np.any(np.asarray(p) != np.asarray(kvo.picture(
                     KEYS, trace=True, background="white")), axis=-1)].min(), 127)),
            # fit frames the ghosts too: none of them on the border, as without fit there is.
            ("fit", {"fit": True, "background": "white", "overlay": "none"},
             lambda p: (self.assertEqual(self.border(p, white), 0),
                        self.assertGreater(self.border(kvo.picture(
                            KEYS, ghosts=self.GHOSTS, trace=True, background="white",
                            overlay="none"), white), 0))),
            # The drawings over the arm between the ghosts and the trace: every pixel of the
            # trace still the trace's, the drawings there too, at one pixel and at two.
            ("drawings", self.DRAWINGS,
             lambda p: self.drawn_between(p, one, kvo.picture(KEYS, ghosts=self.GHOSTS,
                                                              trace=True))),
            ("drawings, scale 2", dict(self.DRAWINGS, scale=2, size=(1440, 1152)),
             lambda p: self.drawn_between(p, kvo.picture(KEYS, trace=True, scale=2,
                                                         size=(1440, 1152)),
                                          kvo.picture(KEYS, ghosts=self.GHOSTS, trace=True,
                                                      scale=2, size=(1440, 1152)))),
        ]
        for name, kw, check in table:
            with self.subTest(name):
                check(kvo.picture(KEYS, ghosts=self.GHOSTS, trace=True, **kw))
        # No background: the trace opaque over the transparent paper; ghosts have nothing to be
        # drawn halfway to, and are refused, as is a movie (no format of them has alpha).
        p = np.asarray(kvo.picture(KEYS, trace=True, background="none"))
        self.assertEqual(p.shape[2], 4)
        red = np.all(p[..., :3] == RED, axis=-1)
        self.assertEqual(self.red(p), self.red(one))
        self.assertTrue(np.all(p[red, 3] == 255))
        # With the drawings too: the trace still whole and opaque.
        self.drawn_between(kvo.picture(KEYS, trace=True, background="none", **self.DRAWINGS), p,
                           p)
        with self.assertRaisesRegex(ValueError, "ghosts: ghosts are drawn halfway to the "
                                    "background: give the background a colour, not none"):
            kvo.picture(ghosts=self.GHOSTS, background="none")
        with self.assertRaisesRegex(ValueError, "has no alpha"):
            kvo.movie(None, format="webp", background="none")

    def test_a_movie_with_every_option(self):
        keys = "x x y z".split()
        kw = {"ghosts": self.GHOSTS, "trace": True, "scale": 2, "size": (640, 480),
              "view": "left", "light_deg": (90, 45, 15), "overlay": "tool",
              "background": "102030"}
        m = kvo.movie(None, keys=keys, format="webp", **kw)  # lossless: each frame exact
        with Image.open(io.BytesIO(m.data)) as im:
            frames = []
            for i in range(im.n_frames):
                im.seek(i)
                frames += [np.asarray(im.convert("RGB"))] * (im.info["duration"] // 100)
        self.assertEqual(len(frames), len(keys) + 1)
        for i, frame in enumerate(frames):
            want = np.asarray(kvo.picture(keys[:i], **kw))
            self.assertTrue(np.array_equal(frame, want), f"frame {i}")
        # fit: one distance for every frame, the ghost's arm framed in each.
        m = kvo.movie(None, keys=keys, format="webp", fit=True, ghosts=self.GHOSTS,
                      background="white", overlay="none")
        with Image.open(io.BytesIO(m.data)) as im:
            for i in range(im.n_frames):
                im.seek(i)
                self.assertEqual(self.border(im.convert("RGB"), np.array([255, 255, 255])), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)

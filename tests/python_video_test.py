#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The movie formats of kvo_shot --movie and kvo.movie, read back by other programs: FFmpeg's
ffprobe and ffmpeg (Debian ffmpeg) for MP4, WebM and GIF, Pillow (Debian python3-pil) for GIF and
WebP. Every format has the right number of frames, and each frame is kvo.picture's for the same
keys: the GIF's pixels each the palette colour nearest the picture's, the WebP's exact, the MP4's
and WebM's (lossy) at least MIN_PSNR dB. An unknown extension is refused, a movie kept in memory
is the file's bytes and a notebook's HTML, and Movie.save writes it. Without FFmpeg's libraries
MP4 and WebM say which packages bring them, GIF and WebP work. The environment gives
KVO_SHOT, the program, and PYTHONPATH, the folder holding the module."""
import base64
import io
import os
import re
import shutil
import subprocess
import tempfile
import unittest

import numpy as np
from PIL import Image

import kvo

KVO_SHOT = os.environ["KVO_SHOT"]
KEYS = "x x x 2 + + y Z".split()
# The lossy codecs' bound, per frame, by the frame's size: their colours kept at half the size each
# way (4:2:0, which every player takes) alone give these frames 39.3 dB at 720x576 and 36.2 dB at
# 320x240 (the text's black edges on the pale background cost most); H.264 at CRF 18 and VP9 at
# CRF 24 measure 37.7 to 38.5 and 34.2 to 35.2. A frame 1.5 dB worse, or a wrong frame (under
# 25 dB), fails.
MIN_PSNR = {(576, 720): 36.0, (240, 320): 32.5}
FORMATS = ["gif", "mp4", "webm", "webp"]
# The same with the ellipsoid, the singular lines and the frames drawn over the arm (33.1 dB seen).
DRAWINGS_MIN_PSNR = 31.5


def shot(*args):
    return subprocess.run([KVO_SHOT, *args], capture_output=True, text=True)


def pictures(keys, size=None):
    """kvo.picture after each prefix of the keys: the movie's frames as they should be."""
    kw = {"size": size} if size else {}
    return [np.asarray(kvo.picture(keys[:i], **kw)) for i in range(len(keys) + 1)]


def probe(path):
    """ffprobe's codec and count of frames decoded."""
    out = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0",
                          "-show_entries", "stream=codec_name,nb_read_frames", "-of",
                          "csv=p=0", path], capture_output=True, text=True, check=True).stdout
    codec, frames = out.strip().split(",")
    return codec, int(frames)


def decoded(path, w, h, delay_ms):
    """The frames as RGB arrays: ffmpeg for the videos, Pillow for the images. A WebP frame that
    lasts k frames' time is k frames: WebPAnimEncoder keeps a frame equal to the one before as
    a longer one."""
    if path.lower().endswith((".mp4", ".webm")):
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                              "rgb24", "-"], capture_output=True, check=True).stdout
        return list(np.frombuffer(raw, np.uint8).reshape(-1, h, w, 3))
    frames = []
    with Image.open(path) as im:
        for i in range(im.n_frames):
            im.seek(i)
            pixels, shown = np.asarray(im.convert("RGB")), 1   # the frame's duration once read
            if path.lower().endswith(".webp"):
                shown, rest = divmod(im.info["duration"], delay_ms)
                assert rest == 0 and shown >= 1, (i, im.info["duration"])
            frames += [pixels] * shown
    return frames


def psnr(a, b):
    mse = np.mean((a.astype(float) - b) ** 2)
    return float("inf") if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def gif_palette(path):
    with Image.open(path) as im:
        return np.array(im.getpalette(), dtype=np.int64).reshape(-1, 3)


def nearest_distances(picture, palette):
    """Each pixel's squared distance to the palette colour nearest it."""
    colours, where = np.unique(picture.reshape(-1, 3), axis=0, return_inverse=True)
    d = ((colours[:, None, :].astype(np.int64) - palette[None, :, :]) ** 2).sum(axis=2).min(axis=1)
    return d[where.reshape(-1)].reshape(picture.shape[:2])


class Formats(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def path(self, name):
        return os.path.join(self.dir.name, name)

    def check_frames(self, path, want, delay_ms=100, min_psnr=None):
        h, w, _ = want[0].shape
        got = decoded(path, w, h, delay_ms)
        self.assertEqual(len(got), len(want))
        ext = os.path.splitext(path)[1].lower()
        if ext == ".gif":
            palette = gif_palette(path)
        for i, (g, p) in enumerate(zip(got, want)):
            if ext == ".webp":
                self.assertTrue(np.array_equal(g, p), f"frame {i}")
            elif ext == ".gif":
                error = ((g.astype(np.int64) - p) ** 2).sum(axis=2)
                self.assertTrue(np.array_equal(error, nearest_distances(p, palette)), f"frame {i}")
            else:
                self.assertGreaterEqual(psnr(g, p), min_psnr or MIN_PSNR[p.shape[:2]], f"frame {i}")

    def test_every_format_read_back(self):
        want = pictures(KEYS)
        codecs = {"gif": "gif", "mp4": "h264", "webm": "vp9"}
        for ext in FORMATS:
            with self.subTest(format=ext):
                made, kept = self.path("shot." + ext), self.path("kvo." + ext)
                r = shot("--keys", " ".join(KEYS), "--movie", made)
                self.assertEqual((r.returncode, r.stderr), (0, ""))
                kvo.movie(kept, keys=KEYS)
                with open(made, "rb") as f, open(kept, "rb") as g:
                    self.assertEqual(f.read(), g.read())
                if ext in codecs:
                    self.assertEqual(probe(made), (codecs[ext], len(KEYS) + 1))
                self.check_frames(made, want)

    def test_with_the_drawings_ghosts_and_trace(self):
        """Every pass of a frame draws all three, in every format: kvo_shot's movie is the
        module's, and each frame is kvo.picture's with the same options."""
        keys = KEYS[:4]
        ghosts = np.radians([[0, 60, 0, 0, 60, 0]])
        listing = self.path("ghosts.txt")
        np.savetxt(listing, np.degrees(ghosts), fmt="%.17g")
        table = [
            ({"ellipsoid": "velocity", "singular": True, "axes": True, "ghosts": ghosts,
              "trace": True},
             ["--ellipsoid", "velocity", "--singular", "--axes", "--ghosts", listing, "--trace"]),
            ({"ellipsoid": "force", "trace": True, "scale": 2, "size": (720, 576)},
             ["--ellipsoid", "force", "--trace", "--scale", "2", "--size", "720x576"]),
        ]
        for kw, args in table:
            want = [np.asarray(kvo.picture(keys[:i], **kw)) for i in range(len(keys) + 1)]
            self.assertFalse(np.array_equal(want[-1], np.asarray(kvo.picture(
                keys, **{k: v for k, v in kw.items() if k in ("scale", "size")}))))
            for ext in FORMATS:
                with self.subTest(args=args[:3], format=ext):
                    made, kept = self.path("shot." + ext), self.path("kvo." + ext)
                    r = shot("--keys", " ".join(keys), *args, "--movie", made)
                    self.assertEqual((r.returncode, r.stderr), (0, ""))
                    kvo.movie(kept, keys=keys, **kw)
                    with open(made, "rb") as f, open(kept, "rb") as g:
                        self.assertEqual(f.read(), g.read())
                    # The drawings' thin coloured lines lose more to 4:2:0 than the arm alone.
                    self.check_frames(made, want, min_psnr=DRAWINGS_MIN_PSNR)

    def test_poses_and_size(self):
        rows = np.linspace([0, 60, -120, 0, 60, 0], [30, 40, -60, 20, 30, 10], 6)
        want = [np.asarray(kvo.picture(start_deg=q, size=(320, 240))) for q in rows]
        for ext in FORMATS:
            with self.subTest(format=ext):
                path = self.path("poses." + ext.upper())  # the extension's case is not read
                kvo.movie(path, poses_deg=rows, size=(320, 240), delay_ms=40)
                self.check_frames(path, want, 40)

    def test_the_gif_option_stays_a_gif(self):
        path = self.path("still.mp4")
        self.assertEqual(shot("--keys", "x", "--gif", path).returncode, 0)
        with open(path, "rb") as f:
            self.assertEqual(f.read(6), b"GIF89a")

    def test_refusals(self):
        for name in ["a.mov", "a", "a.mp4.part", "dir.mp4/a"]:
            with self.subTest(name=name):
                path = self.path(name)
                r = shot("--keys", "x", "--movie", path)
                self.assertEqual(r.returncode, 2)
                self.assertIn("a movie's format is its file's extension: .gif, .mp4", r.stderr)
                with self.assertRaisesRegex(ValueError, "a movie's format is its file's ext"):
                    kvo.movie(path, keys="x")
                self.assertEqual(os.listdir(self.dir.name), [])
        odd = re.escape("needs an even width and height (its colours are kept at half the "
                        "size each way): 321x240")
        for ext in ["mp4", "webm"]:
            with self.subTest(odd=ext):
                path = self.path("odd." + ext)
                r = shot("--keys", "x", "--size", "321x240", "--movie", path)
                self.assertEqual(r.returncode, 1)
                self.assertRegex(r.stderr, odd)
                with self.assertRaisesRegex(RuntimeError, odd):
                    kvo.movie(path, keys="x", size=(321, 240))
                self.assertEqual(os.listdir(self.dir.name), [])
        with self.assertRaisesRegex(ValueError, "format: 'mp4', but .*a.gif is a gif file's"):
            kvo.movie(self.path("a.gif"), format="mp4")
        with self.assertRaisesRegex(ValueError, "format: 'avi' is not one of 'gif', 'mp4'"):
            kvo.movie(None, format="avi")
        r = shot("--movie", self.path("a.gif"), "--gif", self.path("a.gif"))
        self.assertEqual(r.returncode, 2)
        self.assertIn("--movie names the file of another output", r.stderr)


    @unittest.skipUnless(os.geteuid() == 0 and shutil.which("unshare"), "needs root's unshare")
    def test_without_ffmpegs_libraries_the_others_work(self):
        # FFmpeg's libraries are loaded by the first MP4 or WebM: here libavcodec is an empty
        # file, in a mount namespace of this test's own.
        lib = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True).stdout
        found = re.search(r"(libavcodec\.so\.\d+) .*=> (\S+)", lib)
        empty = self.path("empty")
        open(empty, "w").close()
        script = (f"mount --bind {empty} {found.group(2)} && for f in a.mp4 a.webm a.gif a.webp; "
                  f"do {KVO_SHOT} --keys x --movie {self.dir.name}/$f; echo $?; done")
        r = subprocess.run(["unshare", "-m", "sh", "-c", script], capture_output=True, text=True)
        self.assertEqual(r.stdout.split(), ["1", "1", "0", "0"])
        self.assertIn("MP4 movies need FFmpeg's libraries (Debian packages libavcodec", r.stderr)
        self.assertIn("WebM movies need FFmpeg's libraries", r.stderr)
        self.assertEqual(sorted(os.listdir(self.dir.name)), ["a.gif", "a.webp", "empty"])


class InMemory(unittest.TestCase):
    def test_a_notebook_shows_it_and_save_writes_it(self):
        with tempfile.TemporaryDirectory() as d:
            tags = {"gif": "<img ", "webp": "<img ", "mp4": "<video ", "webm": "<video "}
            for ext in FORMATS:
                with self.subTest(format=ext):
                    m = kvo.movie(None, keys="x x y", format=ext)
                    self.assertIsInstance(m, kvo.Movie)
                    self.assertEqual((m.format, m.frames, m.width, m.height), (ext, 4, 720, 576))
                    file = os.path.join(d, "file." + ext)
                    kvo.movie(file, keys="x x y")
                    with open(file, "rb") as f:
                        self.assertEqual(m.data, f.read())
                    html = m._repr_html_()
                    self.assertTrue(html.startswith(tags[ext]), html[:40])
                    url = re.search(r'src="data:([a-z0-9/]+);base64,([A-Za-z0-9+/=]+)"', html)
                    self.assertEqual(url.group(1).split("/")[1], ext)
                    self.assertEqual(base64.b64decode(url.group(2)), m.data)
                    # Saved in its own format: its bytes; in another: the movie made again.
                    own, other = os.path.join(d, "own." + ext), os.path.join(d, "other.gif")
                    m.save(own)
                    m.save(other)
                    with open(own, "rb") as f, open(other, "rb") as g:
                        self.assertEqual(f.read(), m.data)
                        self.assertEqual(g.read(), kvo.movie(None, keys="x x y").data)
            self.assertEqual(kvo.movie(None).format, "gif")
            with self.assertRaisesRegex(ValueError, "a movie's format is its file's extension"):
                kvo.movie(None).save(os.path.join(d, "a.txt"))


if __name__ == "__main__":
    unittest.main(verbosity=2)

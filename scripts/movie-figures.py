#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The movie formats' figures. A 10,000-frame movie (--poses, a trajectory in which every frame
moves) per format at 720 x 576: kvo_shot's wall time, the largest resident memory of its
process, and the bytes. Then the same 81-frame jog (the start frame and 80 Cartesian keys) as
GIF, MP4, WebM and WebP through kvo_shot --movie at 720 x 576 and 1920 x 1080: the file's bytes,
the time to write it, and each frame against kvo.picture's for the same keys (decoded by ffmpeg,
or by Pillow for the images): the lowest and the mean PSNR, and the frames exact.

Usage: PYTHONPATH=build/python scripts/movie-figures.py [FRAMES]   (default 10000; needs build/
       with kvo_shot and the Python module, and Debian's ffmpeg)"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from PIL import Image

import kvo

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SHOT = os.path.join(ROOT, "build", "kvo_shot")
JOG = [k for k in "x y z X".split() for _ in range(20)]   # 80 keys: 81 frames
FORMATS = ["gif", "mp4", "webm", "webp"]
SIZES = [(720, 576), (1920, 1080)]


def run(args):
    """kvo_shot with args: its wall time in seconds and its peak resident memory in MiB (Linux
    counts the memory this process had at the fork: the long movies run first, before any
    picture is drawn here)."""
    start = time.perf_counter()
    child = subprocess.Popen([SHOT, *args], stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    if child.returncode:
        sys.exit(f"kvo_shot {' '.join(args)}: status {child.returncode}")
    return time.perf_counter() - start, usage.ru_maxrss / 1024


def frames_of(path, w, h):
    if path.endswith((".mp4", ".webm")):
        raw = subprocess.run(["ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt",
                              "rgb24", "-"], capture_output=True, check=True).stdout
        return list(np.frombuffer(raw, np.uint8).reshape(-1, h, w, 3))
    out = []
    with Image.open(path) as im:
        for i in range(im.n_frames):
            im.seek(i)
            frame = np.asarray(im.convert("RGB"))
            # WebPAnimEncoder keeps a frame equal to the one before as a longer one.
            out += [frame] * (im.info["duration"] // 100 if path.endswith(".webp") else 1)
    return out


def psnr(a, b):
    mse = np.mean((a.astype(float) - b) ** 2)
    return float("inf") if mse == 0 else 10 * np.log10(255.0 ** 2 / mse)


def main():
    frames = int(sys.argv[1]) if len(sys.argv) > 1 else 10000
    with tempfile.TemporaryDirectory() as d:
        print(f"{frames}-frame movie (--poses, 720x576)")
        poses = os.path.join(d, "poses.txt")
        t = np.linspace(0, 1, frames)[:, None]
        rows = np.array([0, 60, -120, 0, 60, 0]) + t * np.array([90, -30, 60, 45, -30, 90])
        np.savetxt(poses, rows, fmt="%.6f")
        print(f"{'format':6} {'time':>8} {'per frame':>9} {'peak memory':>11} {'bytes':>11}")
        for ext in FORMATS:
            path = os.path.join(d, f"long.{ext}")
            seconds, mib = run(["--poses", poses, "--movie", path])
            print(f"{ext:6} {seconds:7.1f}s {seconds / frames * 1000:7.2f}ms {mib:8.0f} MiB "
                  f"{os.path.getsize(path):>11}")
            os.remove(path)
        print()
        print(f"81-frame jog ({len(JOG)} keys: x, y, z, X, 20 each)")
        print(f"{'format':6} {'size':>9} {'bytes':>10} {'per frame':>9} {'time':>8} "
              f"{'min PSNR':>9} {'mean':>6} {'exact':>6}")
        for w, h in SIZES:
            want = [np.asarray(kvo.picture(JOG[:i], size=(w, h))) for i in range(len(JOG) + 1)]
            for ext in FORMATS:
                path = os.path.join(d, f"jog.{ext}")
                seconds, _ = run(["--keys", " ".join(JOG), "--size", f"{w}x{h}", "--movie", path])
                got = frames_of(path, w, h)
                assert len(got) == len(want), (ext, len(got))
                p = [psnr(a, b) for a, b in zip(got, want)]
                finite = [x for x in p if x != float("inf")]
                low = f"{min(p):9.2f}" if finite else f"{'exact':>9}"
                mean = f"{np.mean(finite):6.2f}" if len(finite) == len(p) else f"{'-':>6}"
                size = os.path.getsize(path)
                print(f"{ext:6} {w:>4}x{h:<4} {size:>10} {size // len(got):>9} "
                      f"{seconds * 1000:6.0f}ms {low} {mean} {p.count(float('inf')):>6}")


if __name__ == "__main__":
    main()

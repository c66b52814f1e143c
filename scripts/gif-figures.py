#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The GIF animations' figures: for 100-key scripts of each kind, the size of the file kvo.movie
writes (as kvo_shot --gif does) and what its palette costs the scene: every frame decoded by
Pillow (Debian python3-pil) against the frame kvo.picture draws for the same keys, the error per
channel (RMS and largest, in levels of 0-255), the share of pixels shown in their own colour, and
the overlay text (black on the background) exact or not.

Usage: PYTHONPATH=build/python scripts/gif-figures.py"""
import os
import tempfile

import numpy as np
from PIL import Image

import kvo

SCRIPTS = {
    "joints (1 + x50, 2 - x50)": ["+"] * 50 + ["2"] + ["-"] * 49,
    "jogs (x y z l t r, ~17 each)": [k for k in "x y z l t r".split() for _ in range(17)][:100],
    "camera (Left x50, Up x50)": ["Left"] * 50 + ["Up"] * 50,
    "mixed (joints, jogs, camera, zoom, light)":
        (["+"] * 20 + ["x"] * 20 + ["Left"] * 20 + ["e"] * 20 + ["Home"] * 20),
}


def frames_of(path):
    with Image.open(path) as im:
        out = []
        for i in range(im.n_frames):
            im.seek(i)
            out.append(np.asarray(im.convert("RGB")))
        return out


def main():
    print(f"{'script':44} {'frames':>6} {'bytes':>9} {'per frame':>9} {'rms':>6} {'max':>4} "
          f"{'exact px':>9} {'text':>6}")
    with tempfile.TemporaryDirectory() as d:
        for name, keys in SCRIPTS.items():
            path = os.path.join(d, "m.gif")
            kvo.movie(path, keys=keys)
            got = frames_of(path)
            want = [np.asarray(kvo.picture(keys[:n])) for n in range(len(keys) + 1)]
            assert len(got) == len(want), (len(got), len(want))
            err = np.stack([np.abs(g.astype(int) - w.astype(int)) for g, w in zip(got, want)])
            exact = (err == 0).all(axis=3).mean()
            # The overlay's text pixels: black in the drawn frame; each must stay black.
            text_ok = all(((g == 0).all(axis=2) | ~(w == 0).all(axis=2)).all()
                          for g, w in zip(got, want))
            size = os.path.getsize(path)
            print(f"{name:44} {len(got):6} {size:9} {size // len(got):9} "
                  f"{np.sqrt((err.astype(float) ** 2).mean()):6.2f} {err.max():4} "
                  f"{100 * exact:8.2f}% {'exact' if text_ok else 'NOT':>6}")


if __name__ == "__main__":
    main()

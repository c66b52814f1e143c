#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes docs/elbow-trace.png, the plot of docs/python.md: the manipulability and the joint values
along a key sequence that straightens the elbow into its singular configuration. From the start
pose, key 3 selects the elbow and + turns it by 0.5 degree a key until the arm is straight
(Axe3 = 0); the Cartesian jog y then stops with oki -3, the singular system. Every number comes
from the module kvo: the record after each key, with its manipulability, from one replay with
trace=True (the viewer's own key rules, kvo_pose --trace's records).

Usage: PYTHONPATH=build/python scripts/elbow-plot.py [OUTPUT_DIR]   (default: docs/)
Needs matplotlib (Debian python3-matplotlib); draws without a display (the Agg backend)."""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

import kvo  # noqa: E402

KEYS = ["3"] + ["+"] * 240 + ["y"]
PICTURE = "elbow-trace.png"


def trace(keys=KEYS):
    """One record per key, as kvo_pose --trace has it: (n, key, axe (7 values), oki,
    manipulability) after the first n keys."""
    return [(r["n"], r["key"], r["axe"], r["oki"], r["manipulability"])
            for r in kvo.replay(keys, trace=True)]


def figure(rows):
    """The plot of rows: manipulability above, the six joint values below, the last key's oki."""
    n = [r[0] for r in rows]
    fig, (top, bottom) = plt.subplots(2, 1, sharex=True, figsize=(8, 6), dpi=100)
    top.plot(n, [r[4] for r in rows], color="tab:blue", label="manipulability |det J|")
    top.set_ylabel("manipulability")
    top.set_ylim(bottom=0)
    top.grid(True, alpha=0.3)
    top.legend(loc="upper right")
    # Axe1, Axe4, Axe6 stay at 0 and Axe2, Axe5 at 60: dashes keep the lines on top of each
    # other apart.
    styles = ["-", "-", "-", (0, (6, 4)), (0, (6, 4)), (0, (2, 3))]
    for j in range(6):
        bottom.plot(n, [r[2][j] for r in rows], linestyle=styles[j], linewidth=2,
                    label=f"Axe{j + 1}")
    bottom.set_xlabel("key (3, then + 240 times, then the Cartesian jog y)")
    bottom.set_ylabel("joint value (degrees)")
    bottom.grid(True, alpha=0.3)
    bottom.legend(loc="center left", ncol=2)
    last = rows[-1]
    top.annotate(f"key {last[1]}: oki {last[3]}\n(singular system)", xy=(last[0], last[4]),
                 xytext=(last[0] - 95, 0.45), arrowprops={"arrowstyle": "->"})
    fig.suptitle("Straightening the elbow: the manipulability falls to 0, the jog stops with -3")
    fig.tight_layout()
    return fig


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "docs")
    path = os.path.join(out, PICTURE)
    # No date or software version in the file, so the same numbers make the same bytes.
    figure(trace()).savefig(path, metadata={"Software": None})
    print(path)


if __name__ == "__main__":
    main(sys.argv)

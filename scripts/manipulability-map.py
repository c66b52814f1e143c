#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Makes docs/manipulability-map.png, the map of docs/python.md: the manipulability |det J| of
the arm over a grid of shoulder and elbow angles (Axe2, Axe3, every 2 degrees from -180 to 180;
the other joints at the viewer's start values 0, 0, 60, 0), and the tool points of the same poses
in the base's y-z plane, binned and coloured by it: the workspace of the shoulder and the elbow, and where in
it the arm loses a direction: on the straight elbow (Axe3 = 0 or 180) and, along the diagonals,
where the wrist centre crosses the first axis (kvo_pose's shoulder singularity; the wrist's,
Axe5 = 0, is not on the map). Every number comes from the module kvo, all the poses in two
batched calls: forward for the Jacobians, tool for the tool points. The colours come in bands of
LEVELS, on both sides alike.

Usage: PYTHONPATH=build/python scripts/manipulability-map.py [OUTPUT_DIR]   (default: docs/)
Needs matplotlib (Debian python3-matplotlib); draws without a display (the Agg backend)."""
import os
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402
import numpy as np  # noqa: E402

import kvo  # noqa: E402

STEP = 2  # degrees between grid lines
ANGLES = np.arange(-180, 180 + STEP, STEP, dtype=float)  # Axe2 and Axe3, degrees
START = [0, 60, -120, 0, 60, 0]
PICTURE = "manipulability-map.png"
BINS = 100  # cells a side of the workspace's grid
LEVELS = np.linspace(0, 1.4, 15)  # colour bands of |det J| (its largest here is about 1.33)


def grid():
    """The poses in degrees, one row each: Axe2 varies along the rows of the map, Axe3 along its
    columns (row-major: pose k is Axe2 = ANGLES[k // n], Axe3 = ANGLES[k % n])."""
    a2, a3 = np.meshgrid(ANGLES, ANGLES, indexing="ij")
    axe = np.tile(np.array(START, dtype=float), (a2.size, 1))
    axe[:, 1], axe[:, 2] = a2.ravel(), a3.ravel()
    return axe


def compute(axe=None):
    """(axe, manipulability, tool points): |det J| of every pose and its tool's y and z."""
    axe = grid() if axe is None else axe
    q = np.radians(axe)
    _, J = kvo.forward(q)
    tool = kvo.tool(q)[:, :3, 3]
    return axe, np.abs(np.linalg.det(J)), tool


def workspace(tool, manipulability, bins=BINS):
    """The tool points binned on a bins x bins grid of the y-z plane: each cell holds the largest
    manipulability of the poses whose tool lands in it (NaN where none does), rows along z.
    Returns the grid and its extent (y0, y1, z0, z1)."""
    y, z = tool[:, 1], tool[:, 2]
    reach = max(np.abs(y).max(), np.abs(z - z.mean()).max()) * 1.02
    y0, z0 = -reach, z.mean() - reach
    cell = 2 * reach / bins
    i = np.minimum(((z - z0) / cell).astype(int), bins - 1)
    j = np.minimum(((y - y0) / cell).astype(int), bins - 1)
    cells = np.full((bins, bins), -np.inf)
    np.maximum.at(cells, (i, j), manipulability)
    cells[np.isinf(cells)] = np.nan
    return cells, (y0, y0 + 2 * reach, z0, z0 + 2 * reach)


def figure(axe, manipulability, tool):
    n = len(ANGLES)
    norm = matplotlib.colors.BoundaryNorm(LEVELS, plt.get_cmap("viridis").N)
    fig, (left, right) = plt.subplots(1, 2, figsize=(12, 5.6), dpi=100, layout="constrained")
    image = left.imshow(manipulability.reshape(n, n), origin="lower", cmap="viridis", norm=norm,
                        extent=[ANGLES[0] - STEP / 2, ANGLES[-1] + STEP / 2, ANGLES[0] - STEP / 2,
                                ANGLES[-1] + STEP / 2], interpolation="nearest")
    left.set_xlabel("Axe3, elbow (degrees)")
    left.set_ylabel("Axe2, shoulder (degrees)")
    left.plot([START[2]], [START[1]], marker="o", color="white", markeredgecolor="black")
    left.annotate("start pose", (START[2], START[1]), xytext=(START[2] + 20, START[1] + 25),
                  color="white")
    left.set_title("over the shoulder and the elbow")
    cells, extent = workspace(tool, manipulability)
    right.imshow(cells, origin="lower", cmap="viridis", norm=norm, extent=extent,
                 interpolation="nearest")
    right.set_xlabel("tool y (base axes)")
    right.set_ylabel("tool z (base axes)")
    right.set_title("where the tool is (per cell, the largest of its poses)")
    right.grid(True, alpha=0.3)
    fig.colorbar(image, ax=[left, right], shrink=0.85, label="manipulability |det J|")
    fig.suptitle("Where the arm keeps its six directions: |det J| falls to 0 on the straight "
                 "elbow (Axe3 = 0, 180)\nand on the shoulder singularity (the diagonals)")
    return fig


def main(argv):
    out = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "docs")
    path = os.path.join(out, PICTURE)
    # No date or software version in the file, so the same numbers make the same bytes.
    figure(*compute()).savefig(path, metadata={"Software": None})
    print(path)


if __name__ == "__main__":
    main(sys.argv)

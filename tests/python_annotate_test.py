#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The drawings over the arm in kvo.picture, against NumPy: the velocity and force ellipsoids'
outlines in the picture are the analytic outline of the ellipsoid that NumPy's SVD of the
Jacobian's linear rows in base axes gives (semi-axes 0.25 sigma, 0.25 / sigma, at the tool point,
the force's cut at 2), projected by the scene's camera,
within a pixel, over a table of poses and camera values; the frames' origins sit where the camera
puts them; with nothing asked for, the picture is the viewer's own. The environment gives
PYTHONPATH, the folder holding the module (and _kvo_shot.so beside it)."""
import unittest

import numpy as np

import kvo

SCALE = 0.25  # ELLIPSOID_SCALE
BACKGROUND = np.array([217, 242, 242], dtype=np.uint8)

# (keys, ellipsoid): poses reached by joint keys, cameras by the view keys, either projection.
TABLE = [
    ("", "velocity"),
    ("Left*30 Up*10", "velocity"),
    ("5 -*112", "velocity"),
    ("1 +*40 4 +*30 e*40", "velocity"),
    ("3 +*60 Right*40 Down*20", "velocity"),
    ("f", "velocity"),
    ("5 -*60 c", "velocity"),
    ("2 -*40 d", "velocity"),
    ("2 -*120 3 +*240", "velocity"),  # the elbow stretched: flat
    ("2 -*100 3 -*160 Right*90 Up*60 E*200", "velocity"),  # the wrist centre on the first axis
    ("", "force"),
    ("3 +*80 Left*20", "force"),
]


def rot(angle_deg, axis):
    """GL's glRotated, 4x4."""
    a = np.radians(angle_deg)
    u = np.asarray(axis, float) / np.linalg.norm(axis)
    K = np.array([[0, -u[2], u[1]], [u[2], 0, -u[0]], [-u[1], u[0], 0]])
    R = np.eye(4)
    R[:3, :3] = np.eye(3) + np.sin(a) * K + (1 - np.cos(a)) * K @ K
    return R


def shift(x, y, z):
    T = np.eye(4)
    T[:3, 3] = [x, y, z]
    return T


def camera(state, w, h, link=1.0):
    """The 3x4 matrix from base coordinates to pixel coordinates (x right, y down, the pixel
    (i, j)'s centre at (j + 0.5, i + 0.5)), as drawScene's projection and camera place the scene."""
    azi, sit, dist = state["camera"]
    if state["perspective"]:
        f = 1 / np.tan(np.radians(22.5) / 2)
        near, far = 0.01, 2 * dist
        proj = np.array([[f * h / w, 0, 0, 0], [0, f, 0, 0],
                         [0, 0, (far + near) / (near - far), 2 * far * near / (near - far)],
                         [0, 0, -1, 0]])
    else:
        s = 0.2 * dist
        proj = np.array([[1 / s, 0, 0, 0], [0, 1 / s, 0, 0], [0, 0, -1 / dist, -1], [0, 0, 0, 1]])
    view = (shift(0, 0, -dist) @ rot(-sit, [-1, 0, 0]) @ rot(-azi, [0, 1, 0]) @
            rot(-90, [1, 0, 0]) @ rot(-90, [0, 0, 1]) @ shift(0, 0, -link))
    pixels = np.array([[w / 2, 0, w / 2], [0, -h / 2, h / 2], [0, 0, 1]])
    return pixels @ (proj @ view)[[0, 1, 3]]


def tool_ellipsoid(axe, kind):
    """Centre (the tool point) and the 3x3 matrix A with the ellipsoid
    {x : (x - c)' A^-1 (x - c) <= 1}, from the SVD of the Jacobian's linear rows in base axes."""
    q = kvo.joints(axe)
    _, J = kvo.forward(q, jacobian="base")
    U, sigma, _ = np.linalg.svd(J[:3])
    with np.errstate(divide="ignore"):
        radii = SCALE * sigma if kind == "velocity" else np.minimum(SCALE / sigma, 2.0)
    return kvo.tool(q)[:3, 3], U @ np.diag(radii ** 2) @ U.T, radii


def outline_inside(P, c, A, w, h):
    """Per pixel centre: inside the projected outline. The dual quadric projects to the outline's
    dual conic."""
    Qd = np.block([[A - np.outer(c, c), -c[:, None]], [-c[None, :], -np.ones((1, 1))]])
    C = np.linalg.inv(P @ Qd @ P.T)
    jj, ii = np.meshgrid(np.arange(w) + 0.5, np.arange(h) + 0.5)
    x = np.stack([jj, ii, np.ones_like(jj)], axis=-1)
    value = np.einsum("...i,ij,...j->...", x, C, x)
    centre = P @ np.append(c, 1)
    return np.sign(value) == np.sign(centre @ C @ centre)


def grow(mask, n=1):
    """mask dilated by n pixels (the 8 neighbours, n times)."""
    out = mask.copy()
    for _ in range(n):
        m = out.copy()
        for di in (-1, 0, 1):
            for dj in (-1, 0, 1):
                m |= np.roll(np.roll(out, di, 0), dj, 1)
        out = m
    return out


class Ellipsoid(unittest.TestCase):
    def test_the_outline_is_the_svds_ellipse_projected(self):
        for keys, kind in TABLE:
            with self.subTest(keys=keys, ellipsoid=kind):
                state = kvo.replay(keys)
                plain = np.asarray(kvo.picture(keys))
                drawn = np.asarray(kvo.picture(keys, ellipsoid=kind))
                h, w, _ = plain.shape
                c, A, radii = tool_ellipsoid(state["axe"], kind)
                inside = outline_inside(camera(state, w, h), c, A, w, h)
                # Where the plain picture shows the background, nothing stands in front of the
                # ellipsoid: there it changes exactly the pixels inside its outline.
                bg = (plain == BACKGROUND).all(axis=2)
                changed = (drawn != plain).any(axis=2)
                self.assertFalse((changed & bg & ~grow(inside)).any(),
                                 "drawn outside the outline by more than a pixel")
                self.assertFalse((bg & ~changed & ~grow(~inside)).any(),
                                 "left undrawn inside the outline by more than a pixel")
                # The outline is seen against the background for a good part of its length.
                rim = grow(inside) & grow(~inside) & bg
                self.assertGreater(np.count_nonzero(rim), 100, radii)

    def test_nothing_asked_for_is_the_viewers_picture(self):
        for keys in ["", "5 -*112 f"]:
            plain = np.asarray(kvo.picture(keys))
            off = np.asarray(kvo.picture(keys, ellipsoid=None, singular=False, axes=False))
            self.assertTrue(np.array_equal(plain, off))


class Frames(unittest.TestCase):
    def test_each_frame_is_drawn_at_its_origin(self):
        # The axes drawn over the background: every frame's three arrows start at its origin's
        # pixel, so the drawn pixels are within the axes' length of one of the origins.
        for keys in ["", "1 +*60 Left*40", "2 -*30 f"]:
            with self.subTest(keys=keys):
                state = kvo.replay(keys)
                plain = np.asarray(kvo.picture(keys))
                drawn = np.asarray(kvo.picture(keys, axes=True))
                h, w, _ = plain.shape
                P = camera(state, w, h)
                frames = kvo.frames(kvo.joints(state["axe"]))
                origins = [np.zeros(3)] + [F[:3, 3] for F in frames[:6]] + [frames[7][:3, 3]]
                length = 0.05 * state["camera"][2]
                reach = np.zeros((h, w), bool)
                jj, ii = np.meshgrid(np.arange(w) + 0.5, np.arange(h) + 0.5)
                for o in origins:
                    ends = [o] + [o + length * e for e in np.eye(3)] + [o - length * e
                                                                          for e in np.eye(3)]
                    px = [P @ np.append(e, 1) for e in ends]
                    px = np.array([p[:2] / p[2] for p in px])
                    r = np.max(np.linalg.norm(px - px[0], axis=1)) + 3
                    reach |= (jj - px[0][0]) ** 2 + (ii - px[0][1]) ** 2 <= r * r
                    # Each origin's own pixel is drawn over (an arrow's foot, in front of all).
                    j, i = int(px[0][0]), int(px[0][1])
                    if 0 <= i < h and 0 <= j < w:
                        self.assertTrue((drawn[i - 2:i + 3, j - 2:j + 3] !=
                                         plain[i - 2:i + 3, j - 2:j + 3]).any(), o)
                changed = (drawn != plain).any(axis=2)
                self.assertTrue(changed.any())
                self.assertFalse((changed & ~reach).any())


if __name__ == "__main__":
    unittest.main()

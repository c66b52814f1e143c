#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Python module kvo against kvo_pose --json on the same inputs, forward against Orocos KDL's
own Python bindings (PyKDL, Debian python3-pykdl) on a chain read from kvo_pose --urdf, the round
trip inverse(forward(q)), and the refusals. Run by CTest with /usr/bin/python3; the environment
gives KVO_POSE, the program, and PYTHONPATH, the folder holding the module."""
import json
import math
import os
import subprocess
import sys
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ET

import numpy as np
import PyKDL

import kvo

KVO_POSE = os.environ["KVO_POSE"]
DEG_TO_RAD = 0.017453292519943295  # the viewer's own factor, so both sides see the same radians
START = [0, 60, -120, 0, 60, 0]
JOG_KEYS = "x X y Y z Z l L t T r R".split()


def pose(*args):
    """kvo_pose's JSON object (or JSON Lines, as a list) for args."""
    out = subprocess.run([KVO_POSE, *args], check=True, capture_output=True, text=True).stdout
    lines = out.splitlines()
    return json.loads(lines[0]) if len(lines) == 1 else [json.loads(l) for l in lines]


def random_poses(count, seed):
    """Joint values in degrees, the six joints anywhere in -180..180, and the start pose."""
    rng = np.random.default_rng(seed)
    return [START] + [[float(a) for a in rng.uniform(-180, 180, 6)] for _ in range(count - 1)]


def tool_frame():
    T = np.eye(4)
    T[1, 3] = 0.371
    return T


class AgainstKvoPose(unittest.TestCase):
    """Each function and the program, on the same inputs."""

    def test_forward_is_the_pose_flange_and_jacobian(self):
        for axe in random_poses(20, 1):
            with self.subTest(axe=axe):
                F, J = kvo.forward([a * DEG_TO_RAD for a in axe])
                want = pose("--json", "--", *map(repr, axe))
                self.assertEqual(F.shape, (4, 4))
                self.assertEqual(J.shape, (6, 6))
                self.assertEqual(F[:3, :3].tolist(), want["flange"]["R"])
                self.assertEqual(F[:3, 3].tolist(), want["flange"]["p"])
                self.assertEqual(F[3].tolist(), [0, 0, 0, 1])
                self.assertEqual(J.tolist(), want["jacobian"])

    def test_explain_is_the_pose_record(self):
        for axe in random_poses(10, 2) + [START + [12.5], [0, 0, 0, 0, 0, 0]]:
            with self.subTest(axe=axe):
                self.assertEqual(kvo.explain(axe), pose("--json", "--", *map(repr, axe)))

    def test_replay_is_the_keys_record(self):
        for keys in ["x x y 2 - -", "", "3 + + y", "  v V\tLeft c x Escape x", "e E 7 + PageUp"]:
            with self.subTest(keys=keys):
                self.assertEqual(kvo.replay(keys), pose("--json", "--keys", keys))
        self.assertEqual(kvo.replay(["x", "x", "2", "+"]), pose("--json", "--keys", "x x 2 +"))

    def test_jog_is_the_viewers_jog(self):
        for axe in random_poses(8, 3) + [[0] * 6]:
            for dql in (10.0, 0.5, 3.25):
                want = pose("--json", "--jog", "--dql", repr(dql), "--", *map(repr, axe))["jog"]
                for row in want:
                    with self.subTest(axe=axe, dql=dql, key=row["key"]):
                        moved, oki = kvo.jog(axe, row["key"], dql=dql)
                        self.assertEqual(oki, row["oki"])
                        self.assertEqual((moved - axe).tolist(), row["d"])
        moved, oki = kvo.jog(START + [33], "y")
        self.assertEqual((len(moved), moved[6], oki), (7, 33, 1))

    def test_inverse_is_the_jogs_solver(self):
        # The jog's target: the tool frame moved by the key, taken back to the flange. The solver
        # from the pose reaches it with the change kvo_pose --jog reports before the dQl limit.
        T = tool_frame()
        step, turn = 0.025, 0.5 * DEG_TO_RAD
        c, s = math.cos(turn), math.sin(turn)
        turns = {"z": [[c, -s, 0], [s, c, 0], [0, 0, 1]], "x": [[1, 0, 0], [0, c, -s], [0, s, c]],
                 "y": [[c, 0, s], [0, 1, 0], [-s, 0, c]]}
        for axe in random_poses(6, 4):
            q0 = [a * DEG_TO_RAD for a in axe]
            P = kvo.forward(q0)[0] @ T
            for row in pose("--json", "--jog", "--", *map(repr, axe))["jog"]:
                key, sign = row["key"], 1 if row["key"].islower() else -1
                G = P.copy()
                if key in "xXyYzZ":
                    G["xyz".index(key.lower()), 3] += sign * step
                else:
                    R = np.array(turns[{"l": "z", "t": "x", "r": "y"}[key.lower()]])
                    G[:3, :3] = P[:3, :3] @ (R if sign > 0 else R.T)
                G = G @ np.linalg.inv(T)
                with self.subTest(axe=axe, key=key):
                    q, code = kvo.inverse(G, q0)
                    self.assertEqual(code, row["oki"])
                    if code >= 0:
                        full = (np.asarray(q) / DEG_TO_RAD - axe).tolist()
                        np.testing.assert_allclose(full, row["full"], rtol=0, atol=1e-9)


def kdl_chain():
    """PyKDL's chain of the arm from kvo_pose --urdf: each joint's origin, then its axis."""
    urdf = subprocess.run([KVO_POSE, "--urdf"], check=True, capture_output=True, text=True).stdout
    chain = PyKDL.Chain()
    for joint in ET.fromstring(urdf).findall("joint"):
        if joint.get("type") != "continuous":
            continue
        origin = joint.find("origin")
        xyz = [float(v) for v in origin.get("xyz", "0 0 0").split()]
        rpy = [float(v) for v in origin.get("rpy", "0 0 0").split()]
        axis = PyKDL.Vector(*[float(v) for v in joint.find("axis").get("xyz").split()])
        at = PyKDL.Frame(PyKDL.Rotation.RPY(*rpy), PyKDL.Vector(*xyz))
        # As KDL's own URDF parser builds it: the joint turns about its axis through its origin.
        turn = PyKDL.Joint(at.p, at.M * axis, PyKDL.Joint.RotAxis)
        chain.addSegment(PyKDL.Segment(turn, at))
    return chain


class AgainstKdl(unittest.TestCase):
    """forward on random poses against PyKDL's forward kinematics and Jacobian."""

    def test_forward_matches_kdl(self):
        chain = kdl_chain()
        self.assertEqual(chain.getNrOfJoints(), 6)
        fk, jac = PyKDL.ChainFkSolverPos_recursive(chain), PyKDL.ChainJntToJacSolver(chain)
        rng = np.random.default_rng(5)
        worst_frame = worst_jacobian = 0.0
        for _ in range(1000):
            q = rng.uniform(-math.pi, math.pi, 6)
            arr = PyKDL.JntArray(6)
            for i, v in enumerate(q):
                arr[i] = v
            frame, J_base = PyKDL.Frame(), PyKDL.Jacobian(6)
            fk.JntToCart(arr, frame)
            jac.JntToJac(arr, J_base)
            want_F = np.array([[frame[r, c] for c in range(4)] for r in range(3)] + [[0, 0, 0, 1]])
            # KDL's Jacobian is in base axes; ours in flange axes: R^T on both halves.
            R = want_F[:3, :3]
            Jb = np.array([[J_base[r, c] for c in range(6)] for r in range(6)])
            want_J = np.vstack([R.T @ Jb[:3], R.T @ Jb[3:]])
            F, J = kvo.forward(q)
            worst_frame = max(worst_frame, np.abs(F - want_F).max())
            worst_jacobian = max(worst_jacobian, np.abs(J - want_J).max())
        print(f"\nforward against PyKDL, 1000 random poses: worst frame difference "
              f"{worst_frame:.3g}, worst Jacobian difference {worst_jacobian:.3g}")
        self.assertLess(worst_frame, 1e-12)
        self.assertLess(worst_jacobian, 1e-12)


class RoundTrip(unittest.TestCase):
    def test_inverse_of_forward(self):
        rng = np.random.default_rng(6)
        solved = 0
        for _ in range(200):
            q = rng.uniform(-math.pi, math.pi, 6)
            F = kvo.forward(q)[0]
            # From the pose itself: converged at once, the joints untouched.
            same, code = kvo.inverse(F, q)
            self.assertEqual(code, 0)
            self.assertEqual(same.tolist(), q.tolist())
            # From a start 0.1 rad away: the solver lands on the frame, within its tolerances
            # (near the elbow's singular configuration perhaps on its other branch).
            if min(kvo.explain(np.degrees(q))["singular_values"]) < 0.05:
                continue  # too near a singular configuration to converge from everywhere
            q1, code = kvo.inverse(F, q + rng.uniform(-0.1, 0.1, 6))
            with self.subTest(q=q.tolist()):
                self.assertGreaterEqual(code, 1)
                G = kvo.forward(q1)[0]
                self.assertLess(np.linalg.norm(F[:3, :3].T @ (F[:3, 3] - G[:3, 3])), 5e-4)
                M = G[:3, :3].T @ F[:3, :3]
                axis = 0.5 * np.array([M[2, 1] - M[1, 2], M[0, 2] - M[2, 0], M[1, 0] - M[0, 1]])
                self.assertLess(np.linalg.norm(axis), 5e-4)
                solved += 1
        self.assertGreater(solved, 100)

    def test_solver_codes(self):
        q = np.array(START) * DEG_TO_RAD
        F = kvo.forward(q)[0]
        far = F.copy()
        far[:3, 3] = [0, 3, 1.5]  # out of reach
        self.assertEqual(kvo.inverse(far, q)[1], -2)
        self.assertEqual(kvo.inverse(far, q, max_iter=0)[1], -2)
        moved = F.copy()
        moved[0, 3] += 0.01
        q0 = np.zeros(6)  # the all-zero pose: a zero row in the Jacobian
        back, code = kvo.inverse(moved, q0)
        self.assertEqual((code, back.tolist()), (-3, q0.tolist()))
        # A looser dq_max per joint, as one number or six, changes nothing for a small step.
        step = F.copy()
        step[0, 3] += 0.025
        self.assertEqual(kvo.inverse(step, q, dq_max=0.2)[0].tolist(),
                         kvo.inverse(step, q, dq_max=[0.2] * 6)[0].tolist())

    def test_threads_give_the_serial_results(self):
        # The solver runs without the GIL: four threads at once get what one thread gets alone.
        rng = np.random.default_rng(7)
        cases = [(kvo.forward(q)[0], q + 0.2) for q in rng.uniform(-3, 3, (40, 6))]
        serial = [kvo.inverse(F, q0) for F, q0 in cases]
        results = [None] * 4

        def work(i):
            results[i] = [kvo.inverse(F, q0) for F, q0 in cases]

        threads = [threading.Thread(target=work, args=(i,)) for i in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        for r in results:
            self.assertEqual([(q.tolist(), c) for q, c in r], [(q.tolist(), c) for q, c in serial])


class Refusals(unittest.TestCase):
    """Bad input is a ValueError with a message that names the argument; the process goes on."""

    def test_bad_input(self):
        q, I = [0.0] * 6, np.eye(4)
        nan, inf = float("nan"), float("inf")
        scaled, mirrored, last = np.diag([2.0, 1, 1, 1]), np.diag([-1.0, 1, 1, 1]), np.eye(4)
        last[3, 0] = 0.5
        table = [
            (kvo.forward, ([1, 2],), {}, r"^q: expected the 6 joint values in radians, got 2 values$"),
            (kvo.forward, ([[0] * 6],), {}, r"^q: .* got an array of shape \(1, 6\)$"),
            (kvo.forward, ("abcdef",), {}, r"^q: .* got a string$"),
            (kvo.forward, (None,), {}, r"^q: .* got None$"),
            (kvo.forward, ([1, 2, "a", 4, 5, 6],), {}, r"^q: .* got \[1, 2, 'a', 4, 5, 6\]$"),
            (kvo.forward, ([0, 0, 0, 0, 0, nan],), {}, r"^q\[5\] is nan: every value must be a finite number$"),
            (kvo.forward, ([0, -inf, 0, 0, 0, 0],), {}, r"^q\[1\] is -inf"),
            (kvo.forward, (list(range(100000)),), {}, r"^q: .* got 100000 values$"),
            (kvo.inverse, (np.eye(3), q), {}, r"^target: expected a 4x4 frame, got an array of shape \(3, 3\)$"),
            (kvo.inverse, (last, q), {}, r"^target: the last row must be 0 0 0 1, got 0.5 0.0 0.0 1.0$"),
            (kvo.inverse, (scaled, q), {}, r"^target: the upper-left 3x3 block is not a rotation"),
            (kvo.inverse, (mirrored, q), {}, r"det R is -1.0\)$"),
            (kvo.inverse, (I * nan, q), {}, r"^target\[0\] is nan"),
            (kvo.inverse, (I, q[:5]), {}, r"^q0: .* got 5 values$"),
            (kvo.inverse, (I, q), {"max_iter": -1}, r"^max_iter: -1 is not a pass budget"),
            (kvo.inverse, (I, q), {"max_iter": 2**31}, r"^max_iter: 2147483648 is not a pass budget"),
            (kvo.inverse, (I, q), {"tol_ori": 0}, r"^tol_ori: 0.0 is not a positive finite number$"),
            (kvo.inverse, (I, q), {"tol_pos": inf}, r"^tol_pos: inf is not"),
            (kvo.inverse, (I, q), {"max_ori_step": -0.2}, r"^max_ori_step: -0.2 is not"),
            (kvo.inverse, (I, q), {"max_pos_step": nan}, r"^max_pos_step: nan is not"),
            (kvo.inverse, (I, q), {"dq_max": 0}, r"^dq_max\[0\]: 0.0 is not a positive finite number$"),
            (kvo.inverse, (I, q), {"dq_max": [0.2] * 5 + [-1]}, r"^dq_max\[5\]: -1.0 is not"),
            (kvo.inverse, (I, q), {"dq_max": [0.2, 0.2]}, r"^dq_max: expected a number or 6 numbers"),
            (kvo.jog, (START, "q"), {}, r"^key: 'q' is not a Cartesian key, one of x X y Y z Z l L t T r R$"),
            (kvo.jog, (START, "xx"), {}, r"^key: 'xx' is not a Cartesian key"),
            (kvo.jog, (START, "+"), {}, r"^key: '\+' is not a Cartesian key"),
            (kvo.jog, (START, 120), {}, r"^key: 120 is not a Cartesian key"),
            (kvo.jog, (START[:5], "x"), {}, r"^axe_deg: expected 6 joint values in degrees, .* got 5 values$"),
            (kvo.jog, (START + [40, 1], "x"), {}, r"^axe_deg: .* got 8 values$"),
            (kvo.jog, (START, "x"), {"dql": 0.25}, r"^dql: 0.25 is not a jog limit: .* at least 0.5"),
            (kvo.jog, (START, "x"), {"dql": nan}, r"^dql: nan is not a jog limit"),
            (kvo.explain, ([0] * 8,), {}, r"^axe_deg: .* got 8 values$"),
            (kvo.explain, ([0, 0, inf, 0, 0, 0],), {}, r"^axe_deg\[2\] is inf"),
            (kvo.replay, ("x foo",), {}, r"^keys: unknown key name 'foo' \(key 2\); the names are those of kvo_pose --help$"),
            (kvo.replay, ("x\0x",), {}, r"^keys: the sequence holds a NUL character$"),
            (kvo.replay, (["x", "x y"],), {}, r"^keys: unknown key name 'x y' \(key 2\)"),
            (kvo.replay, (["x", 3],), {}, r"^keys: every name must be a string, got 3$"),
            (kvo.replay, (3,), {}, r"^keys: expected a string of key names separated by blanks"),
        ]
        for function, args, kwargs, message in table:
            with self.subTest(function=function.__name__, args=args, kwargs=kwargs):
                with self.assertRaisesRegex(ValueError, message):
                    function(*args, **kwargs)
        # Still alive, and the module still answers.
        self.assertEqual(kvo.forward([0] * 6)[0][3].tolist(), [0, 0, 0, 1])


class Locale(unittest.TestCase):
    def test_a_decimal_comma_locale_changes_nothing(self):
        # A notebook may set a locale whose decimal point is a comma before importing kvo: the
        # robot rows and kvo_pose's records must still read and write a point. The locale is
        # compiled into a temporary folder (localedef, with the data of Debian's locales).
        session = ("import locale, sys; locale.setlocale(locale.LC_ALL, sys.argv[1]); "
                   "assert locale.localeconv()['decimal_point'] == ','; import kvo; "
                   "print(kvo.forward([0, 1, -2, 0, 1, 0])[0].tolist(), kvo.explain([1, 60.5, "
                   "-120, 0, 60, 0]), kvo.replay('x y z'), kvo.jog([0, 60, -120, 0, 60, 0], 'x'))")
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8", folder + "/de_DE.UTF-8"],
                           check=True, capture_output=True)
            env = dict(os.environ, LOCPATH=folder)
            comma = subprocess.run([sys.executable, "-c", session, "de_DE.UTF-8"], env=env,
                                   capture_output=True, text=True)
        self.assertEqual(comma.returncode, 0, comma.stderr)
        plain = subprocess.run([sys.executable, "-c", session.replace("== ','", "== '.'"), "C"],
                               check=True, capture_output=True, text=True)
        self.assertEqual(comma.stdout, plain.stdout)


class Documentation(unittest.TestCase):
    def test_every_function_has_a_docstring(self):
        import pydoc
        text = pydoc.render_doc(kvo, renderer=pydoc.plaintext)
        for name in ["forward", "inverse", "jog", "explain", "replay"]:
            doc = getattr(kvo, name).__doc__
            self.assertTrue(doc.startswith(name + "("), name)
            self.assertIn(doc.splitlines()[0], text)
        self.assertIn("/usr/bin/python3", kvo.__doc__)


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The Python module kvo against kvo_pose --json on the same inputs, forward (in batches) against
Orocos KDL's own Python bindings (PyKDL, Debian python3-pykdl) on a chain read from kvo_pose --urdf,
the round trip inverse(forward(q)), the refusals, the end of a process with a thread inside kvo,
the import without NumPy and the installed module. Run by CTest with /usr/bin/python3; the
environment gives KVO_POSE, the program, KVO_SOURCE_DIR, the source tree, KVO_BUILD_DIR, the build
tree, and PYTHONPATH, the folder holding the module."""
import json
import math
import os
import re
import runpy
import subprocess
import sys
import sysconfig
import tempfile
import threading
import unittest
import xml.etree.ElementTree as ET

import numpy as np
import PyKDL

import kvo

KVO_POSE = os.environ["KVO_POSE"]
SOURCE = os.environ["KVO_SOURCE_DIR"]
DEG_TO_RAD = 0.017453292519943295  # the viewer's own factor, so both sides see the same radians
START = [0, 60, -120, 0, 60, 0]
JOG_KEYS = "x X y Y z Z l L t T r R".split()


def pose(*args):
    """kvo_pose's JSON object (or JSON Lines, as a list) for args."""
    out = subprocess.run([KVO_POSE, *args], check=True, capture_output=True, text=True).stdout
    lines = out.splitlines()
    return json.loads(lines[0]) if len(lines) == 1 else [json.loads(l) for l in lines]


# The module's batch kernel and kvo_pose's kinForward differ by a few units in the last place.
AGREE = 4e-15


def assert_agrees(got, want):
    np.testing.assert_allclose(np.asarray(got, dtype=float), np.asarray(want, dtype=float),
                               rtol=0, atol=AGREE)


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
                assert_agrees(F[:3, :3], want["flange"]["R"])
                assert_agrees(F[:3, 3], want["flange"]["p"])
                self.assertEqual(F[3].tolist(), [0, 0, 0, 1])
                assert_agrees(J, want["jacobian"])

    def test_explain_is_the_pose_record(self):
        for axe in random_poses(10, 2) + [START + [12.5], [0, 0, 0, 0, 0, 0]]:
            with self.subTest(axe=axe):
                self.assertEqual(kvo.explain(axe),
                                 pose("--explain", "--json", "--", *map(repr, axe)))

    def test_replay_is_the_keys_record(self):
        for keys in ["x x y 2 - -", "", "3 + + y", "  v V\tLeft c x Escape x", "e E 7 + PageUp"]:
            with self.subTest(keys=keys):
                self.assertEqual(kvo.replay(keys), pose("--json", "--keys", keys))
        self.assertEqual(kvo.replay(["x", "x", "2", "+"]), pose("--json", "--keys", "x x 2 +"))

    def test_replay_takes_the_compact_form(self):
        # NAME*N is N presses: the record is the one of the names written out, but for the text.
        for compact, plain in [("x*3 2 +*4", "x x x 2 + + + +"), ("Left*2 Escape*2 y*5", "Left Left Escape Escape y y y y y")]:
            with self.subTest(keys=compact):
                got, want = kvo.replay(compact), kvo.replay(plain)
                self.assertEqual(got["keys"], compact)
                got["keys"] = want["keys"]
                self.assertEqual(got, want)
                self.assertEqual(kvo.replay(compact.split()), pose("--json", "--keys", compact))

    def test_replay_from_a_pose_is_the_keys_record_from_it(self):
        table = [
            ("x x y", [0, 50, -100, 0, 60, 0], None),
            ("x 7 + + y", [10.5, 60, -120, 5, 60, 0, 12.5], 3.25),
            ("y y y z", None, 0.5),
            ("x", np.array([1.0, 60, -1, 0, 60, 0]), 10),
        ]
        for keys, start, dql in table:
            args = ["--json"] + (["--dql", repr(float(dql))] if dql is not None else [])
            if start is not None:
                args += ["--from", *map(repr, [float(a) for a in start])]
            with self.subTest(keys=keys, start=start, dql=dql):
                self.assertEqual(kvo.replay(keys, start=start, dql=dql),
                                 pose(*args, "--keys", keys))

    def test_version_is_the_programs(self):
        out = subprocess.run([KVO_POSE, "--version"], check=True, capture_output=True,
                             text=True).stdout
        self.assertEqual(out.split("\n")[0], "kvo_pose " + kvo.__version__)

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
    """PyKDL's chain of the arm from kvo_pose --urdf, built as the benchmark script builds it."""
    urdf = subprocess.run([KVO_POSE, "--urdf"], check=True, capture_output=True, text=True).stdout
    bench = runpy.run_path(os.path.join(SOURCE, "scripts", "bench-python.py"), run_name="bench")
    return bench["kdl_chain"](urdf)


class AgainstKdl(unittest.TestCase):
    """forward on random poses against PyKDL's forward kinematics and Jacobian."""

    def test_forward_matches_kdl(self):
        # One batch of 1000 poses, each row against KDL; the single calls are the batch's rows bit
        # for bit (Batches).
        chain = kdl_chain()
        self.assertEqual(chain.getNrOfJoints(), 6)
        fk, jac = PyKDL.ChainFkSolverPos_recursive(chain), PyKDL.ChainJntToJacSolver(chain)
        Q = np.random.default_rng(5).uniform(-math.pi, math.pi, (1000, 6))
        Fs, Js = kvo.forward(Q)
        worst_frame = worst_jacobian = 0.0
        for q, F, J in zip(Q, Fs, Js):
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
            worst_frame = max(worst_frame, np.abs(F - want_F).max())
            worst_jacobian = max(worst_jacobian, np.abs(J - want_J).max())
        print(f"\nforward against PyKDL, 1000 random poses: worst frame difference "
              f"{worst_frame:.3g}, worst Jacobian difference {worst_jacobian:.3g}")
        self.assertLess(worst_frame, 1e-12)
        self.assertLess(worst_jacobian, 1e-12)


class Batches(unittest.TestCase):
    def test_a_batch_is_its_single_calls(self):
        # 200 poses: past the size from which a batch runs without the GIL.
        Q = np.random.default_rng(8).uniform(-4, 4, (200, 6))
        F, J = kvo.forward(Q)
        T = kvo.tool(Q)
        self.assertEqual((F.shape, J.shape, T.shape), ((200, 4, 4), (200, 6, 6), (200, 4, 4)))
        for i, q in enumerate(Q):
            f, j = kvo.forward(q)
            self.assertTrue(np.array_equal(F[i], f) and np.array_equal(J[i], j), i)
            self.assertTrue(np.array_equal(T[i], kvo.tool(q)), i)
        # The same numbers whatever holds them: lists, another dtype, another memory order.
        small = Q[:5]
        for same in (small.tolist(), [tuple(r) for r in small], np.asfortranarray(small),
                     small.astype(">f8"), np.repeat(small, 2, axis=0)[::2]):
            with self.subTest(given=type(same).__name__):
                self.assertTrue(np.array_equal(kvo.forward(same)[1], J[:5]))
        whole = np.array([[0, 60, -120, 0, 60, 0]] * 3)
        self.assertTrue(np.array_equal(kvo.forward(whole)[0], kvo.forward(whole.astype(float))[0]))
        self.assertEqual([a.shape for a in kvo.forward(np.empty((0, 6)))], [(0, 4, 4), (0, 6, 6)])


class Singular(unittest.TestCase):
    """kvo.singular: each row is explain's, bit for bit; the singular values are NumPy's SVD of the
    Jacobian and the lost motion its last left singular vector in base axes, to its sign."""

    def test_rows_are_explains(self):
        axes = np.array(random_poses(40, 29) + [START, [0, 60, -120, 0, 0, 0], [0, 0, 0, 0, 60, 0],
                                                [0, 10, -200, 0, 60, 0], [0] * 6])
        batch = kvo.singular(kvo.joints(axes).reshape(5, 9, 6))  # any leading shape
        shapes = {k: v.shape for k, v in batch.items()}
        self.assertEqual(shapes, {"sigma": (5, 9, 6), "condition": (5, 9),
                                  "manipulability": (5, 9), "distances": (5, 9, 3),
                                  "lost": (5, 9, 6)})
        rows = {k: v.reshape(45, -1) for k, v in batch.items()}
        for i, axe in enumerate(axes.tolist()):
            record = kvo.explain(axe)
            with self.subTest(axe=axe):
                self.assertEqual(rows["sigma"][i].tolist(), record["singular_values"])
                condition = record["condition"]
                self.assertEqual(rows["condition"][i][0], math.inf if condition is None else condition)
                self.assertEqual(rows["manipulability"][i][0], record["manipulability"])
                self.assertEqual(rows["distances"][i].tolist(),
                                 [s["distance"] for s in record["singularities"]])
                self.assertEqual(rows["lost"][i].tolist(), record["lost"])
        one = kvo.singular(kvo.joints(START))
        self.assertEqual({k: v.shape for k, v in one.items()},
                         {"sigma": (6,), "condition": (), "manipulability": (), "distances": (3,),
                          "lost": (6,)})
        threads = kvo.singular(kvo.joints(np.tile(axes, (500, 1))), workers=4)
        self.assertTrue(np.array_equal(threads["lost"][-45:], rows["lost"]))

    def test_against_numpys_svd(self):
        Q = np.random.default_rng(30).uniform(-4, 4, (2000, 6))
        got = kvo.singular(Q)
        J = kvo.forward(Q, jacobian="base")[1]
        U, S, _ = np.linalg.svd(J)
        scale = S[:, :1]
        self.assertLess(np.max(np.abs(got["sigma"] - S) / scale), 1e-14)
        lost, want = got["lost"], U[:, :, 5]
        apart = S[:, 4] - S[:, 5] > 1e-3  # the vector is only defined where sigma5 stands apart
        sign = np.sign(np.sum(lost * want, axis=1))[:, None]
        self.assertLess(np.max(np.abs(lost - sign * want)[apart]), 1e-12)
        self.assertGreater(apart.sum(), 1900)


class ToolFrame(unittest.TestCase):
    def test_the_tool_is_the_overlays(self):
        np.testing.assert_array_equal(kvo.TOOL_FRAME, tool_frame())
        with self.assertRaises(ValueError):
            kvo.TOOL_FRAME[1, 3] = 0  # read only: the module's frame stays the viewer's
        for axe in random_poses(10, 9):
            record = kvo.explain(axe)
            T = kvo.tool([a * DEG_TO_RAD for a in axe])
            with self.subTest(axe=axe):
                assert_agrees(T[:3, 3], [record["tool"][k] for k in "xyz"])
                xyz = dict(re.findall(r"([XYZ])=\s*([-+][0-9.]+)", record["overlay"][0]))
                self.assertEqual([f"{v:+.2f}" for v in T[:3, 3]], [xyz[k] for k in "XYZ"])
                F = kvo.forward([a * DEG_TO_RAD for a in axe])[0]
                np.testing.assert_allclose(T, F @ kvo.TOOL_FRAME, rtol=0, atol=1e-15)
        # After a key sequence, the replayed record's tool is the tool of its joint values.
        state = kvo.replay("x x y 2 - - l")
        T = kvo.tool([a * DEG_TO_RAD for a in state["axe"][:6]])
        assert_agrees(T[:3, 3], [state["tool"][k] for k in "xyz"])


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
    """Bad input is a ValueError, or a TypeError for what is not a number, with a message that
    names the argument; the process goes on."""

    def test_bad_input(self):
        q, I = [0.0] * 6, np.eye(4)
        nan, inf = float("nan"), float("inf")
        scaled, mirrored, last = np.diag([2.0, 1, 1, 1]), np.diag([-1.0, 1, 1, 1]), np.eye(4)
        last[3, 0] = 0.5
        table = [
            (kvo.forward, ([1, 2],), {}, r"^q: expected the 6 joint values in radians, got 2 values$"),
            (kvo.forward, ([[0] * 5],), {}, r"^q: .* N x 6 array of them, got an array of shape \(1, 5\)$"),
            (kvo.forward, (np.zeros((2, 6, 1)),), {}, r"^q: .* got an array of shape \(2, 6, 1\)$"),
            (kvo.tool, (np.zeros(7),), {}, r"^q: .* got 7 values$"),
            (kvo.forward, ([0, 0, 0, 0, 0, nan],), {}, r"^q\[5\] is nan: every value must be a finite number$"),
            (kvo.forward, ([0, -inf, 0, 0, 0, 0],), {}, r"^q\[1\] is -inf"),
            (kvo.forward, ([[0] * 6, [0] * 5 + [inf]],), {}, r"^q\[1, 5\] is inf"),
            (kvo.forward, ([0] * 5 + [10**400],), {}, r"^q\[5\] is inf"),
            (kvo.forward, (list(range(100000)),), {}, r"^q: .* got 100000 values$"),
            (kvo.forward, ([[0] * 6, [0] * 5],), {}, r"^q: .* got \[\[0, 0"),
            (kvo.inverse, (np.eye(3), q), {}, r"^target: expected a 4x4 frame, got an array of shape \(3, 3\)$"),
            (kvo.inverse, (last, q), {}, r"^target: the last row must be 0 0 0 1, got 0.5 0.0 0.0 1.0$"),
            (kvo.inverse, (scaled, q), {}, r"^target: the upper-left 3x3 block is not a rotation"),
            (kvo.inverse, (mirrored, q), {}, r"det R is -1.0\)$"),
            (kvo.inverse, (I * nan, q), {}, r"^target\[0\] is nan"),
            (kvo.inverse, (I, q[:5]), {}, r"^q0: .* got 5 values$"),
            (kvo.inverse, (I, q), {"max_iter": -1}, r"^max_iter: -1 is not a pass budget"),
            (kvo.inverse, (I, q), {"max_iter": 2**31}, r"^max_iter: 2147483648 is not a pass budget"),
            (kvo.inverse, (I, q), {"max_iter": 2**80}, r"^max_iter: 1208925819614629174706176 is not"),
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
            (kvo.replay, ("x y*0",), {}, r"^keys: 'y\*0' repeats its key a bad number of times \(key 2\): write NAME\*N with N from 1 to 100000$"),
            (kvo.replay, (["x", "y*100001"],), {}, r"^keys: 'y\*100001' repeats its key a bad number of times \(key 2\)"),
            (kvo.replay, (["x*2 y"],), {}, r"^keys: unknown key name 'x\*2 y' \(key 1\)"),
            (kvo.replay, ("q*2",), {}, r"^keys: unknown key name 'q\*2' \(key 1\)"),
            (kvo.replay, ("x",), {"start": START[:5]}, r"^start: expected 6 joint values in degrees, .* got 5 values$"),
            (kvo.replay, ("x",), {"start": START[:5] + [nan]}, r"^start\[5\] is nan"),
            (kvo.replay, ("x",), {"dql": 0.4}, r"^dql: 0.4 is not a jog limit"),
        ]
        for function, args, kwargs, message in table:
            with self.subTest(function=function.__name__, args=args, kwargs=kwargs):
                with self.assertRaisesRegex(ValueError, message):
                    function(*args, **kwargs)
        # Numbers only: a string, bytes, None or an object where a number is wanted is a TypeError
        # naming the argument, never a number NumPy would read out of it.
        types = [
            (kvo.forward, (["0"] * 6,), {}, r"^q: expected the 6 joint values in radians, .* got \['0', '0'"),
            (kvo.forward, ("abcdef",), {}, r"^q: .* got a string$"),
            (kvo.forward, (b"\0" * 48,), {}, r"^q: .* got a string$"),
            (kvo.forward, (None,), {}, r"^q: .* got None$"),
            (kvo.forward, ([1, 2, "a", 4, 5, 6],), {}, r"^q: .* got \[1, 2, 'a', 4, 5, 6\]$"),
            (kvo.forward, ([[0] * 6, [0] * 5 + ["0"]],), {}, r"^q: "),
            (kvo.forward, ([0] * 5 + [1j],), {}, r"^q: "),
            (kvo.forward, (np.array(["0"] * 6),), {}, r"^q: "),
            (kvo.forward, (np.array([object()] * 6),), {}, r"^q: "),
            (kvo.tool, ([0] * 5 + [None],), {}, r"^q: "),
            (kvo.inverse, (np.full((4, 4), "1"), q), {}, r"^target: "),
            (kvo.inverse, (I, ["0"] * 6), {}, r"^q0: "),
            (kvo.inverse, (I, q), {"max_iter": 1.5}, r"^max_iter: expected a whole number, got 1.5$"),
            (kvo.inverse, (I, q), {"max_iter": "10"}, r"^max_iter: "),
            (kvo.inverse, (I, q), {"tol_ori": "1e-3"}, r"^tol_ori: expected a number, got a string$"),
            (kvo.inverse, (I, q), {"dq_max": "0.2"}, r"^dq_max: "),
            (kvo.inverse, (I, q), {"dq_max": ["0.2"] * 6}, r"^dq_max: "),
            (kvo.jog, (["0"] * 6, "x"), {}, r"^axe_deg: "),
            (kvo.jog, (START, "x"), {"dql": "3"}, r"^dql: expected a number, got a string$"),
            (kvo.explain, ([b"0"] * 6,), {}, r"^axe_deg: "),
            (kvo.replay, ("x",), {"start": ["0"] * 6}, r"^start: "),
            (kvo.replay, ("x",), {"dql": [3]}, r"^dql: "),
            (kvo.replay, (["x", 3],), {}, r"^keys: every name must be a string, got 3$"),
            (kvo.replay, (3,), {}, r"^keys: expected a string of key names separated by blanks"),
            (kvo.forward, (), {}, r"missing required argument 'q'"),
            (kvo.inverse, (I,), {"q": q}, r"unexpected keyword argument 'q'"),
        ]
        for function, args, kwargs, message in types:
            with self.subTest(function=function.__name__, args=args, kwargs=kwargs):
                with self.assertRaisesRegex(TypeError, message):
                    function(*args, **kwargs)
        # Still alive, and the module still answers.
        self.assertEqual(kvo.forward([0] * 6)[0][3].tolist(), [0, 0, 0, 1])

    def test_an_item_whose_float_empties_its_list(self):
        # A list item whose __float__ empties the list, lets other objects take the memory of its
        # storage and refills it: each function that takes a list gives what the list held when
        # called, or a TypeError or ValueError. Run in a process of its own, so that a crash fails
        # the test.
        script = """if True:
            import kvo, numpy as np
            keep = []
            class Shifty:
                def __init__(self, value, home):
                    self.value, self.home = value, home
                def __float__(self):
                    self.home.clear()
                    for n in range(8, 200, 8):
                        keep.extend(bytes([0x41]) * n for _ in range(50))
                    self.home.extend([1.0] * 6)
                    return self.value
            def shifty(values):
                home = list(values)
                home[2] = Shifty(home[2], home)
                return home
            def plain(r):
                if isinstance(r, (tuple, list)):
                    return [plain(x) for x in r]
                return r.tolist() if isinstance(r, np.ndarray) else r
            q, axe = [0.1, 1.0, -2.0, 0.2, 1.0, 0.3], [0.0, 60.0, -120.0, 5.0, 60.0, 0.0]
            F = kvo.forward([0.1, 1.2, -2.0, 0.2, 1.0, 0.3])[0]
            calls = {
                "forward": (kvo.forward, q),
                "tool": (kvo.tool, q),
                "inverse q0": (lambda L: kvo.inverse(F, L), q),
                "inverse dq_max": (lambda L: kvo.inverse(F, q, dq_max=L), [0.01, 0.02, 0.03] * 2),
                "jog": (lambda L: kvo.jog(L, "y"), axe),
                "explain": (kvo.explain, axe),
                "replay start": (lambda L: kvo.replay("x y", start=L), axe),
            }
            for name, (call, values) in calls.items():
                want = plain(call(values))
                for _ in range(3):
                    try:
                        got = "the same" if plain(call(shifty(values))) == want else "another"
                    except (TypeError, ValueError) as e:
                        got = type(e).__name__
                    print(name, got, flush=True)
        """
        run = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True,
                             timeout=120)
        self.assertEqual(run.returncode, 0, run.stdout + run.stderr)
        for line in run.stdout.splitlines():
            with self.subTest(line=line):
                self.assertTrue(line.endswith((" the same", " TypeError", " ValueError")))
        self.assertEqual(len(run.stdout.splitlines()), 7 * 3)


class EndOfProcess(unittest.TestCase):
    def test_a_daemon_thread_inside_kvo_at_exit(self):
        # Python finalises while a daemon thread is inside a call that gave the GIL up (or about
        # to take it back): the process still ends with status 0 and its output. The main thread
        # goes on only once the daemon is at its first call (on a busy machine it may not have
        # run at all by then), then leaves it a moment to be inside.
        script = """if True:
            import threading, time, kvo, numpy as np
            far = kvo.forward([0] * 6)[0]
            far[:3, 3] = [0, 3, 1.5]  # out of reach: the solver runs its whole budget
            Q = np.zeros((20000, 6))
            calling = threading.Event()
            def bg():
                calling.set()
                while True: CALL
            threading.Thread(target=bg, daemon=True).start()
            if not calling.wait(30): raise SystemExit("the daemon thread did not start")
            time.sleep(0.2); print("result: 42")
        """
        calls = ["kvo.jog([0, 60, -120, 0, 60, 0], 'y')", "kvo.replay('x y 2 + + - z Escape x')",
                 "kvo.inverse(far, [0, 1, -2, 0, 1, 0], max_iter=10**8)", "kvo.forward(Q)"]
        runs = [(call, subprocess.Popen([sys.executable, "-c", script.replace("CALL", call)],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True))
                for call in calls for _ in range(3)]
        for call, run in runs:
            out, err = run.communicate(timeout=60)
            with self.subTest(call=call):
                self.assertEqual((run.returncode, out, err), (0, "result: 42\n", ""))


    def test_calls_from_the_teardown(self):
        # An atexit handler, and a __del__ that runs when the interpreter has begun finalising (an
        # object kept in builtins), call what runs without the GIL: each call returns its result
        # and the process ends with status 0 and its output.
        script = """if True:
            import atexit, builtins, kvo, numpy as np
            q = [0, 1, -2, 0, 1, 0]
            F, Q = kvo.forward(q)[0], np.zeros((200, 6))
            def calls(when):
                print(when, kvo.inverse(F, q)[1], kvo.replay("x y")["count"],
                      kvo.forward(Q)[0].shape, kvo._forward_core_seconds(Q) >= 0, flush=True)
            class Late:
                def __del__(self):
                    calls("teardown")
            HOOK
            print("main", flush=True)
        """
        hooks = {"atexit": "atexit.register(calls, 'atexit')", "teardown": "builtins.late = Late()"}
        runs = [(when, subprocess.Popen([sys.executable, "-c", script.replace("HOOK", hook)],
                                        stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True))
                for when, hook in hooks.items()]
        for when, run in runs:
            with self.subTest(when=when):
                try:
                    out, err = run.communicate(timeout=60)
                except subprocess.TimeoutExpired:
                    run.kill()
                    out, err = run.communicate()
                    self.fail(f"still running after 60 s; its output: {out!r} {err!r}")
                self.assertEqual((run.returncode, out, err),
                                 (0, f"main\n{when} 0 2 (200, 4, 4) True\n", ""))


class Import(unittest.TestCase):
    def test_without_numpy_the_error_says_where_to_get_it(self):
        session = """if True:
            import sys
            class NoNumpy:
                def find_spec(self, name, path=None, target=None):
                    if name.split(".")[0] == "numpy":
                        raise ModuleNotFoundError(f"No module named {name!r}", name=name)
            sys.meta_path.insert(0, NoNumpy())
            try:
                import kvo
            except ImportError as e:
                print(e)
        """
        out = subprocess.run([sys.executable, "-c", session], check=True, capture_output=True,
                             text=True).stdout
        self.assertIn(f"built for {sys.executable} (Python {sys.version.split()[0]})", out)
        self.assertIn("python3-numpy", out)
        self.assertIn("kvo needs NumPy", out)

    def test_importing_kvo_imports_numpy(self):
        out = subprocess.run([sys.executable, "-c", "import sys, kvo; print('numpy' in sys.modules)"],
                             check=True, capture_output=True, text=True).stdout
        self.assertEqual(out, "True\n")


class Install(unittest.TestCase):
    """cmake --install puts the module where Debian's python3 imports it from under the prefix
    given then: /usr (the package's), /usr/local (through DESTDIR: the folder only), ~/.local (a
    temporary HOME: imported with no PYTHONPATH). The folders expected are sysconfig's schemes."""

    def install(self, prefix, env):
        subprocess.run([os.environ["KVO_CMAKE"], "--install", os.environ["KVO_BUILD_DIR"],
                        "--prefix", prefix], check=True, env=env, stdout=subprocess.DEVNULL)

    def test_install_folders(self):
        module = os.path.basename(kvo.__file__)
        with tempfile.TemporaryDirectory() as home:
            env = dict(os.environ, HOME=home)
            env.pop("PYTHONPATH")
            user = os.path.join(home, ".local")
            self.install(user, env)
            out = subprocess.run([sys.executable, "-c", "import kvo; print(kvo.__file__)"],
                                 check=True, capture_output=True, text=True, env=env,
                                 cwd=home).stdout
            want = sysconfig.get_path("platlib", "posix_user", {"userbase": user})
            self.assertEqual(out, os.path.join(want, module) + "\n")
            self.assertTrue(os.path.isfile(os.path.join(want, "kvo.pyi")))  # the stub beside it
            for prefix, scheme in [("/usr", "deb_system"), ("/usr/local", "posix_local")]:
                with self.subTest(prefix=prefix):
                    destdir = os.path.join(home, "destdir" + prefix.replace("/", "-"))
                    self.install(prefix, dict(env, DESTDIR=destdir))
                    want = sysconfig.get_path("platlib", scheme)
                    self.assertTrue(os.path.isfile(destdir + os.path.join(want, module)), want)
                    self.assertIn(want, sys.path)
        # The package's folder, which the package test reads.
        self.assertEqual(os.environ["KVO_PYTHON_INSTALL_DIR"],
                         os.path.relpath(sysconfig.get_path("platlib", "deb_system"), "/usr"))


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
        for name in ["forward", "tool", "inverse", "jog", "explain", "replay"]:
            doc = getattr(kvo, name).__doc__
            self.assertTrue(doc.startswith(name + "("), name)
            self.assertIn(doc.splitlines()[0], text)
        self.assertIn("/usr/bin/python3", kvo.__doc__)


class Units(unittest.TestCase):
    """Radians unless the name ends in _deg: the degree names, their older aliases, and a record's
    7-value axe back into the functions in radians."""

    def test_degree_names_and_their_aliases_are_one_argument(self):
        start = [0, 50, -100, 0, 60, 0]
        table = [  # the call with the degree names, the call with the older ones
            (lambda: kvo.jog(START, "y", dql_deg=3.25), lambda: kvo.jog(START, "y", dql=3.25)),
            (lambda: kvo.jog(START, "y", 0.5), lambda: kvo.jog(START, "y", dql=0.5)),
            (lambda: kvo.replay("y y", start_deg=start, dql_deg=3),
             lambda: kvo.replay("y y", start=start, dql=3)),
            (lambda: kvo.replay("y", start), lambda: kvo.replay("y", start=start)),
            (lambda: kvo.replay("y x", start_deg=start, trace=True),
             lambda: kvo.replay("y x", start=start, trace=True)),
        ]
        for new, old in table:
            a, b = new(), old()
            if isinstance(a, tuple):
                a, b = [a[0].tolist(), a[1]], [b[0].tolist(), b[1]]
            self.assertEqual(a, b)
        self.assertEqual(kvo.replay("y y", start_deg=start, dql_deg=3),
                         pose("--json", "--dql", "3.0", "--from", *map(repr, map(float, start)),
                              "--keys", "y y"))
        both = [
            (kvo.jog, (START, "y"), {"dql_deg": 3, "dql": 3}, r"got both 'dql_deg' and 'dql'"),
            (kvo.replay, ("y",), {"start_deg": START, "start": START}, r"got both 'start_deg' and 'start'"),
            (kvo.replay, ("y",), {"dql_deg": 3, "dql": 3}, r"got both 'dql_deg' and 'dql'"),
            (kvo.replay, ("y", START), {"start": START}, r"got both 'start_deg' and 'start'"),
        ]
        for function, args, kwargs, message in both:
            with self.subTest(function=function.__name__, kwargs=kwargs):
                with self.assertRaisesRegex(TypeError, message):
                    function(*args, **kwargs)
        # The message names the name the caller used.
        for kwargs, name in [({"dql": 0.4}, "dql"), ({"dql_deg": 0.4}, "dql_deg")]:
            with self.assertRaisesRegex(ValueError, f"^{name}: 0.4 is not a jog limit"):
                kvo.jog(START, "x", **kwargs)
        with self.assertRaisesRegex(ValueError, r"^start_deg: expected 6 joint values in degrees"):
            kvo.replay("x", start_deg=START[:5])

    def test_a_records_axe_goes_back_through_joints(self):
        # joints(axe) is the viewer's conversion: forward of it is the record's flange and
        # Jacobian (to the kernel's last places), for 6 values, 7 (the gripper opening dropped)
        # and arrays of them.
        state = kvo.replay("x x y 2 - - l")
        record = kvo.explain(state["axe"])
        q = kvo.joints(state["axe"])
        self.assertEqual(q.shape, (6,))
        self.assertEqual(q.tolist(), kvo.joints(state["axe"][:6]).tolist())
        F, J = kvo.forward(q)
        assert_agrees(F[:3, 3], record["flange"]["p"])
        assert_agrees(J, record["jacobian"])
        T = kvo.tool(q)
        assert_agrees(T[:3, 3], [state["tool"][k] for k in "xyz"])
        self.assertEqual(kvo.inverse(F, q)[1], 0)
        axes = np.array([r["axe"] for r in kvo.replay("x y z", trace=True)]).reshape(3, 1, 7)
        self.assertEqual(kvo.joints(axes).shape, (3, 1, 6))
        self.assertTrue(np.array_equal(kvo.joints(axes)[:, 0], [kvo.joints(a[0]) for a in axes]))
        # Not through a silent slice: the 7 values themselves are refused, with the way out named.
        for function, message in [(kvo.forward, r"^q: .*kvo\.joints\(axe\).* got 7 values$"),
                                  (kvo.tool, r"^q: .*kvo\.joints\(axe\)"),
                                  (kvo.frames, r"^q: .*kvo\.joints\(axe\)"),
                                  (lambda a: kvo.inverse(F, a), r"^q0: .*kvo\.joints\(axe\)")]:
            with self.assertRaisesRegex(ValueError, message):
                function(state["axe"])
        for bad, message in [([0] * 5, r"^axe_deg: expected 6 joint values in degrees, or a record's 7"),
                             (np.zeros((2, 8)), r"got an array of shape \(2, 8\)$"),
                             ([0] * 6 + [float("nan")], r"^axe_deg\[6\] is nan")]:
            with self.assertRaisesRegex(ValueError, message):
                kvo.joints(bad)

    def test_help_says_the_rule_first(self):
        first = "\n".join(kvo.__doc__.splitlines()[:4])
        self.assertIn("radians, unless the name ends in _deg", first)
        self.assertIn("joints(axe)", kvo.__doc__)


class ToolTargets(unittest.TestCase):
    def test_a_tool_target_puts_the_tool_on_it(self):
        # Random reachable tool frames from starts 0.1 rad away: the result's tool frame is within
        # the tolerances of the target (position in the target's axes, orientation u sin theta),
        # for the defaults and for tighter ones; the flange target of the same frame (the old
        # meaning, still the default) leaves the tool 0.371 off.
        rng = np.random.default_rng(11)
        Q = rng.uniform(-math.pi, math.pi, (150, 6))
        targets = kvo.tool(Q)
        starts = Q + rng.uniform(-0.1, 0.1, Q.shape)
        for tol_ori, tol_pos in [(5e-4, 5e-4), (1e-6, 1e-7), (5e-3, 1e-4)]:
            q, codes = kvo.inverse(targets, starts, tol_ori=tol_ori, tol_pos=tol_pos, frame="tool")
            with self.subTest(tol_ori=tol_ori, tol_pos=tol_pos):
                self.assertGreater((codes >= 0).sum(), 100)
                reached = kvo.tool(q[codes >= 0])
                for G, T in zip(targets[codes >= 0], reached):
                    self.assertLess(np.linalg.norm(G[:3, :3].T @ (G[:3, 3] - T[:3, 3])), tol_pos)
                    M = T[:3, :3].T @ G[:3, :3]
                    axis = 0.5 * np.array([M[2, 1] - M[1, 2], M[0, 2] - M[2, 0], M[1, 0] - M[0, 1]])
                    self.assertLess(np.linalg.norm(axis), tol_ori)
                for i in np.flatnonzero(codes >= 0)[:10]:
                    single = kvo.inverse(targets[i], starts[i], tol_ori=tol_ori, tol_pos=tol_pos,
                                         frame="tool")
                    self.assertEqual((single[0].tolist(), single[1]), (q[i].tolist(), codes[i]))
        q, code = kvo.inverse(targets[0], starts[0])
        self.assertEqual(kvo.inverse(targets[0], starts[0], frame="flange")[0].tolist(), q.tolist())
        if code >= 0:
            self.assertAlmostEqual(np.linalg.norm(kvo.tool(q)[:3, 3] - targets[0][:3, 3]), 0.371,
                                   delta=1e-3)

    def test_the_jogs_tool_target(self):
        # The x jog's tool target from the start pose, asked for as a tool frame: the joints the
        # jog's solver turns, within the tolerances.
        q0 = np.radians(START)
        P = kvo.tool(q0)
        P[0, 3] += 0.025
        q, code = kvo.inverse(P, q0, frame="tool")
        self.assertGreaterEqual(code, 1)
        want = pose("--json", "--jog", "--", *map(repr, START))["jog"][0]
        self.assertEqual(want["key"], "x")
        np.testing.assert_allclose(np.degrees(q - q0), want["full"], atol=0.05)
        self.assertLess(np.linalg.norm(kvo.tool(q)[:3, 3] - P[:3, 3]), 5e-4)

    def test_refusals(self):
        I = np.eye(4)
        I[3, 0] = 0.5
        with self.assertRaisesRegex(ValueError, r"^frame: 'wrist' is not one of 'flange', 'tool'$"):
            kvo.inverse(np.eye(4), [0] * 6, frame="wrist")
        with self.assertRaisesRegex(ValueError, r"^target: the last row must be 0 0 0 1"):
            kvo.inverse(I, [0] * 6, frame="tool")
        with self.assertRaisesRegex(TypeError, r"takes at most 8 arguments"):
            kvo.inverse(np.eye(4), [0] * 6, 1000, 5e-4, 5e-4, 0.2, 0.2, 0.2, "tool")


class Signatures(unittest.TestCase):
    """inspect.signature of every public function, with the real defaults and keyword names; the
    stub beside the module says the same; __all__; completion through Jedi (python3-jedi)."""

    WANT = {
        "forward": "(q, jacobian='flange', *, positions=False, dtype=None, out=None, workers=None)",
        "tool": "(q, *, dtype=None, out=None, workers=None)",
        "frames": "(q, *, dtype=None, out=None, workers=None)",
        "manipulability": "(q, kind='yoshikawa', rows='all', *, dtype=None, out=None, workers=None)",
        "reachable": "(targets, starts, max_iter=1000, *, frame='flange', workers=None)",
        "joints": "(axe_deg)",
        "singular": "(q, *, workers=None)",
        "workspace": "(q, lo, cell, shape, rows='all', *, dtype=None, workers=None)",
        "inverse": "(target, q0, max_iter=1000, tol_ori=0.0005, tol_pos=0.0005, max_ori_step=0.2, "
                   "max_pos_step=0.2, dq_max=0.2, *, frame='flange', workers=None, "
                   "method='newton')",
        "inverse_all": "(target, *, frame='flange', workers=None)",
        "jog": "(axe_deg, key, dql_deg=10.0, *, dql=None)",
        "explain": "(axe_deg)",
        "replay": "(keys=None, start_deg=None, dql_deg=None, trace=False, *, link=None, "
                  "start=None, dql=None)",
        "picture": "(keys=None, start_deg=None, dql_deg=None, window='main', size=None, *, "
                   "ghosts=None, trace=False, link=None, start=None, dql=None, q=None, "
                   "camera_deg=None, light_deg=None, view=None, fit=False, scale=1, overlay='all', "
                   "background=None, ellipsoid=None, singular=False, axes=False, solutions=None)",
        "movie": "(path, *, keys=None, delay_ms=100, start_deg=None, dql_deg=None, "
                 "size=None, format=None, ghosts=None, trace=False, start=None, dql=None, q=None, "
                 "poses_deg=None, camera_deg=None, light_deg=None, view=None, fit=False, scale=1, "
                 "overlay='all', background=None, ellipsoid=None, singular=False, axes=False)",
        "view": "(keys=None, start_deg=None, dql_deg=None, *, q=None, width=None, height=None)",
    }

    def test_signatures(self):
        import inspect
        self.assertEqual(sorted(kvo.__all__),
                         sorted(list(self.WANT) + ["Picture", "Movie", "View", "TOOL_FRAME"]))
        for name, want in self.WANT.items():
            with self.subTest(name=name):
                self.assertEqual(str(inspect.signature(getattr(kvo, name))), want)
        # The defaults are the real ones: spelt out, they give what leaving them out gives.
        F, q = kvo.forward(np.radians(START))[0], np.radians(START) + 0.05
        defaults = {p.name: p.default for p in inspect.signature(kvo.inverse).parameters.values()
                    if p.default is not inspect.Parameter.empty}
        self.assertEqual(kvo.inverse(F, q, **defaults)[0].tolist(), kvo.inverse(F, q)[0].tolist())
        jog = {k: v for k, v in inspect.signature(kvo.jog).parameters.items()}
        self.assertEqual(kvo.jog(START, "y", dql_deg=jog["dql_deg"].default)[0].tolist(),
                         kvo.jog(START, "y")[0].tolist())

    def test_the_stub_says_what_the_module_has(self):
        import ast
        stub = os.path.join(os.path.dirname(kvo.__file__), "kvo.pyi")
        with open(stub, encoding="utf-8") as f:
            tree = ast.parse(f.read())
        with open(os.path.join(SOURCE, "python", "kvo.pyi"), encoding="utf-8") as f:
            self.assertEqual(ast.dump(tree), ast.dump(ast.parse(f.read())))
        seen = {}
        for node in tree.body:
            if isinstance(node, ast.FunctionDef):
                a = node.args
                seen.setdefault(node.name, ([p.arg for p in a.args], [p.arg for p in a.kwonlyargs]))
        import inspect
        for name in self.WANT:
            params = inspect.signature(getattr(kvo, name)).parameters.values()
            want = ([p.name for p in params if p.kind == p.POSITIONAL_OR_KEYWORD],
                    [p.name for p in params if p.kind == p.KEYWORD_ONLY])
            with self.subTest(name=name):
                self.assertEqual(seen[name], want)
        self.assertNotIn("_forward_core_seconds", seen)

    def test_jedi_completes_names_and_keywords(self):
        import jedi
        folder = os.path.dirname(kvo.__file__)
        with tempfile.TemporaryDirectory() as home:
            os.environ["XDG_CACHE_HOME"] = home  # Jedi's cache, out of the user's home
            project = jedi.Project(home, added_sys_path=[folder])

            def complete(line):
                script = jedi.Script("import kvo\n" + line, path=os.path.join(home, "x.py"),
                                     project=project)
                return [c.name for c in script.complete(2, len(line))]

            names = complete("kvo.")
            for name in self.WANT:
                self.assertIn(name, names)
            self.assertNotIn("_forward_core_seconds", names)
            self.assertNotIn("np", names)
            table = [("kvo.inverse(F, q, fr", "frame="), ("kvo.forward(Q, jac", "jacobian="),
                     ("kvo.replay('x', start_", "start_deg="), ("kvo.forward(Q, wor", "workers="),
                     ("kvo.jog(a, 'x', dql", "dql_deg=")]
            for line, want in table:
                with self.subTest(line=line):
                    self.assertIn(want, complete(line))


class Trace(unittest.TestCase):
    def test_replay_with_trace_is_kvo_pose_trace_json(self):
        table = [
            ("3 + + y", {}, []),
            ("x x y 2 - - Escape x", {}, []),
            ("y y 3 +", {"start_deg": [0, 50, -100, 0, 60, 0, 12.5], "dql_deg": 3.25},
             ["--dql", "3.25", "--from", "0.0", "50.0", "-100.0", "0.0", "60.0", "0.0", "12.5"]),
            ("", {}, []),
        ]
        for keys, kwargs, args in table:
            with self.subTest(keys=keys, kwargs=kwargs):
                got = kvo.replay(keys, trace=True, **kwargs)
                want = pose("--json", "--trace", *args, "--keys", keys)
                want = want if isinstance(want, list) else [want]
                if not keys:
                    want = []
                self.assertEqual(got, want)
        self.assertEqual(len(kvo.replay(["3"] + ["+"] * 240 + ["y"], trace=True)), 242)


class Pickling(unittest.TestCase):
    def test_functions_and_results_pickle(self):
        import pickle
        for name in kvo.__all__[:-1]:
            f = getattr(kvo, name)
            self.assertIs(pickle.loads(pickle.dumps(f)), f)
        Q = np.random.default_rng(3).uniform(-3, 3, (4, 6))
        for result in [kvo.forward(Q), kvo.inverse(kvo.forward(Q, jacobian=False), Q),
                       kvo.explain(START), kvo.replay("x y", trace=True)]:
            back = pickle.loads(pickle.dumps(result))
            self.assertEqual(repr(back), repr(result))


if __name__ == "__main__":
    unittest.main(verbosity=2)

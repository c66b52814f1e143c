#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Sweeps with the module kvo: forward without the Jacobian, in base axes (against PyKDL, Debian
python3-pykdl), into the caller's arrays, for poses of any leading shape; frames along the arm
(against PyKDL's segment frames); batched inverse, each row the single call's, over threads; and
KeyboardInterrupt in long batches and solves. Run by CTest with /usr/bin/python3; the environment
gives KVO_SOURCE_DIR, the source tree, and PYTHONPATH, the folder holding the module."""
import math
import os
import runpy
import signal
import subprocess
import sys
import textwrap
import threading
import unittest

import numpy as np
import PyKDL

import kvo

SOURCE = os.environ["KVO_SOURCE_DIR"]


def kdl_chain():
    urdf = subprocess.run([os.environ["KVO_POSE"], "--urdf"], check=True, capture_output=True,
                          text=True).stdout
    bench = runpy.run_path(os.path.join(SOURCE, "scripts", "bench-python.py"), run_name="bench")
    return bench["kdl_chain"](urdf)


def kdl_frame(frame):
    return np.array([[frame[r, c] for c in range(4)] for r in range(3)] + [[0, 0, 0, 1]])


def joint_array(q):
    a = PyKDL.JntArray(6)
    for i, v in enumerate(q):
        a[i] = v
    return a


def poses(shape, seed):
    return np.random.default_rng(seed).uniform(-math.pi, math.pi, shape + (6,))


class Forward(unittest.TestCase):
    def test_base_jacobian_and_frames_match_kdl(self):
        # KDL's Jacobian is in base axes for the flange's origin, as jacobian="base"; its segment
        # frames are frames(q)'s joint frames.
        chain = kdl_chain()
        fk, jac = PyKDL.ChainFkSolverPos_recursive(chain), PyKDL.ChainJntToJacSolver(chain)
        Q = poses((300,), 21)
        F, J = kvo.forward(Q, jacobian="base")
        along = kvo.frames(Q)
        worst_jacobian = worst_frame = 0.0
        for q, Jq, Fs in zip(Q, J, along):
            a, J_base = joint_array(q), PyKDL.Jacobian(6)
            jac.JntToJac(a, J_base)
            want = np.array([[J_base[r, c] for c in range(6)] for r in range(6)])
            worst_jacobian = max(worst_jacobian, np.abs(Jq - want).max())
            for k in range(6):
                frame = PyKDL.Frame()
                fk.JntToCart(a, frame, k + 1)
                worst_frame = max(worst_frame, np.abs(Fs[k] - kdl_frame(frame)).max())
        self.assertLess(worst_jacobian, 1e-12)
        self.assertLess(worst_frame, 1e-12)

    def test_every_form_is_the_single_calls(self):
        # For each leading shape, every pose of every form is bit for bit the single call of its
        # row: frames only, the flange and the base Jacobian, tool, frames (whose flange is
        # forward's and whose joint 6 is the flange).
        R = lambda F: F[..., :3, :3]
        for shape in [(), (1,), (7,), (2, 3), (2, 1, 4), (0,), (3, 0)]:
            Q = poses(shape, 22)
            F, J = kvo.forward(Q)
            Fb, Jb = kvo.forward(Q, jacobian="base")
            frames_only = kvo.forward(Q, jacobian=False)
            T, along = kvo.tool(Q), kvo.frames(Q)
            with self.subTest(shape=shape):
                self.assertEqual((F.shape, J.shape, along.shape), (shape + (4, 4), shape + (6, 6),
                                                                   shape + (8, 4, 4)))
                self.assertTrue(np.array_equal(frames_only, F) and np.array_equal(Fb, F))
                self.assertTrue(np.array_equal(along[..., 6, :, :], F))
                self.assertTrue(np.array_equal(along[..., 5, :, :], F))
                self.assertTrue(np.array_equal(along[..., 7, :, :], T))
                turned = np.concatenate([R(F) @ J[..., :3, :], R(F) @ J[..., 3:, :]], axis=-2)
                np.testing.assert_allclose(Jb, turned, rtol=0, atol=1e-15)
                for index in np.ndindex(shape):
                    f, j = kvo.forward(Q[index])
                    self.assertTrue(np.array_equal(F[index], f) and np.array_equal(J[index], j))
                    self.assertTrue(np.array_equal(kvo.frames(Q[index]), along[index]))

    def test_out_is_written_and_returned(self):
        Q = poses((40000,), 23)  # over threads
        want_F, want_J = kvo.forward(Q)
        for jacobian, workers in [(True, None), ("base", 3), (False, 1)]:
            F, J = np.full((40000, 4, 4), np.nan), np.full((40000, 6, 6), np.nan)
            out = F if jacobian is False else (F, J)
            with self.subTest(jacobian=jacobian, workers=workers):
                got = kvo.forward(Q, jacobian=jacobian, out=out, workers=workers)
                if jacobian is False:
                    self.assertIs(got, F)
                else:
                    self.assertIs(got[0], F)
                    self.assertIs(got[1], J)
                self.assertTrue(np.array_equal(F, want_F))
                if jacobian is True:
                    self.assertTrue(np.array_equal(J, want_J))
        T = np.empty((2, 20000, 4, 4))
        self.assertIs(kvo.tool(Q.reshape(2, 20000, 6), out=T), T)
        self.assertTrue(np.array_equal(T.reshape(-1, 4, 4), kvo.tool(Q)))
        A = np.empty((40000, 8, 4, 4))
        self.assertIs(kvo.frames(Q, out=A), A)
        self.assertTrue(np.array_equal(A[:, 6], want_F))

    def test_reduced_outputs(self):
        # positions=True gives F's last column alone; dtype=float32 every result rounded once from
        # the double one, into new arrays or out= over threads; nothing else is formed or written.
        Q = poses((40000,), 24)
        F, J = kvo.forward(Q)
        P, PJ = kvo.forward(Q, positions=True)
        self.assertTrue(np.array_equal(P, F[:, :3, 3]) and np.array_equal(PJ, J))
        self.assertTrue(np.array_equal(kvo.forward(Q[7], False, positions=True), F[7, :3, 3]))
        single = np.float32
        cases = [
            (lambda **k: kvo.forward(Q, **k), (F.astype(single), J.astype(single))),
            (lambda **k: kvo.forward(Q, False, positions=True, **k), P.astype(single)),
            (lambda **k: kvo.tool(Q, **k), kvo.tool(Q).astype(single)),
            (lambda **k: kvo.frames(Q[:5000], **k), kvo.frames(Q[:5000]).astype(single)),
        ]
        for number, (call, want) in enumerate(cases):
            with self.subTest(case=number):
                for dtype in [np.float32, "float32", np.dtype("<f4")]:
                    got = call(dtype=dtype)
                    for g, w in zip(got if isinstance(got, tuple) else [got],
                                    want if isinstance(want, tuple) else [want]):
                        self.assertEqual(g.dtype, np.float32)
                        self.assertTrue(np.array_equal(g, w))
                out = tuple(np.full(w.shape, np.nan, single) for w in want) \
                    if isinstance(want, tuple) else np.full(want.shape, np.nan, single)
                got = call(dtype=np.float32, out=out, workers=3)
                for g, o in zip(got if isinstance(got, tuple) else [got],
                                out if isinstance(out, tuple) else [out]):
                    self.assertIs(g, o)
                for o, w in zip(out if isinstance(out, tuple) else [out],
                                want if isinstance(want, tuple) else [want]):
                    self.assertTrue(np.array_equal(o, w))
        for call, error, message in [
            (lambda: kvo.forward(Q, dtype=np.int32), ValueError, r"^dtype: .* is not one of numpy\.float64, numpy\.float32$"),
            (lambda: kvo.forward(Q, dtype="metres"), ValueError, r"^dtype: 'metres' is not a dtype"),
            (lambda: kvo.forward(Q, positions="yes"), ValueError, r"^positions: 'yes' is not True or False$"),
            (lambda: kvo.forward(Q, False, dtype=np.float32, out=np.empty((40000, 4, 4))), ValueError,
             r"float32 array of shape \(40000, 4, 4\), got one that is not native float32$"),
            (lambda: kvo.forward(Q, False, positions=True, out=np.empty((40000, 4, 4))), ValueError,
             r"of shape \(40000, 3\), got an array of shape \(40000, 4, 4\)$"),
        ]:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, message):
                    call()

    def test_workspace(self):
        # The map against NumPy's from the per-pose results, bit for bit, over threads or not, in
        # both precisions; a grid smaller than the reach leaves poses out, a cell none reached
        # is NaN; the maps of two halves combine into the whole's.
        Q = poses((50000,), 26)
        P = kvo.tool(Q)[:, :3, 3]
        for lo, cell, shape in [((-3, -3, -1.5), 0.25, (24, 24, 24)), ([0.0, -1, 0.5], 0.3, (4, 7, 3))]:
            ijk = np.floor((P - np.asarray(lo, float)) / cell).astype(np.int64)
            inside = ((ijk >= 0) & (ijk < shape)).all(1)
            for rows, dtype, workers in [("all", None, 1), ("linear", None, 3),
                                         ("all", np.float32, None), ("linear", np.float32, 1)]:
                with self.subTest(shape=shape, rows=rows, dtype=dtype, workers=workers):
                    m = kvo.manipulability(Q, rows=rows, dtype=dtype)
                    want = np.full(shape, np.nan, m.dtype)
                    np.fmax.at(want, tuple(ijk[inside].T), m[inside])
                    got = kvo.workspace(Q, lo, cell, shape, rows, dtype=dtype, workers=workers)
                    self.assertEqual((got.shape, got.dtype), (shape, m.dtype))
                    self.assertTrue(np.array_equal(got, want, equal_nan=True))
                    # The large grid has cells out of reach; the small one leaves poses out.
                    self.assertTrue(0 < np.isnan(got).sum() < got.size if shape[0] > 4
                                    else 0 < inside.sum() < len(Q))
        whole = kvo.workspace(Q, (-3, -3, -1.5), 0.5, (12, 12, 12))
        halves = np.fmax(kvo.workspace(Q[:20000], (-3, -3, -1.5), 0.5, (12, 12, 12)),
                         kvo.workspace(Q[20000:], (-3, -3, -1.5), 0.5, [12, 12, 12]))
        self.assertTrue(np.array_equal(whole, halves, equal_nan=True))
        self.assertTrue(np.isnan(kvo.workspace(np.zeros((0, 6)), (0, 0, 0), 1, (2, 2, 2))).all())
        bad_q = Q.copy()
        bad_q[31000, 3] = np.nan
        for call, error, message in [
                (lambda: kvo.workspace(Q, (0, 0), 0.1, (2, 2, 2)), ValueError, r"^lo: expected"),
                (lambda: kvo.workspace(Q, (0, 0, 0), 0, (2, 2, 2)), ValueError, r"^cell: 0(\.0)? is not a positive finite number$"),
                (lambda: kvo.workspace(Q, (0, 0, 0), 0.1, (2, 2)), ValueError, r"^shape: expected three whole numbers of cells, got \(2, 2\)$"),
                (lambda: kvo.workspace(Q, (0, 0, 0), 0.1, (2, 0, 2)), ValueError, r"^shape: 0 is not a count of cells from 1 to 1048576$"),
                (lambda: kvo.workspace(Q, (0, 0, 0), 0.1, (2**20, 2**20, 2)), ValueError, r"is more than 2\^31 cells$"),
                (lambda: kvo.workspace(Q, (0, 0, 0), 0.1, (2, 2.0, 2)), TypeError, r"^shape: expected three whole numbers"),
                (lambda: kvo.workspace(Q, (0, 0, 0), 0.1, (2, 2, 2), "angular"), ValueError, r"^rows: 'angular' is not one of 'all', 'linear'$"),
                (lambda: kvo.workspace(bad_q, (0, 0, 0), 0.1, (2, 2, 2)), ValueError, r"^q\[31000, 3\] is nan: every value must be a finite number$")]:
            with self.subTest(message=message):
                with self.assertRaisesRegex(error, message):
                    call()

    def test_manipulability(self):
        # |det J| and the linear rows' product of singular values, against NumPy; one number a
        # pose, the single call's bit for bit, float32 rounded from it, exactly 0 stretched out.
        Q = np.concatenate([poses((30000,), 25), np.zeros((1, 6))])
        J = kvo.forward(Q)[1]
        m, linear = kvo.manipulability(Q), kvo.manipulability(Q, rows="linear")
        np.testing.assert_allclose(m, np.abs(np.linalg.det(J)), rtol=1e-12, atol=4e-15)
        np.testing.assert_allclose(linear, np.prod(np.linalg.svd(J[:, :3], compute_uv=False), -1),
                                   rtol=1e-12, atol=4e-15)
        self.assertEqual((m[-1], linear[-1]), (0.0, 0.0))
        self.assertEqual(kvo.manipulability(Q[5]).shape, ())
        self.assertEqual(kvo.manipulability(Q[5]), m[5])
        self.assertEqual(kvo.manipulability(Q.reshape(30001, 1, 6)).shape, (30001, 1))
        out = np.empty(30001, np.float32)
        self.assertIs(kvo.manipulability(Q, "yoshikawa", "linear", dtype=np.float32, out=out,
                                         workers=2), out)
        self.assertTrue(np.array_equal(out, linear.astype(np.float32)))
        start = kvo.explain([0, 60, -120, 0, 60, 0])["manipulability"]
        self.assertAlmostEqual(float(kvo.manipulability(np.radians([0, 60, -120, 0, 60, 0]))),
                               start, delta=1e-15)
        # condition and sigma_min: singular's own for every row; of the linear rows, NumPy's SVD.
        S = kvo.singular(Q[:5000])
        self.assertTrue(np.array_equal(kvo.manipulability(Q[:5000], "condition"), S["condition"]))
        self.assertTrue(np.array_equal(kvo.manipulability(Q[:5000], "sigma_min"), S["sigma"][:, 5]))
        s = np.linalg.svd(J[:5000, :3], compute_uv=False)
        np.testing.assert_allclose(kvo.manipulability(Q[:5000], "sigma_min", "linear"), s[:, 2],
                                   rtol=1e-9, atol=1e-15)
        np.testing.assert_allclose(kvo.manipulability(Q[:4999], "condition", "linear"),
                                   s[:4999, 0] / s[:4999, 2], rtol=1e-9)
        self.assertEqual(float(kvo.manipulability(np.zeros(6), "condition")), np.inf)
        self.assertEqual(kvo.manipulability(Q[:40000], "sigma_min", dtype=np.float32).dtype, np.float32)
        for call, message in [(lambda: kvo.manipulability(Q, "volume"),
                               r"^kind: 'volume' is not one of 'yoshikawa', 'condition', 'sigma_min'$"),
                              (lambda: kvo.manipulability(Q, rows="angular"),
                               r"^rows: 'angular' is not one of 'all', 'linear'$")]:
            with self.subTest(message=message):
                with self.assertRaisesRegex(ValueError, message):
                    call()

    def test_refusals(self):
        Q = np.zeros((5, 6))
        F, J = np.empty((5, 4, 4)), np.empty((5, 6, 6))
        read_only = np.empty((5, 4, 4))
        read_only.flags.writeable = False
        shared = np.zeros(5 * 16)
        both = np.zeros(5 * 16 + 5 * 36)
        shared_J = both[40:40 + 180].reshape(5, 6, 6)  # overlaps the F below
        values = [
            (lambda: kvo.forward(Q, jacobian="tool"), r"^jacobian: 'tool' is not one of False, 'flange', 'base'$"),
            (lambda: kvo.forward(Q, jacobian=0), r"^jacobian: 0 is not one of"),
            (lambda: kvo.forward(Q, out=(F, np.empty((5, 6, 5)))), r"^out: expected a writable C-ordered float64 array of shape \(5, 6, 6\), got an array of shape \(5, 6, 5\)$"),
            (lambda: kvo.forward(Q, jacobian=False, out=np.empty((5, 4, 4), np.float32)), r"^out: .* got one that is not native float64$"),
            (lambda: kvo.forward(Q, jacobian=False, out=np.empty((5, 4, 4)).transpose(0, 2, 1)), r"^out: .* got one that is not C-ordered$"),
            (lambda: kvo.forward(Q, jacobian=False, out=read_only), r"^out: .* got one that is read only$"),
            (lambda: kvo.forward(Q, out=(F, F.reshape(5, 16)[:, :0])), r"^out: .* shape \(5, 6, 6\)"),
            (lambda: kvo.forward(shared[:30].reshape(5, 6), jacobian=False, out=shared.reshape(5, 4, 4)), r"^out: shares memory with the input$"),
            (lambda: kvo.forward(Q, out=(F, F)), r"^out: .* shape \(5, 6, 6\), got an array of shape \(5, 4, 4\)$"),
            (lambda: kvo.forward(Q, out=(both[:80].reshape(5, 4, 4), shared_J)), r"^out: F and J share memory$"),
            (lambda: kvo.tool(Q, out=np.empty((4, 4))), r"^out: .* shape \(5, 4, 4\), got an array of shape \(4, 4\)$"),
            (lambda: kvo.frames(Q, out=np.empty((5, 7, 4, 4))), r"^out: .* shape \(5, 8, 4, 4\)"),
            (lambda: kvo.forward(Q, workers=0), r"^workers: 0 is not a thread count from 1 to 1024$"),
            (lambda: kvo.inverse(np.eye(4), [0] * 6, workers=-2), r"^workers: -2 is not a thread count"),
            (lambda: kvo.forward(np.zeros((2, 6, 1))), r"^q: .* got an array of shape \(2, 6, 1\)$"),
            (lambda: kvo.frames(np.full((2, 2, 6), np.inf)), r"^q\[0, 0, 0\] is inf"),
        ]
        for call, message in values:
            with self.subTest(message=message):
                with self.assertRaisesRegex(ValueError, message):
                    call()
        # A batch over threads reads each block's values as it computes it: the value named is
        # still the first of the whole batch, whichever thread finds one first.
        many = np.zeros((120_000, 6))
        many[100_000, 4], many[70_001, 2], many[70_001, 5] = np.nan, -np.inf, np.nan
        for call in (kvo.forward, kvo.tool, kvo.frames, kvo.manipulability):
            for workers in (1, 4, None):
                with self.subTest(call=call.__name__, workers=workers):
                    with self.assertRaisesRegex(ValueError, r"^q\[70001, 2\] is -inf: every value must be a finite number$"):
                        call(many, workers=workers)
        types = [
            (lambda: kvo.forward(Q, out=F), r"^out: expected a pair of arrays \(F, J\) with a Jacobian"),
            (lambda: kvo.forward(Q, jacobian=False, out=[[0] * 4] * 4), r"^out: expected a writable"),
            (lambda: kvo.forward(Q, workers=1.5), r"^workers: expected a whole number or None, got 1.5$"),
            (lambda: kvo.tool(Q, workers=True), r"^workers: expected a whole number or None"),
            (lambda: kvo.forward(Q, "base", None), r"takes at most 2 arguments"),
            (lambda: kvo.tool(Q, None), r"takes at most 1 arguments"),
        ]
        for call, message in types:
            with self.subTest(message=message):
                with self.assertRaisesRegex(TypeError, message):
                    call()


class Inverse(unittest.TestCase):
    def test_each_row_is_the_single_call(self):
        # Targets of several leading shapes, starts one per target or one for all, the flange
        # and the tool, threads or not: each row bit for bit the single call, codes int32.
        rng = np.random.default_rng(31)
        Q = rng.uniform(-3, 3, (600, 6))
        targets = kvo.forward(Q, jacobian=False)
        targets[::50, :3, 3] += [0, 3, 1.5]  # some out of reach: -2
        starts = Q + rng.uniform(-0.2, 0.2, Q.shape)
        starts[::77] = 0  # from the all-zero pose: -3 for most
        table = [
            (targets, starts, {}),
            (targets, starts[0], {}),
            (targets.reshape(20, 30, 4, 4), starts.reshape(20, 30, 6), {"workers": 4}),
            (targets, starts, {"frame": "tool", "workers": 1}),
            (targets[:7], starts[:7], {"max_iter": 3, "dq_max": [0.1, 0.2, 0.3, 0.1, 0.2, 0.3]}),
            (targets[:0], starts[:0], {}),
        ]
        for T, S, kwargs in table:
            with self.subTest(shape=T.shape, starts=S.shape, kwargs=kwargs):
                q, codes = kvo.inverse(T, S, **kwargs)
                self.assertEqual((q.shape, codes.shape, codes.dtype),
                                 (T.shape[:-2] + (6,), T.shape[:-2], np.int32))
                for index in np.ndindex(T.shape[:-2]):
                    one = kvo.inverse(T[index], S[index] if S.ndim > 1 else S, **kwargs)
                    self.assertEqual((q[index].tolist(), int(codes[index])),
                                     (one[0].tolist(), one[1]))
        q, codes = kvo.inverse(targets, starts)
        self.assertEqual(set(np.unique(codes)) & {-2, -3}, {-2, -3})
        self.assertGreater((codes >= 1).sum(), 400)

    def test_a_long_budget_is_the_one_call(self):
        # Past the budget the calling thread solves alone, the solver runs in chunks: the same
        # corrections, the same codes.
        F = kvo.forward([0.3, 1, -2, 0.4, 1, 0.2])[0]
        far = F.copy()
        far[:3, 3] = [0, 3, 1.5]
        for target, q0, budget in [(F, [0.0, 1.2, -1.8, 0.3, 0.9, 0.1], 60000), (far, [0, 1, -2, 0, 1, 0], 120001)]:
            with self.subTest(budget=budget):
                q, code = kvo.inverse(target, q0, max_iter=budget)
                state = np.array(q0, dtype=float)
                done = 0
                while True:  # the same passes, 1,000 at a time, as the batch of one sees them
                    state, c = kvo.inverse(target, state, max_iter=min(999, budget - done))
                    if c >= 0:
                        want = done + c
                        break
                    done += min(1000, budget - done + 1)
                    if done > budget:
                        want = -2
                        break
                self.assertEqual((q.tolist(), code), (state.tolist(), want))

    def test_refusals(self):
        T = np.tile(np.eye(4), (4, 1, 1))
        T[2, 3, 0] = 0.5
        values = [
            (lambda: kvo.inverse(T, [0] * 6), r"^target\[2\]: the last row must be 0 0 0 1, got 0.5 0.0 0.0 1.0$"),
            (lambda: kvo.inverse(np.zeros((3, 4, 3)), [0] * 6), r"^target: expected a 4x4 frame, or an array of them \(\.\.\., 4, 4\), got an array of shape \(3, 4, 3\)$"),
            (lambda: kvo.inverse(np.tile(np.eye(4), (3, 1, 1)), np.zeros((2, 6))), r"^q0: .* got an array of shape \(2, 6\) for targets of shape \(3, 4, 4\)$"),
            (lambda: kvo.inverse(np.tile(np.eye(4), (3, 1, 1)), np.full((3, 6), np.nan)), r"^q0\[0, 0\] is nan"),
            (lambda: kvo.inverse(np.tile(np.eye(4) * np.nan, (3, 1, 1)), [0] * 6), r"^target\[0, 0, 0\] is nan"),
            (lambda: kvo.inverse(np.tile(np.diag([2.0, 1, 1, 1]), (2, 1, 1)), [0] * 6), r"^target\[0\]: the upper-left 3x3 block is not a rotation"),
        ]
        for call, message in values:
            with self.subTest(message=message):
                with self.assertRaisesRegex(ValueError, message):
                    call()


class Reachable(unittest.TestCase):
    def test_starts_in_turn_until_one_reaches(self):
        # A small budget that the far start cannot make but the near one can: code 1, the near
        # start's joints, both solves' corrections; out of reach: the closed form's 0, no start
        # tried. Each row is what inverse gives from the start that decided it.
        rng = np.random.default_rng(8)
        Q = rng.uniform(-3, 3, (3000, 6))
        targets = kvo.forward(Q, jacobian=False)
        out_of_reach = targets[:3].copy()
        out_of_reach[:, :3, 3] = [0, 3, 1.5]
        T = np.concatenate([targets, out_of_reach])
        far, near = Q + 1.0, Q + 0.01
        budget = 4
        code, q, passes = kvo.reachable(T[:1], np.stack([far[0], near[0]]), budget)
        self.assertEqual((code.dtype, q.dtype, passes.dtype), (np.int8, np.float64, np.int32))
        first = kvo.inverse(T[0], far[0], budget)
        second = kvo.inverse(T[0], near[0], budget)
        self.assertLess(first[1], 0)
        self.assertGreaterEqual(second[1], 0)
        self.assertEqual((code[0], passes[0]), (1, budget + 1 + second[1]))
        self.assertTrue(np.array_equal(q[0], second[0]))
        starts = np.radians([[0, 60, -120, 0, 60, 0], [90, 30, -60, 10, 20, 30]])
        code, q, passes = kvo.reachable(T, starts, 300, workers=3)
        self.assertEqual(code.shape, (3003,))
        # Out of reach by the closed form: 0, nothing tried, no joints.
        self.assertTrue((code[-3:] == 0).all() and (passes[-3:] == 0).all())
        self.assertTrue(np.isnan(q[-3:]).all())
        for i in range(0, 3000, 97):
            with self.subTest(target=i):
                got = kvo.inverse(T[i], starts[0], 300)
                if got[1] < 0:
                    got = kvo.inverse(T[i], starts[1], 300)
                self.assertTrue(np.array_equal(q[i], got[0]))
                self.assertEqual(code[i], 1 if got[1] >= 0 else -2)
        self.assertEqual(kvo.reachable(T.reshape(3, 1001, 4, 4), starts, 300)[0].shape, (3, 1001))

    def test_refusals(self):
        F = kvo.forward(np.zeros(6), jacobian=False)
        for call, message in [
            (lambda: kvo.reachable(F, np.zeros(6)), r"^starts: expected the starts to try in turn"),
            (lambda: kvo.reachable(F, np.zeros((0, 6))), r"^starts: expected"),
            (lambda: kvo.reachable(np.zeros(16), np.zeros((1, 6))), r"^targets: expected a 4x4"),
            (lambda: kvo.reachable(F, np.zeros((1, 6)), -1), r"^max_iter: -1 is not a pass budget"),
        ]:
            with self.subTest(message=message):
                with self.assertRaisesRegex(ValueError, message):
                    call()


class Interrupt(unittest.TestCase):
    """SIGINT (what "Interrupt kernel" sends) 0.3 s into a long call raises KeyboardInterrupt
    within 100 ms, plus what a busy machine adds; each row of out= then holds its result or what
    it held before. Each case in a process of its own."""

    SCRIPT = textwrap.dedent("""
        import os, signal, sys, threading, time, kvo, numpy as np
        start = np.radians([0, 60, -120, 0, 60, 0])
        far = kvo.forward(start)[0]
        far[:3, 3] = [0, 3, 1.5]  # out of reach: every solve runs its whole budget, 0.4 us a pass
        # Angles of many turns, whose sines take libm's long reduction: forward on one thread
        # lasts most of a second (0.05 s for angles within a turn).
        Q = np.random.default_rng(1).uniform(-3, 3, (2000000, 6)) * 1e20
        F = np.full((2000000, 4, 4), np.nan)
        calls = {
            "forward": lambda: kvo.forward(Q, jacobian=False, out=F, workers=1),
            "singular": lambda: kvo.singular(Q, workers=1),
            "inverse": lambda: kvo.inverse(far, start, max_iter=10**7),
            "batch": lambda: kvo.inverse(np.tile(far, (64, 1, 1)), start,
                                         max_iter=10**6, workers=2),
            "replay": lambda: kvo.replay("x*100000 " * 20),  # a minute of presses
        }
        call = calls[sys.argv[1]]
        sent = []
        def interrupt():
            time.sleep(0.3)
            sent.append(time.perf_counter())
            os.kill(os.getpid(), signal.SIGINT)
        threading.Thread(target=interrupt).start()
        try:
            call()
            print("finished")
        except KeyboardInterrupt:
            print("interrupted after %.3f s" % (time.perf_counter() - sent[0]))
        # The threads the stopped batch ran on take the next one.
        q = Q[:300] % (2 * np.pi)
        T = kvo.forward(q, jacobian=False)
        print("again", np.array_equal(kvo.inverse(T, q + 0.1, workers=3)[0],
                                      kvo.inverse(T, q + 0.1, workers=1)[0]))
        if sys.argv[1] == "forward":
            done = ~np.isnan(F).any(axis=(1, 2))
            untouched = np.isnan(F).all(axis=(1, 2))
            rows = np.flatnonzero(done)
            same = np.array_equal(F[rows[::997]], kvo.forward(Q[rows[::997]], jacobian=False))
            print("rows", bool((done | untouched).all()), 0 < done.sum() < len(F), same)
    """)

    def test_keyboard_interrupt(self):
        for call in ["forward", "singular", "inverse", "batch", "replay"]:
            with self.subTest(call=call):
                run = subprocess.run([sys.executable, "-c", self.SCRIPT, call], capture_output=True,
                                     text=True, timeout=120)
                self.assertEqual(run.returncode, 0, run.stderr)
                lines = run.stdout.splitlines()
                self.assertRegex(lines[0], r"^interrupted after ")
                after = float(lines[0].split()[2])
                print(f"\n{call}: KeyboardInterrupt {after * 1000:.0f} ms after SIGINT")
                self.assertLess(after, 0.1 + 0.15)
                self.assertEqual(lines[1], "again True")
                if call == "forward":
                    self.assertEqual(lines[2], "rows True True True")


class Threads(unittest.TestCase):
    """The threads a batch runs on are kept for the next one: batches from several Python threads
    at once, and a child forked after a batch, get the results of one thread."""

    def setUp(self):
        rng = np.random.default_rng(5)
        Q = rng.uniform(-3, 3, (3000, 6))
        self.targets = kvo.forward(Q, jacobian=False)
        self.starts = Q + rng.uniform(-0.2, 0.2, Q.shape)
        self.want = kvo.inverse(self.targets, self.starts, workers=1)[0]

    def test_batches_at_once(self):
        results = []

        def sweep():
            for _ in range(10):
                results.append(kvo.inverse(self.targets, self.starts, workers=6)[0])

        threads = [threading.Thread(target=sweep) for _ in range(4)]
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        self.assertEqual(len(results), 40)
        for q in results:
            self.assertTrue(np.array_equal(q, self.want))

    def test_forked_child(self):
        kvo.inverse(self.targets, self.starts)  # the parent's threads exist when it forks
        pid = os.fork()
        if pid == 0:  # the child: no threads of the parent's; a hang ends by the alarm
            signal.alarm(30)
            same = np.array_equal(kvo.inverse(self.targets, self.starts, workers=4)[0], self.want)
            os._exit(0 if same else 1)
        _, status = os.waitpid(pid, 0)
        self.assertEqual(os.waitstatus_to_exitcode(status), 0)


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""kvo.inverse_all, inverse(method="closed") and the reasons of inverse and jog: every solution's
flange frame, by Orocos KDL's Python bindings (PyKDL) on the chain of kvo_pose --urdf, is the
target; the vector the target came from is among the solutions; a batch is its single calls bit
for bit, on one thread or many; unreachable targets give NaN and their miss, never a solution.
The environment gives KVO_POSE, KVO_SOURCE_DIR and PYTHONPATH (the module's folder)."""
import math
import os
import runpy
import subprocess
import unittest

import numpy as np
import PyKDL

import kvo

SOURCE = os.environ["KVO_SOURCE_DIR"]
KVO_POSE = os.environ["KVO_POSE"]
START = np.radians([0, 60, -120, 0, 60, 0])


def kdl_forward():
    urdf = subprocess.run([KVO_POSE, "--urdf"], check=True, capture_output=True, text=True).stdout
    bench = runpy.run_path(os.path.join(SOURCE, "scripts", "bench-python.py"), run_name="bench")
    chain = bench["kdl_chain"](urdf)   # the solver keeps a reference: kept alive with it
    fk = PyKDL.ChainFkSolverPos_recursive(chain)

    def forward(q):
        arr, frame = PyKDL.JntArray(6), PyKDL.Frame()
        for i, v in enumerate(q):
            arr[i] = v
        fk.JntToCart(arr, frame)
        return np.array([[frame[r, c] for c in range(4)] for r in range(3)] + [[0, 0, 0, 1]])

    forward.chain = chain
    return forward


def wrapped(a):
    return np.abs((np.asarray(a) + math.pi) % (2 * math.pi) - math.pi)


class Solutions(unittest.TestCase):
    def test_random_vectors_against_kdl(self):
        forward = kdl_forward()
        Q = np.random.default_rng(30).uniform(-math.pi, math.pi, (300, 6))
        F = kvo.forward(Q, jacobian=False)
        s = kvo.inverse_all(F)
        self.assertEqual(s.solutions.shape, (300, 8, 6))
        self.assertTrue((s.count == 8).all())
        self.assertTrue((s.verdict == "reached").all() and (s.miss == 0).all())
        self.assertTrue((s.free == 0).all())
        worst = 0.0
        for q, target, sols in zip(Q, F, s.solutions):
            self.assertLess(min(wrapped(sol - q).max() for sol in sols), 1e-9)
            self.assertTrue(((sols > -math.pi) & (sols <= math.pi)).all())
            for sol in sols:
                worst = max(worst, np.abs(forward(sol) - target).max())
        print(f"\ninverse_all, 300 random targets, 8 solutions each: worst frame error against "
              f"PyKDL {worst:.3g}")
        self.assertLess(worst, 1e-10)

    def test_a_batch_is_its_single_calls(self):
        Q = np.random.default_rng(31).uniform(-4, 4, (40, 6))
        F = kvo.forward(Q, jacobian=False)
        F[3, 1, 3] = 9.0   # out of reach
        F[5] = kvo.forward(np.zeros(6), jacobian=False)   # singular: stretched, wrist at 0
        many = np.repeat(F, 600, axis=0)   # past the size from which threads take it
        for batch, workers in ((kvo.inverse_all(F), None), (kvo.inverse_all(many, workers=3), 3)):
            for i in (0, 3, 5, 7):
                one = kvo.inverse_all(F[i])
                j = i * 600 if workers else i
                with self.subTest(target=i, workers=workers):
                    self.assertTrue(np.array_equal(batch.solutions[j], one.solutions,
                                                   equal_nan=True))
                    self.assertEqual((batch.count[j], batch.verdict[j], batch.miss[j]),
                                     (one.count, one.verdict, one.miss))
                    self.assertTrue(np.array_equal(batch.free[j], one.free))
        one = kvo.inverse_all(F[5])
        self.assertEqual((one.count, one.verdict), (2, "singular"))
        self.assertEqual(sorted(set(one.free.tolist())), [0, 8])   # joint 4 free, NaN rows 0

    def test_unreachable_gives_no_solution(self):
        F = kvo.forward(START, jacobian=False)
        for y, miss in ((3.0, 1.0), (2.0 + 1e-9, 1e-9), (50.0, 48.0)):
            T = F.copy()
            T[1, 3] = y
            s = kvo.inverse_all(T)
            self.assertEqual((s.count, s.verdict), (0, "unreachable"))
            self.assertAlmostEqual(s.miss, miss, delta=1e-12 * y)
            self.assertTrue(np.isnan(s.solutions).all())
            q, code = kvo.inverse(T, START, method="closed")
            self.assertTrue(np.isnan(q).all())
            self.assertEqual((code, kvo.inverse(T, START, method="closed").reason),
                             (-2, "unreachable"))

    def test_tool_frames(self):
        Q = np.random.default_rng(32).uniform(-math.pi, math.pi, (50, 6))
        s = kvo.inverse_all(kvo.tool(Q), frame="tool")
        self.assertTrue((s.count == 8).all())
        err = np.abs(kvo.tool(s.solutions) - kvo.tool(Q)[:, None]).max()
        self.assertLess(err, 1e-10)

    def test_closed_method_keeps_the_configuration(self):
        # Random starts near each vector, across turns: the solution nearest the start (modulo
        # turns) is picked, turned within half a turn of the start; the vector itself whenever its
        # branch is clearly the nearest. A batch is its single calls.
        rng = np.random.default_rng(33)
        Q = rng.uniform(-math.pi, math.pi, (100, 6))
        starts = Q + rng.uniform(-0.1, 0.1, Q.shape) + 2 * math.pi * rng.integers(-2, 3, Q.shape)
        F = kvo.forward(Q, jacobian=False)
        q, codes = kvo.inverse(F, starts, method="closed")
        self.assertTrue((codes == 0).all())
        self.assertLessEqual(np.abs(q - starts).max(), math.pi)
        sols = kvo.inverse_all(F).solutions
        kept = 0
        for i in range(len(Q)):
            d = (wrapped(sols[i] - starts[i]) ** 2).sum(axis=1)
            self.assertLess(wrapped(q[i] - sols[i][np.argmin(d)]).max(), 1e-12)
            own = (wrapped(Q[i] - starts[i]) ** 2).sum()
            if np.sort(d)[1] > 4 * own:
                self.assertLess(wrapped(q[i] - Q[i]).max(), 1e-9)
                kept += 1
        self.assertGreater(kept, 90)
        for i in (0, 17, 99):
            one = kvo.inverse(F[i], starts[i], method="closed")
            self.assertTrue(np.array_equal(one.q, q[i]))
        with self.assertRaisesRegex(ValueError, r"^method: 'lma' is not one of 'newton', 'closed'"):
            kvo.inverse(F[0], Q[0], method="lma")


class Reasons(unittest.TestCase):
    def test_inverse_reasons(self):
        F = kvo.forward(START, jacobian=False)
        far = F.copy()
        far[1, 3] = 3.0
        moved = F.copy()
        moved[0, 3] += 0.5
        # target, start, pass budget, code, reason
        cases = [
            (F, START, 1000, 0, "reached"),
            (far, START, 1000, -2, "unreachable"),
            (moved, np.zeros(6), 1000, -3, "singular"),
            (moved, START, 0, -2, "budget"),
        ]
        for target, q0, budget, code, reason in cases:
            r = kvo.inverse(target, q0, max_iter=budget)
            with self.subTest(reason=reason):
                self.assertEqual((r.code, r.reason), (code, reason))
                self.assertEqual(len(r), 2)
        batch = kvo.inverse(np.stack([F, far, moved]), START)
        self.assertEqual(batch.reason.tolist(), ["reached", "unreachable", "reached"])

    def test_jog_reasons_are_kvo_pose_jog(self):
        import json
        for axe, dql in (([0, 60, -120, 0, 60, 0], 0.5), ([0, 0, 0, 0, 0, 0], 10.0),
                         ([10, 45, -100, 20, 2, -30], 10.0)):
            out = subprocess.run([KVO_POSE, "--json", "--jog", "--dql", str(dql), "--",
                                  *map(str, axe)], check=True, capture_output=True, text=True)
            for row in json.loads(out.stdout)["jog"]:
                with self.subTest(axe=axe, key=row["key"]):
                    r = kvo.jog(axe, row["key"], dql)
                    self.assertEqual((r.oki, r.reason), (row["oki"], row["reason"]))


if __name__ == "__main__":
    unittest.main(verbosity=2)

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""How fast the module kvo is, against Orocos KDL's Python bindings (PyKDL, Debian python3-pykdl)
on the same chain, and a batch against the C++ core, all in this one process:

  forward   one kvo.forward(q) (flange frame and Jacobian) against PyKDL's
            ChainFkSolverPos_recursive.JntToCart plus ChainJntToJacSolver.JntToJac, every
            object prepared beforehand; both cycle through the same 1024 random poses (a KDL
            joint caches its rotation while its value stays put).
  inverse   kvo.inverse towards the flange target of one x jog from the start pose, against
            PyKDL's ChainIkSolverPos_NR with the ChainIkSolverVel_wdls velocity solver, same
            target, same start, the jog's tolerance (eps 0.0005, 100 iterations at most).
  batch     kvo.forward(Q, workers=1) on 100,000 random poses, per pose, against kinForward alone
            over the same rows (kvo._forward_core_seconds: the C++ loop, no Python, no arrays).
  cores     the batches over threads against one thread, side by side: kvo.inverse of 10,000
            targets (from starts 0.1 rad away) with workers=1 and with the machine's cores, and
            kvo.forward of 1,000,000 poses into preallocated out= arrays likewise; the ratio of
            the inverse against 0.7 times the cores. On a machine shared with other work the
            cores are not all free: the load average is printed beside them.
  sweep     what a sweep of 1,000,000 poses costs a pose, into preallocated out= arrays, on one
            thread and on the machine's cores: frames and Jacobians, frames alone, positions in
            float32, the manipulability alone; and the bound that writing the frames and
            Jacobians (416 bytes a pose) puts on it, measured by writing zeros over the same
            arrays on the same threads (kvo._fill_seconds).
  singular  kvo.singular of the same 1,000,000 poses (singular values, lost motion, distances)
            against kvo.forward of them with the Jacobian, both on the machine's cores; and of the
            batch of 100,000 with workers=1 against kvo.forward's, one thread each.

Each round times every contender once, in turn; the figures are the medians over the rounds and
the ratios are ratios of medians. The KDL chain is read from kvo_pose --urdf, as the tests read it.

Usage: PYTHONPATH=build/python scripts/bench-python.py [ROUNDS]   (default 15)
kvo_pose is taken from KVO_POSE, else beside the module's build folder, else from PATH."""
import math
import os
import shutil
import statistics
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

import numpy as np

import kvo

POSES = 1024
PASSES = 16  # passes over the poses per timed run: long enough that caches warm up again
BATCH = 100_000
SOLVES = 10_000
SWEEP = 1_000_000
CORES = os.cpu_count() if not hasattr(os, "sched_getaffinity") else len(os.sched_getaffinity(0))
TOL = 0.0005  # the jog's tolerance, given to KDL's solver too


def kvo_pose_program():
    if os.environ.get("KVO_POSE"):
        return os.environ["KVO_POSE"]
    beside = os.path.join(os.path.dirname(os.path.abspath(kvo.__file__)), "..", "kvo_pose")
    return beside if os.path.exists(beside) else shutil.which("kvo_pose")


def kdl_chain(urdf):
    """PyKDL's chain of the arm from kvo_pose --urdf's text: each joint's origin, then its axis."""
    import PyKDL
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


def jog_target():
    """The start pose (radians) and the flange target of the x jog from it: the tool frame moved
    0.025 along base x, taken back to the flange."""
    q0 = np.radians([0, 60, -120, 0, 60, 0])
    P = kvo.tool(q0)
    P[0, 3] += 0.025
    return q0, P @ np.linalg.inv(kvo.TOOL_FRAME)


def contenders(chain):
    """name -> (calls per run, run); run() makes that many calls."""
    import PyKDL
    rng = np.random.default_rng(20240611)
    table = rng.uniform(-math.pi, math.pi, (POSES, 6))
    poses = [np.array(row) for row in table]  # each its own float64 C-ordered array
    joints = []
    for row in table:
        a = PyKDL.JntArray(6)
        for i, v in enumerate(row):
            a[i] = v
        joints.append(a)
    fk, jac = PyKDL.ChainFkSolverPos_recursive(chain), PyKDL.ChainJntToJacSolver(chain)
    frame, J = PyKDL.Frame(), PyKDL.Jacobian(6)
    forward = kvo.forward

    def kvo_forward():
        for _ in range(PASSES):
            for q in poses:
                forward(q)

    def kdl_forward():
        for _ in range(PASSES):
            for a in joints:
                fk.JntToCart(a, frame)
                jac.JntToJac(a, J)

    q0, G = jog_target()
    target = PyKDL.Frame(PyKDL.Rotation(*G[:3, :3].ravel()), PyKDL.Vector(*G[:3, 3]))
    start, out = PyKDL.JntArray(6), PyKDL.JntArray(6)
    for i, v in enumerate(q0):
        start[i] = v
    # The bindings keep no reference to the solver NR is given: wdls must outlive it here.
    wdls = PyKDL.ChainIkSolverVel_wdls(chain)
    ik = PyKDL.ChainIkSolverPos_NR(chain, fk, wdls, 100, TOL)
    # Both reach the target before anything is timed.
    q, code = kvo.inverse(G, q0)
    assert code >= 0, code
    assert ik.CartToJnt(start, target, out) >= 0
    reached = PyKDL.Frame()
    fk.JntToCart(out, reached)
    twist = PyKDL.diff(reached, target)
    assert twist.vel.Norm() < TOL and twist.rot.Norm() < TOL
    inverse = kvo.inverse

    def kvo_inverse():
        for _ in range(PASSES * 256):
            inverse(G, q0)

    def kdl_inverse():
        for _ in range(256):
            ik.CartToJnt(start, target, out)
        return wdls

    Q = rng.uniform(-math.pi, math.pi, (BATCH, 6))
    S = rng.uniform(-math.pi, math.pi, (SOLVES, 6))
    targets = kvo.forward(S, jacobian=False)
    starts = S + rng.uniform(-0.1, 0.1, S.shape)
    W = rng.uniform(-math.pi, math.pi, (SWEEP, 6))
    outF, outJ = np.zeros((SWEEP, 4, 4)), np.zeros((SWEEP, 6, 6))  # touched: no page faults
    outP, outM = np.zeros((SWEEP, 3), np.float32), np.zeros(SWEEP)
    fill = kvo._fill_seconds
    return {
        "kvo.forward": (PASSES * POSES, kvo_forward),
        "PyKDL JntToCart + JntToJac": (PASSES * POSES, kdl_forward),
        "kvo.inverse": (PASSES * 256, kvo_inverse),
        "PyKDL ChainIkSolverPos_NR (wdls)": (256, kdl_inverse),
        "kvo.forward, batch of 100,000": (BATCH, lambda: forward(Q, workers=1)),
        "C++ kinForward over the same rows": (BATCH, None, lambda: kvo._forward_core_seconds(Q)),
        "kvo.inverse, 10,000 targets, 1 thread": (SOLVES, lambda: inverse(targets, starts,
                                                                          workers=1)),
        f"kvo.inverse, 10,000 targets, {CORES} threads": (SOLVES, lambda: inverse(targets, starts)),
        "kvo.forward, 1,000,000 poses, out=, 1 thread": (SWEEP, lambda: forward(W, out=(outF, outJ),
                                                                                workers=1)),
        f"kvo.forward, 1,000,000 poses, out=, {CORES} threads": (SWEEP, lambda: forward(
            W, out=(outF, outJ))),
        "write bound: zeros over F and J, 1 thread": (SWEEP, None,
                                                      lambda: fill((outF, outJ), 1)),
        f"write bound: zeros over F and J, {CORES} threads": (SWEEP, None,
                                                              lambda: fill((outF, outJ), None)),
        "kvo.forward, frames only, 1 thread": (SWEEP, lambda: forward(W, False, out=outF,
                                                                      workers=1)),
        "kvo.forward, positions in float32, 1 thread": (SWEEP, lambda: forward(
            W, False, positions=True, dtype=np.float32, out=outP, workers=1)),
        "kvo.manipulability, 1 thread": (SWEEP, lambda: kvo.manipulability(W, out=outM,
                                                                           workers=1)),
        f"kvo.manipulability, {CORES} threads": (SWEEP, lambda: kvo.manipulability(W,
                                                                                   out=outM)),
        f"kvo.forward, 1,000,000 poses, {CORES} threads": (SWEEP, lambda: forward(W)),
        f"kvo.singular, 1,000,000 poses, {CORES} threads": (SWEEP, lambda: kvo.singular(W)),
        "kvo.singular, batch of 100,000, 1 thread": (BATCH, lambda: kvo.singular(Q, workers=1)),
    }


def measure(table, rounds):
    """name -> median seconds per call over the rounds."""
    times = {name: [] for name in table}
    for _ in range(rounds):
        for name, (calls, run, *own) in table.items():
            if own:
                seconds = own[0]()
            else:
                t0 = time.perf_counter()
                run()
                seconds = time.perf_counter() - t0
            times[name].append(seconds / calls)
    return {name: statistics.median(t) for name, t in times.items()}


def main(argv):
    rounds = int(argv[1]) if len(argv) > 1 else 15
    urdf = subprocess.run([kvo_pose_program(), "--urdf"], check=True, capture_output=True,
                          text=True).stdout
    chain = kdl_chain(urdf)  # kept: PyKDL's solvers hold no reference to their chain
    table = contenders(chain)
    measure(table, 2)  # warm up: caches, page faults of the batch's arrays
    t = measure(table, rounds)
    print(f"Medians of {rounds} rounds, in one process ({sys.executable}, NumPy "
          f"{np.__version__}, kvo {kvo.__version__}); {CORES} cores, load average "
          f"{' '.join(f'{x:.2f}' for x in os.getloadavg())}\n")
    print("| Call | ns per call (per pose for the batch) |\n|---|---:|")
    for name, seconds in t.items():
        print(f"| {name} | {seconds * 1e9:.0f} |")
    ratios = [
        ("forward: PyKDL FK + Jacobian / kvo.forward", t["PyKDL JntToCart + JntToJac"]
         / t["kvo.forward"], ">= 4x"),
        ("inverse: PyKDL NR (wdls) / kvo.inverse", t["PyKDL ChainIkSolverPos_NR (wdls)"]
         / t["kvo.inverse"], ">= 8x"),
        ("batch: kvo.forward per pose / C++ kinForward", t["kvo.forward, batch of 100,000"]
         / t["C++ kinForward over the same rows"], "<= 1.3x"),
        (f"sweep: forward with J, {CORES} threads / the write bound on as many",
         t[f"kvo.forward, 1,000,000 poses, out=, {CORES} threads"]
         / t[f"write bound: zeros over F and J, {CORES} threads"], "<= 1.5x"),
        (f"inverse: 10,000 targets, 1 thread / {CORES} threads",
         t["kvo.inverse, 10,000 targets, 1 thread"]
         / t[f"kvo.inverse, 10,000 targets, {CORES} threads"], f">= {0.7 * CORES:.1f}x"),
        (f"forward: 1,000,000 poses with out=, 1 thread / {CORES} threads",
         t["kvo.forward, 1,000,000 poses, out=, 1 thread"]
         / t[f"kvo.forward, 1,000,000 poses, out=, {CORES} threads"], "(the write bound's)"),
        ("singular: kvo.singular / kvo.forward with the Jacobian, 1,000,000 poses",
         t[f"kvo.singular, 1,000,000 poses, {CORES} threads"]
         / t[f"kvo.forward, 1,000,000 poses, {CORES} threads"], "<= 3x"),
        ("singular: the same for 100,000 poses, 1 thread each",
         t["kvo.singular, batch of 100,000, 1 thread"] / t["kvo.forward, batch of 100,000"], "-"),
    ]
    print("\n| Ratio | Measured | Target |\n|---|---:|---:|")
    for name, ratio, target in ratios:
        print(f"| {name} | {ratio:.2f}x | {target} |")
    goals = [("forward with J, 1 thread", "kvo.forward, 1,000,000 poses, out=, 1 thread", 45),
             ("frames only, 1 thread", "kvo.forward, frames only, 1 thread", 20),
             ("manipulability, 1 thread", "kvo.manipulability, 1 thread", 30)]
    print("\n| Per pose | Measured | Target |\n|---|---:|---:|")
    for name, key, target in goals:
        print(f"| {name} | {t[key] * 1e9:.1f} ns | <= {target} ns |")


if __name__ == "__main__":
    main(sys.argv)

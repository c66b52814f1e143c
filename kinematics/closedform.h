// SPDX-License-Identifier: MIT
// kinematics/closedform.h -- every joint solution of a flange frame, in closed form, beside the
// viewer's iterative kinInverse. It serves arms whose rows have this shape (the built-in ones):
// joint 1 turns about the base's z axis; joints 2 and 3 bend about parallel x axes, joint 2 on
// joint 1's axis and the two links along y between them; joints 4, 5 and 6 turn about y, x and y
// and meet at the flange origin, the wrist centre. closedDerive checks the rows once and keeps the
// few numbers the solution needs; closedInverse then takes no heap memory and keeps no state.
// Angles are radians, every joint reduced to (-pi, pi].
#ifndef KINEMATICS_CLOSEDFORM_H
#define KINEMATICS_CLOSEDFORM_H

#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

// The numbers closedInverse needs, taken from the rows by closedDerive.
struct ClosedArm {
    Vec3 shoulder;   // base frame point where axes 1 and 2 meet
    double upper;    // shoulder to elbow (joint 3's origin), length units
    double fore;     // elbow to wrist centre (joint 4's origin)
};

// What closedDerive returns: the arm is filled, or the rows' shape is not one it solves.
enum {
    CLOSED_ARM_DERIVED = 0,
    CLOSED_ARM_NOT_SIX = 1,    // not six joints
    CLOSED_ARM_SLIDING = 2,    // a sliding joint
    CLOSED_ARM_SHOULDER = 3,   // axis 1 not z, axis 2 not x, or the two not meeting
    CLOSED_ARM_LINKS = 4,      // axis 3 not x, or a link not a positive length along y
    CLOSED_ARM_WRIST = 5       // axes 4, 5, 6 not y, x, y meeting at the flange origin
};

// The French one-line text of a closedDerive result, without a line end.
const char *closedArmText(int result);

// Reads robot's rows (directions and offsets to within 1e-12). Returns CLOSED_ARM_DERIVED with arm
// filled, or the first shape fault found with arm left alone.
int closedDerive(const Robot *robot, ClosedArm *arm);

// The eight branches, by index bits: shoulder back (joint 1 turned half a turn from the one that
// faces the wrist centre), elbow down (the elbow below the shoulder-to-wrist line), wrist flipped
// (joint 5 negative). Index 0 is the start pose's configuration (front, up, no flip).
enum { CLOSED_BRANCHES = 8, CLOSED_BACK = 1, CLOSED_DOWN = 2, CLOSED_FLIP = 4 };

// The verdict on a target: every branch solved, some solution a one-parameter family (a singular
// configuration), or the wrist centre out of the arm's reach.
enum { CLOSED_REACHED = 0, CLOSED_SINGULAR = 1, CLOSED_UNREACHABLE = 2 };

struct ClosedSolutions {
    int verdict;   // CLOSED_REACHED, CLOSED_SINGULAR or CLOSED_UNREACHABLE
    int count;     // distinct configurations: the branches that hold one
    double miss;   // for CLOSED_UNREACHABLE, how far the wrist centre lies beyond reach (NaN for
                   // a frame holding a number that is not finite, never reached); else 0
    // Per branch: 1 when q[b] holds a solution. A branch whose configuration coincides with a
    // lower branch's (an arm stretched or folded, a wrist or shoulder singular) holds none, nor
    // does any branch of an unreachable target; its q row is NaN.
    int valid[CLOSED_BRANCHES];
    // Per branch, bit k set when joint k+1 is free: every value of it, with the others changed to
    // suit, reaches the target (joint 1 with the wrist centre on axis 1, joint 2 with the arm
    // folded onto the shoulder, joint 4 with joint 5 at 0 or pi). q[b] is the member in which the
    // free joint has its kept value.
    int freeJoints[CLOSED_BRANCHES];
    double q[CLOSED_BRANCHES][6];
};

// The French one-line text of a verdict, without a line end.
const char *closedVerdictText(int verdict);

// Every solution for the flange frame target (base frame). keep gives the value (radians) a free
// joint takes in its family's member, joint by joint; null keeps 0. Returns out->verdict.
int closedInverse(const ClosedArm *arm, const Frame *target, const double *keep,
                  ClosedSolutions *out);

// The branch whose solution lies nearest q0 (sum of the squares of each joint's difference, taken
// modulo a turn), the lowest on a tie; -1 when none holds one. With q non-null it gets that
// solution turned by whole turns joint by joint to lie within half a turn of q0.
int closedNearest(const ClosedSolutions *solutions, const double q0[6], double q[6]);

// Why a solve of the iterative kinInverse ended as it did, beside its code: it converged; it spent
// its budget on a target the closed form reaches; it met a singular system, or a target that only
// a singular family reaches; the target is out of reach; or (a jog) it converged but dQl stopped
// the joints short of the solution.
enum { SOLVE_REACHED, SOLVE_BUDGET, SOLVE_SINGULAR, SOLVE_UNREACHABLE, SOLVE_CAP, SOLVE_REASONS };

// The reason for kinInverse's code on a target of the closed form's verdict (-1: no verdict, an
// arm the closed form refuses). Limit codes (kinLimit) give SOLVE_BUDGET: the caller ends first.
int solveReason(int code, int verdict);
// The reason's name as the interfaces give it: "reached", "budget", "singular", "unreachable",
// "cap".
const char *solveReasonName(int reason);

// The reason for a jog's oki, cartJog's result for key from axe (the joint values before it, 7 in
// degrees): SOLVE_CAP when it converged and dQl shrank the change; on failure the closed form's
// verdict on the key's target (arm null: none, an arm the closed form refuses).
int jogReason(const ClosedArm *arm, int oki, unsigned char key, const Robot *robot,
              const Frame *toolFrame, double linStep, double angStep, double dQl,
              const double axe[7]);

// x reduced to (-pi, pi] by a whole number of turns.
double closedReduce(double x);

#endif

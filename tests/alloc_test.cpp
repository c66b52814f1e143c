// SPDX-License-Identifier: MIT
// No heap use after start-up: every allocation entry point of the process is replaced by a
// counting one, and the kinematic and solver routines must leave the count where it was.
#include "kinematics/cartjog.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/dense.h"
#include "numeric/geom3.h"

#include <gtest/gtest.h>

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <new>

// glibc's own allocator under its internal names: the replacements forward to it.
extern "C" {
// Calling malloc itself from a replacement would re-enter that replacement and recurse without
// end.
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
}

namespace {
// Volatile makes each read and write really happen, so a before/after difference cannot be folded
// to a constant. The increment is not atomic: the count is exact only while one thread allocates.
// Frees leave it alone, so a block taken and returned inside a measured span still shows.
volatile long allocations = 0;   // every successful or attempted request, of any kind

// The argument has already made its request when this runs. A null passes through unchanged, and
// each caller reports failure in its own way.
void *counted(void *p)
{
    allocations = allocations + 1;
    return p;
}

void *alignedOrNull(size_t align, size_t n)
{
    // The alignment is raised to at least a pointer's size, so a request for 1 becomes 8 on a
    // 64-bit machine. A size of 0 becomes 1, which still yields a block of its own.
    return counted(__libc_memalign(align < sizeof(void *) ? sizeof(void *) : align, n ? n : 1));
}

void *newOrThrow(size_t n)
{
    // Goes straight to glibc, not through the malloc below, which would count one new twice.
    void *p = counted(__libc_malloc(n ? n : 1));
    if (!p) throw std::bad_alloc();
    return p;
}

void *newAlignedOrThrow(size_t n, std::align_val_t a)
{
    void *p = alignedOrNull(static_cast<size_t>(a), n);
    if (!p) throw std::bad_alloc();
    return p;
}
}   // namespace

extern "C" {
void *malloc(size_t n)
{
    return counted(__libc_malloc(n));
}
void *calloc(size_t n, size_t size)
{
    return counted(__libc_calloc(n, size));
}
void *realloc(void *p, size_t n)
{
    // Counts one per call, even when the block is resized in place.
    return counted(__libc_realloc(p, n));
}
void free(void *p)
{
    __libc_free(p);
}
void *memalign(size_t align, size_t n)
{
    return alignedOrNull(align, n);
}
void *aligned_alloc(size_t align, size_t n)
{
    return alignedOrNull(align, n);
}
int posix_memalign(void **out, size_t align, size_t n)
{
    void *p = alignedOrNull(align, n);
    // The error is the return value, and *out keeps what it held.
    if (!p) return 12;   // ENOMEM
    *out = p;
    return 0;
}
}

void *operator new(size_t n)
{
    return newOrThrow(n);
}
void *operator new[](size_t n)
{
    return newOrThrow(n);
}
void *operator new(size_t n, const std::nothrow_t &) noexcept
{
    // The nothrow forms hand the null back where the plain ones throw.
    return counted(__libc_malloc(n ? n : 1));
}
void *operator new[](size_t n, const std::nothrow_t &) noexcept
{
    return counted(__libc_malloc(n ? n : 1));
}
void *operator new(size_t n, std::align_val_t a)
{
    return newAlignedOrThrow(n, a);
}
void *operator new[](size_t n, std::align_val_t a)
{
    return newAlignedOrThrow(n, a);
}
void *operator new(size_t n, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return alignedOrNull(static_cast<size_t>(a), n);
}
void *operator new[](size_t n, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return alignedOrNull(static_cast<size_t>(a), n);
}
// Every form of delete can end in the same call because every form of new, aligned or not, takes
// its block from glibc's heap. The size and alignment arguments are not needed.
void operator delete(void *p) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p) noexcept
{
    __libc_free(p);
}
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
{
    __libc_free(p);
}
void operator delete(void *p, size_t) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p, size_t) noexcept
{
    __libc_free(p);
}
void operator delete(void *p, std::align_val_t) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p, std::align_val_t) noexcept
{
    __libc_free(p);
}
void operator delete(void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p, std::align_val_t, const std::nothrow_t &) noexcept
{
    __libc_free(p);
}
void operator delete(void *p, size_t, std::align_val_t) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p, size_t, std::align_val_t) noexcept
{
    __libc_free(p);
}

namespace {

const Frame kTool = {{0, 0.371, 0}, {{1, 0, 0, 0, 1, 0, 0, 0, 1}}};
// The pointers themselves are volatile, so storing to them is a visible effect. Without that the
// compiler may drop a matching new and delete, and the row would count 0.
int *volatile intSink;
void *volatile rawSink;

const Robot &arm()
{
    static Robot robot;
    static bool built = false;
    if (!built) buildRobot(&robot), built = true;   // the one start-up allocation
    return robot;
}

// Guards the zero expected further down: if the replacements were not in effect, that zero would
// prove nothing.
TEST(Alloc, CounterSeesEveryKind)
{
    struct Row {
        const char *name;
        void (*use)();
    };
    // clang-format off
    const Row rows[] = {
        {"new",           [] { intSink = new int(1), delete intSink; }},
        {"new[]",         [] { intSink = new int[3], delete[] intSink; }},
        {"nothrow new",   [] { intSink = new (std::nothrow) int(2), delete intSink; }},
        {"aligned new",   [] { rawSink = ::operator new(64, std::align_val_t(64)); ::operator delete(rawSink, std::align_val_t(64)); }},
        {"malloc",        [] { rawSink = malloc(16), free(rawSink); }},
        {"calloc",        [] { rawSink = calloc(2, 8), free(rawSink); }},
        {"realloc",       [] { rawSink = realloc(nullptr, 32), free(rawSink); }},
        {"aligned_alloc", [] { rawSink = aligned_alloc(32, 64), free(rawSink); }},
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        const long before = allocations;
        r.use();
        const long counted = allocations - before;
        // Exactly 1, so an entry point that passed through a second counted one would fail with 2.
        EXPECT_EQ(1, counted);
    }
}

TEST(Alloc, BuildRobotIsCounted)
{
    Robot r;
    const long before = allocations;
    buildRobot(&r);
    // A lower bound only, since the number of allocations inside buildRobot is not what matters
    // here.
    EXPECT_GE(allocations - before, 1);
}

TEST(Alloc, NoneAfterStartUp)
{
    // Must come before the count is read, because the first call builds the robot and allocates.
    const Robot &robot = arm();
    double q[6], J[6 * NQMAX], dqMax[6], axe[7];
    const double start[7] = {0, 60, -120, 0, 60, 0, 40};
    // Only the first six values are joint angles turned into radians; all seven, still in degrees,
    // go to cartJog.
    vecNScale(q, DEG_TO_RAD, start, 6);
    vecNFill(dqMax, 0.2, 6);
    Frame F, near, far;
    kinForward(&robot, q, &F, J);
    near = far = F;
    near.p.x += 0.025;
    // About 3.35 from the base frame's origin, meant to be beyond the arm's reach.
    far.p = Vec3{0, 3, 1.5};
    const double zero[6] = {0, 0, 0, 0, 0, 0};
    double A[36], b[6] = {1, 2, 3, 4, 5, 6}, x[6];
    const char *keys = "xXyYzZlLtTrRq";

    // From here to the second reading, nothing but the routines under test may allocate: no
    // assertions, traces or containers. Results wait in plain ints.
    const long before = allocations;
    kinForward(&robot, q, &F, J);
    double qi[6];
    // kinInverse works on qi in place, so each solve needs its start pose restored.
    memcpy(qi, q, sizeof qi);
    int converged = kinInverse(&robot, &near, qi, 1000, 5e-4, 5e-4, 0.2, 0.2, dqMax);
    memcpy(qi, q, sizeof qi);
    int budget = kinInverse(&robot, &far, qi, 1000, 5e-4, 5e-4, 0.2, 0.2, dqMax);
    // The all-zero pose is the start expected to give KIN_SINGULAR.
    memcpy(qi, zero, sizeof qi);
    int singular = kinInverse(&robot, &near, qi, 1000, 5e-4, 5e-4, 0.2, 0.2, dqMax);
    int jogs = 0;
    for (const char *k = keys; *k; ++k) {
        memcpy(axe, start, sizeof axe);
        jogs += cartJog(*k, &robot, &kTool, 0.025, 0.5, 10.0, axe);
    }
    // Takes the first 36 values of the Jacobian as a 6 x 6 system.
    memcpy(A, J, sizeof A);
    int solved = solvmat(x, A, b, 6, 1, 0);
    ClosedArm closed;
    ClosedSolutions all, none;
    int derived = closedDerive(&robot, &closed);
    int reached = closedInverse(&closed, &near, nullptr, &all);
    int unreachable = closedInverse(&closed, &far, q, &none);
    // Needs the solutions the first closedInverse stored in all.
    int nearest = closedNearest(&all, q, qi);
    // Read before the first EXPECT, as the test framework may allocate on its own account.
    const long during = allocations - before;

    EXPECT_EQ(0, during);
    // The calls above did their work (so none of them was skipped).
    EXPECT_EQ(1, converged);
    EXPECT_EQ(KIN_NO_CONVERGENCE, budget);
    EXPECT_EQ(KIN_SINGULAR, singular);
    // The thirteen keys' results must add up to 12.
    EXPECT_EQ(12, jogs);
    EXPECT_EQ(1, solved);
    EXPECT_EQ(CLOSED_ARM_DERIVED, derived);
    EXPECT_EQ(CLOSED_REACHED, reached);
    EXPECT_EQ(8, all.count);
    EXPECT_EQ(CLOSED_UNREACHABLE, unreachable);
    EXPECT_EQ(0, nearest);
}

}   // namespace

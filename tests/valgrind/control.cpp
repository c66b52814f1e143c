// SPDX-License-Identifier: MIT
// The positive control of the memcheck session: the program's start-up and one real frame, then,
// inside a display callback that freeglut calls, three faults of the kind the session must catch
// in our code: a jump on an uninitialised heap value, a write past a heap block, a block lost for
// good. control.sh runs it under memcheck with the session's options and suppressions and
// requires all three reports, so the suppressions cannot be hiding faults of ours that happen
// under freeglut's and the GL driver's frames.
#include "../mainwindow.h"

#include <GL/freeglut.h>
#include <stdlib.h>

static volatile int sink;
static void *volatile lost;
static int done;

__attribute__((noinline)) static void faults(int n)
{
    int *p = (int *)malloc(n * sizeof(int));   // n = 4, never written
    volatile int *vp = p;
    if (vp[1] > 3) sink = 1;                     // uninitialised value
    ((volatile char *)p)[n * sizeof(int)] = 1;   // one byte past the block
    free(p);
    lost = malloc(100);   // and dropped: definitely lost
    lost = nullptr;
}

static void faultyDisplay()
{
    displayMain();
    faults(4 + (int)viewer.windows.helpOpen);
    done = 1;
}

int main(int argc, char **argv)
{
    openMainWindow(&argc, argv);
    glutDisplayFunc(faultyDisplay);
    glutPostRedisplay();
    for (int i = 0; i < 2000 && !done; ++i) glutMainLoopEvent();
    return done ? 0 : 3;
}

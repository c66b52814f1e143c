// SPDX-License-Identifier: MIT
// No heap use by our code after start-up, in the running program: the program's own start-up and
// main window, then keys, special keys, menu choices, resizes and frames through the registered
// callbacks while every allocation on the main thread is counted and attributed by its stack
// (tests/heap_count.h). Our code must make none; the GL driver, Xlib and freeglut may. Needs an
// X server (tests/with-xvfb.sh).
#include "heap_count.h"
#include "mainwindow.h"

#include "app/callbacks.h"
#include "app/help.h"
#include "viewer/keys.h"
#include "viewer/viewer.h"

#include <gtest/gtest.h>   // before Xlib, whose Bool macro would clash with testing::Bool
#include <GL/freeglut.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

int gArgc;
char **gArgv;
int mainWin;

// The window is opened once, by the first test that needs it; start-up itself is not counted.
void ensureMainWindow()
{
    if (!mainWin) mainWin = openMainWindow(&gArgc, gArgv);
    glutSetWindow(mainWin);
}

std::string describe(const HeapCount &c)
{
    std::string s = std::to_string(c.ours) + " ours, " + std::to_string(c.theirs) + " theirs";
    for (int k = 0; k < c.objects; ++k) {
        const char *slash = strrchr(c.object[k], '/');
        s += std::string(k ? ", " : " (") + (slash ? slash + 1 : c.object[k]) + " " +
             std::to_string(c.perObject[k]);
    }
    if (c.objects) s += ")";
    Dl_info info;
    if (c.ours && dladdr(c.firstOurs, &info)) {   // the offset is what addr2line -e takes
        char where[64];
        snprintf(where, sizeof where, "; the first of ours returns to offset %#lx",
                 (unsigned long)((const char *)c.firstOurs - (const char *)info.dli_fbase));
        s += where + std::string(" of ") + info.dli_fname;
        if (info.dli_sname) s += std::string(" in ") + info.dli_sname;
    }
    return s;
}

// What each positive control allocates goes to a sink of its kind, so that no allocation can be
// left out; drainSinks releases each with its own call (the sanitized build checks the pairs).
int *volatile newSink;
int *volatile arraySink;
void *volatile alignedSink;
void *volatile mallocSink;
std::string *volatile stringSink;
std::vector<int> *volatile vectorSink;

__attribute__((noinline)) void ourNew()
{
    newSink = new int(1);
}
__attribute__((noinline)) void ourNewArray()
{
    arraySink = new int[4];
}
__attribute__((noinline)) void ourAlignedNew()
{
    alignedSink = ::operator new(64, std::align_val_t(64));
}
__attribute__((noinline)) void ourMalloc()
{
    mallocSink = malloc(24);
}
__attribute__((noinline)) void ourCalloc()
{
    mallocSink = calloc(3, 8);
}
__attribute__((noinline)) void ourRealloc()
{
    mallocSink = realloc(nullptr, 40);
}
__attribute__((noinline)) void ourPosixMemalign()
{
    void *p = nullptr;
    if (posix_memalign(&p, 32, 64) == 0) mallocSink = p;
}
__attribute__((noinline)) void ourStrdup()   // the allocation happens inside libc
{
    mallocSink = strdup("une ligne de texte");
}
__attribute__((noinline)) void ourString()   // and here inside libstdc++ or its inline code
{
    stringSink = new std::string(100, 'x');
}
__attribute__((noinline)) void ourVector()
{
    vectorSink = new std::vector<int>(10);
}

void drainSinks()
{
    delete newSink, newSink = nullptr;
    delete[] arraySink, arraySink = nullptr;
    if (alignedSink) ::operator delete(alignedSink, std::align_val_t(64)), alignedSink = nullptr;
    free(mallocSink), mallocSink = nullptr;
    delete stringSink, stringSink = nullptr;
    delete vectorSink, vectorSink = nullptr;
}

// The counter is only worth something if it sees our allocations, whichever entry point or
// runtime routine makes them, and puts a system library's on that library.
TEST(HeapCheck, CounterAttributesAllocations)
{
    struct Row {
        const char *name;
        void (*use)();
        long minOurs;
    };
    const Row rows[] = {
        {"new", ourNew, 1},
        {"new[]", ourNewArray, 1},
        {"aligned new", ourAlignedNew, 1},
        {"malloc", ourMalloc, 1},
        {"calloc", ourCalloc, 1},
        {"realloc", ourRealloc, 1},
        {"posix_memalign", ourPosixMemalign, 1},
        {"strdup inside libc", ourStrdup, 1},
        {"std::string", ourString, 2},   // the string record and its characters
        {"std::vector", ourVector, 2},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        HeapCount c;
        ASSERT_TRUE(heapCountBegin((void *)&displayMain)) << "no counting in this build";
        r.use();
        heapCountEnd(&c);
        drainSinks();
        EXPECT_GE(c.ours, r.minOurs) << describe(c);
        EXPECT_EQ(0, c.theirs) << describe(c);
    }

    HeapCount c;
    ASSERT_TRUE(heapCountBegin((void *)&displayMain));
    Region region = XCreateRegion();   // Xlib's own two mallocs, neither a tail call
    heapCountEnd(&c);
    XDestroyRegion(region);
    EXPECT_EQ(0, c.ours) << describe(c);
    EXPECT_EQ(2, c.theirs) << describe(c);
    ASSERT_EQ(1, c.objects);
    EXPECT_NE(nullptr, strstr(c.object[0], "libX11")) << c.object[0];
}

// Every character code but Escape and every kind of special code, through the callbacks: they
// change the viewer record and request a redisplay, and nothing on the way takes heap memory,
// ours or a library's.
TEST(HeapCheck, KeysTakeNoHeap)
{
    ensureMainWindow();
    const int specials[] = {0,   1,   5,   12,  99,  100, 101, 102, 103, 104, 105,     106,    107,
                            108, 109, 112, 113, 114, 115, 116, 117, 255, -1,  INT_MIN, INT_MAX};
    HeapCount c;
    ASSERT_TRUE(heapCountBegin((void *)&displayMain));
    for (int round = 0; round < 20; ++round) {
        for (int key = 0; key < 256; ++key)
            if (key != KEY_ESCAPE) keyboardMain((unsigned char)key, 10, 10);
        for (int key : specials) specialMain(key, 10, 10);
    }
    heapCountEnd(&c);
    EXPECT_EQ(0, c.ours + c.theirs) << describe(c);
}

// Frames, resizes and the help window, through GLUT's own dispatch: the driver, Xlib and
// freeglut may allocate, our callbacks (displayMain, reshapeMain, menuMain, displayHelp,
// reshapeHelp, drawScene, drawOverlay, overlayLines) must not.
TEST(HeapCheck, FramesMenuAndResizesTakeNoHeapOfOurs)
{
    ensureMainWindow();
    const char *keys = "xXyYzZlLtTrR7+-dfpVveE\x7f";
    HeapCount c;
    ASSERT_TRUE(heapCountBegin((void *)&displayMain));
    for (int frame = 0; frame < 200; ++frame) {
        keyboardMain((unsigned char)keys[frame % strlen(keys)], 0, 0);
        specialMain(GLUT_KEY_LEFT + frame % 9, 0, 0);
        if (frame % 40 == 20) {   // the help window, opened and closed again 40 frames later
            menuMain(HELP_MENU_ENTRY);
            glutSetWindow(mainWin);
        }
        if (frame % 50 == 25) glutReshapeWindow(640 + frame, 480 + frame / 2);
        pumpEvents(1);
        glutSetWindow(mainWin);
        displayMain();   // and once more directly, whatever GLUT decided to redraw
    }
    if (viewer.windows.helpOpen) menuMain(HELP_MENU_ENTRY);
    glutSetWindow(mainWin);
    pumpEvents(3);
    heapCountEnd(&c);
    printf("heap: 200 rounds of keys and frames, the help window opened 3 times, 4 resizes: %s\n",
           describe(c).c_str());
    EXPECT_EQ(0, c.ours) << describe(c);
    EXPECT_EQ(0, viewer.windows.helpOpen);
    EXPECT_NE(720, viewer.windows.winW) << "no resize reached reshapeMain";
}

}   // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    gArgc = argc, gArgv = argv;
    return RUN_ALL_TESTS();
}

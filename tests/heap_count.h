// SPDX-License-Identifier: MIT
// tests/heap_count.h -- counts the heap allocations made on the calling thread between
// heapCountBegin and heapCountEnd, and tells whose they are. Linked as the shared library
// heapcount, so that its allocation entry points stand before the C and C++ runtimes' (or, in a
// sanitized build, hooks into the sanitizer's allocator).
//
// An allocation belongs to the object of the first stack frame above the allocator that is not
// the C or C++ runtime (libc, libstdc++, libgcc_s, libm, the dynamic loader, the sanitizer
// runtime): strdup or std::string called by our code is ours; a malloc inside Mesa, Xlib or
// freeglut is theirs, even while one of our callbacks is further down the stack. "Ours" is the
// object that holds ourCode, the program's own code. A function of ours that ends in a tail call
// to an allocator leaves no frame and would be counted for its caller.
#ifndef TESTS_HEAP_COUNT_H
#define TESTS_HEAP_COUNT_H

enum { HEAP_OBJECTS_MAX = 16 };

struct HeapCount {
    long ours, theirs;
    const void *firstOurs;                  // return address into our code of the first one
    const char *object[HEAP_OBJECTS_MAX];   // the other objects that allocated, file names
    long perObject[HEAP_OBJECTS_MAX];       // and how often
    int objects;
};

// Starts counting on this thread (other threads, such as the GL driver's, are not counted).
// Returns 0, and counts nothing, when the allocations cannot be attributed in this build.
int heapCountBegin(const void *ourCode);
// Stops counting and writes what was counted since heapCountBegin.
HeapCount *heapCountEnd(HeapCount *count);

#endif

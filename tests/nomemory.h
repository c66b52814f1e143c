// SPDX-License-Identifier: MIT
// tests/nomemory.h -- a process whose every later malloc fails, for real: the address space is
// limited to what it maps now (RLIMIT_AS), then the heap's free memory is taken. Only for a child
// that ends soon after (a death test, a forked child): nothing is given back.
#ifndef TESTS_NOMEMORY_H
#define TESTS_NOMEMORY_H

#include <stdio.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define NOMEMORY_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NOMEMORY_SANITIZED 1
#endif
#endif

// The stack grown by some 512 KiB while it still may: under the limit it could not grow.
__attribute__((noinline)) inline void nomemoryStack()
{
    volatile char pad[512 * 1024];
    for (size_t i = 0; i < sizeof pad; i += 4096) pad[i] = 0;
}

// True once every malloc fails; false where that cannot be made (a sanitizer's allocator owns
// malloc and ends the process instead of returning null).
inline bool exhaustMemory()
{
#ifdef NOMEMORY_SANITIZED
    return false;
#else
    nomemoryStack();
    long pages = 0;
    FILE *statm = fopen("/proc/self/statm", "r");
    if (!statm) return false;
    const int read = fscanf(statm, "%ld", &pages);
    fclose(statm);
    if (read != 1 || pages <= 0) return false;
    const rlim_t mapped = (rlim_t)pages * (rlim_t)sysconf(_SC_PAGESIZE);
    const struct rlimit limit = {mapped, mapped};
    if (setrlimit(RLIMIT_AS, &limit) != 0) return false;
    // The heap's free chunks, then its last growth; none is freed. Kept in a volatile so that the
    // compiler cannot take the calls away.
    void *volatile taken;
    while ((taken = malloc(16)) != nullptr) {}
    return (taken = malloc(16)) == nullptr;
#endif
}

#endif

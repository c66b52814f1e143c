// SPDX-License-Identifier: MIT
// bench/startup/jitlog.cpp -- preloaded into a benchmark build (LD_PRELOAD), it writes one line to
// standard error for every function that llvmpipe's JIT hands out: the time (CLOCK_MONOTONIC, ns,
// comparable with the stage marks), the function's name (fs_variant_*, setup_variant_*,
// draw_llvm_vs_variant*: fragment, triangle set-up and vertex shader variants) and the time the
// look-up took, which is the machine-code generation when the module was not compiled yet.
// The driver reaches LLVM through its C interface, so taking over this one symbol is enough.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <dlfcn.h>
#include <stddef.h>
#include <stdio.h>
#include <time.h>

static long long jitNowNs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

extern "C" void *LLVMGetPointerToGlobal(void *engine, void *global)
{
    typedef void *Lookup(void *, void *);
    typedef const char *Name(void *, size_t *);
    static Lookup *real = (Lookup *)dlsym(RTLD_NEXT, "LLVMGetPointerToGlobal");
    static Name *name = (Name *)dlsym(RTLD_NEXT, "LLVMGetValueName2");
    const long long t0 = jitNowNs();
    void *address = real(engine, global);
    const long long t1 = jitNowNs();
    size_t length = 0;
    fprintf(stderr, "jit_ns %lld %s %.2f\n", t1, name(global, &length), (t1 - t0) / 1e6);
    return address;
}

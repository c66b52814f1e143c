// SPDX-License-Identifier: MIT
// The allocation counter behind tests/heap_count.h. In a plain build this library defines every
// allocation entry point of the C and C++ runtimes and forwards to glibc's allocator under its
// internal names; the program and every library it loads reach these definitions first. In a
// sanitized build the sanitizer owns those entry points: the counter hooks into its allocator
// instead. Either way a counted allocation is attributed by walking the stack (backtrace, dladdr).
#include "heap_count.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <stddef.h>
#include <string.h>

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define HEAP_COUNT_HOOKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEAP_COUNT_HOOKS 1
#endif
#endif

namespace {

// Only the counting thread's flags: llvmpipe's threads allocate at the same time.
__thread int counting __attribute__((tls_model("initial-exec")));
__thread int inside __attribute__((tls_model("initial-exec")));   // in note(): no recursion

const void *ourBase;    // load address of the object that holds our code
const void *selfBase;   // and of this library
HeapCount current;

bool isRuntime(const char *path)
{
    static const char *const names[] = {"libc.so",  "libstdc++.so", "libgcc_s.so", "libm.so",
                                        "ld-linux", "libasan.so",   "libubsan.so"};
    const char *slash = strrchr(path, '/');
    const char *file = slash ? slash + 1 : path;
    for (const char *name : names)
        if (strncmp(file, name, strlen(name)) == 0) return true;
    return false;
}

void attribute(const char *object)
{
    for (int k = 0; k < current.objects; ++k)
        if (current.object[k] == object || strcmp(current.object[k], object) == 0) {
            ++current.perObject[k];
            return;
        }
    if (current.objects < HEAP_OBJECTS_MAX) {
        current.object[current.objects] = object;
        current.perObject[current.objects++] = 1;
    }
}

// One allocation request on this thread: whose is it?
void note()
{
    if (!counting || inside) return;
    inside = 1;
    void *frames[64];
    const int n = backtrace(frames, 64);
    bool found = false;
    for (int i = 0; i < n && !found; ++i) {
        Dl_info info;
        if (!dladdr(frames[i], &info)) {   // code outside every object, such as JIT output
            ++current.theirs, attribute("(no object)"), found = true;
        } else if (info.dli_fbase == selfBase || isRuntime(info.dli_fname)) {
            continue;
        } else if (info.dli_fbase == ourBase) {
            if (current.ours++ == 0) current.firstOurs = frames[i];
            found = true;
        } else {
            ++current.theirs, attribute(info.dli_fname), found = true;
        }
    }
    if (!found) ++current.theirs, attribute("(runtime only)");
    inside = 0;
}

}   // namespace

#if defined(HEAP_COUNT_HOOKS)

extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void *, size_t),
                                                         void (*)(const volatile void *));

static void mallocHook(const volatile void *, size_t)
{
    note();
}

static void freeHook(const volatile void *)   // the runtime takes both hooks or neither
{
}

static bool canCount()
{
    static int installed = -1;
    if (installed < 0) {
        // With a runtime linked into the program itself its allocator frames would look like
        // our code: only a runtime of its own (GCC's libasan.so) can be told apart.
        Dl_info info;
        installed = dladdr((void *)&__sanitizer_install_malloc_and_free_hooks, &info) &&
                    info.dli_fbase != ourBase &&
                    __sanitizer_install_malloc_and_free_hooks(mallocHook, freeHook) != 0;
    }
    return installed;
}

#else

static bool canCount()
{
    return true;
}

// glibc's allocator under its internal names.
extern "C" {
void *__libc_malloc(size_t);
void *__libc_calloc(size_t, size_t);
void *__libc_realloc(void *, size_t);
void __libc_free(void *);
void *__libc_memalign(size_t, size_t);
void *__libc_valloc(size_t);
void *__libc_pvalloc(size_t);
}

static void *alignedBlock(size_t align, size_t n)
{
    note();
    return __libc_memalign(align < sizeof(void *) ? sizeof(void *) : align, n ? n : 1);
}

static void *newBlock(size_t n)
{
    note();
    void *p = __libc_malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    return p;
}

static void *newAligned(size_t n, std::align_val_t a)
{
    void *p = alignedBlock((size_t)a, n);
    if (!p) throw std::bad_alloc();
    return p;
}

extern "C" {
void *malloc(size_t n)
{
    note();
    return __libc_malloc(n);
}
void *calloc(size_t n, size_t size)
{
    note();
    return __libc_calloc(n, size);
}
void *realloc(void *p, size_t n)
{
    note();
    return __libc_realloc(p, n);
}
void *reallocarray(void *p, size_t n, size_t size)
{
    size_t bytes;
    if (__builtin_mul_overflow(n, size, &bytes)) return nullptr;
    note();
    return __libc_realloc(p, bytes);
}
void free(void *p)
{
    __libc_free(p);
}
void *memalign(size_t align, size_t n)
{
    return alignedBlock(align, n);
}
void *aligned_alloc(size_t align, size_t n)
{
    return alignedBlock(align, n);
}
int posix_memalign(void **out, size_t align, size_t n)
{
    void *p = alignedBlock(align, n);
    if (!p) return 12;   // ENOMEM
    *out = p;
    return 0;
}
void *valloc(size_t n)
{
    note();
    return __libc_valloc(n);
}
void *pvalloc(size_t n)
{
    note();
    return __libc_pvalloc(n);
}
}

void *operator new(size_t n)
{
    return newBlock(n);
}
void *operator new[](size_t n)
{
    return newBlock(n);
}
void *operator new(size_t n, const std::nothrow_t &) noexcept
{
    note();
    return __libc_malloc(n ? n : 1);
}
void *operator new[](size_t n, const std::nothrow_t &) noexcept
{
    note();
    return __libc_malloc(n ? n : 1);
}
void *operator new(size_t n, std::align_val_t a)
{
    return newAligned(n, a);
}
void *operator new[](size_t n, std::align_val_t a)
{
    return newAligned(n, a);
}
void *operator new(size_t n, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return alignedBlock((size_t)a, n);
}
void *operator new[](size_t n, std::align_val_t a, const std::nothrow_t &) noexcept
{
    return alignedBlock((size_t)a, n);
}
void operator delete(void *p) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p) noexcept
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
void operator delete(void *p, const std::nothrow_t &) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p, const std::nothrow_t &) noexcept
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
void operator delete(void *p, size_t, std::align_val_t) noexcept
{
    __libc_free(p);
}
void operator delete[](void *p, size_t, std::align_val_t) noexcept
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

#endif

int heapCountBegin(const void *ourCode)
{
    Dl_info info;
    if (!dladdr(ourCode, &info)) return 0;
    ourBase = info.dli_fbase;
    if (!dladdr((void *)&note, &info)) return 0;
    selfBase = info.dli_fbase;
    if (!canCount()) return 0;
    void *warm[4];
    inside = 1;
    backtrace(warm, 4);   // the first call loads the unwinder, which allocates
    inside = 0;
    memset(&current, 0, sizeof current);
    counting = 1;
    return 1;
}

HeapCount *heapCountEnd(HeapCount *count)
{
    counting = 0;
    *count = current;
    return count;
}

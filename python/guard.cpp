// SPDX-License-Identifier: MIT
// python/guard.cpp -- the start state, the interpreter's end, and batches over threads.
#include "python/guard.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

const Viewer &startState()
{
    static const Viewer &v = []() -> const Viewer & {
        CLocale c;
        return viewerStartRecord();
    }();
    return v;
}

bool finalizing()
{
#if PY_VERSION_HEX >= 0x030D0000
    return Py_IsFinalizing();
#else
    return _Py_IsFinalizing();
#endif
}

int machineCores()
{
    static const int cores = [] {
        cpu_set_t set;
        if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
            return CPU_COUNT(&set);
        const long online = sysconf(_SC_NPROCESSORS_ONLN);
        return online > 0 ? (int)online : 1;
    }();
    return cores;
}

namespace {

enum { MAX_THREADS = 1024 };

// What the threads of one batch share: the next block to take, the stop flag, and how many
// threads are still at work (the caller waits on done for that to reach 0). On the heap, and
// freed only once every thread is joined: a calling thread unwound by the interpreter's end
// leaves it to the threads still at work. For the same reason the threads are plain pthreads,
// whose handles need no destructor (a joinable std::thread destroyed by the unwinding would end
// the process).
struct Shared {
    BatchWork *work;
    Py_ssize_t count, block;
    std::atomic<Py_ssize_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable done;
    int running = 0;
    pthread_t threads[MAX_THREADS];
};

void *drain(void *shared)
{
    Shared *s = static_cast<Shared *>(shared);
    for (;;) {
        if (s->stop.load(std::memory_order_relaxed)) break;
        const Py_ssize_t begin = s->next.fetch_add(s->block);
        if (begin >= s->count) break;
        s->work->run(begin, begin + s->block < s->count ? begin + s->block : s->count, s->stop);
    }
    std::lock_guard<std::mutex> hold(s->lock);
    if (--s->running == 0) s->done.notify_all();
    return nullptr;
}

// How often the calling thread looks for a signal: well under the 100 ms a user may wait.
const std::chrono::milliseconds kSignalLook(50);

}   // namespace

bool runBatch(BatchWork &work, Py_ssize_t count, Py_ssize_t block, int workers,
              Py_ssize_t inlineItems)
{
    if (count <= 0) return true;
    const std::atomic<bool> never{false};
    if (count <= inlineItems) {
        withoutGil([&] { work.run(0, count, never); });
        return true;
    }
    if (workers <= 0) workers = machineCores();
    const Py_ssize_t blocks = (count + block - 1) / block;
    int threads = (int)(blocks < workers ? blocks : workers);
    if (threads > MAX_THREADS) threads = MAX_THREADS;
    Shared *s = new Shared;
    s->work = &work;
    s->count = count;
    s->block = block;
    int started = 0;
    s->running = threads;
    for (; started < threads; ++started)
        if (pthread_create(&s->threads[started], nullptr, drain, s) != 0) break;
    if (started < threads) {   // no more threads to be had: the others do the work
        std::lock_guard<std::mutex> hold(s->lock);
        s->running -= threads - started;
    }
    if (started == 0) {
        delete s;
        withoutGil([&] { work.run(0, count, never); });
        return true;
    }
    bool interrupted = false;
    for (;;) {
        bool finished;
        withoutGil([&] {
            std::unique_lock<std::mutex> hold(s->lock);
            finished = s->done.wait_for(hold, kSignalLook, [&] { return s->running == 0; });
        });
        if (finished) break;
        if (PyErr_CheckSignals() != 0) {
            s->stop.store(true);
            interrupted = true;
            break;
        }
    }
    withoutGil([&] {
        for (int k = 0; k < started; ++k) pthread_join(s->threads[k], nullptr);
    });
    delete s;
    return !interrupted;
}

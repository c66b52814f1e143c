// SPDX-License-Identifier: MIT
// python/guard.cpp -- the start state, the interpreter's end, and batches over a pool of threads.
#include "python/guard.h"

#include <pthread.h>
#include <sched.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>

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

// In a task of a dask.distributed worker (distributed.get_worker() answers in its threads), the
// worker's threads are the parallelism: a batch left at workers=None then takes the calling thread
// alone, so that kvo's threads do not multiply dask's. Looked at only for a batch that would
// take threads, and only when distributed is imported at all; with the GIL held.
bool inDaskTask()
{
    PyObject *distributed = PyDict_GetItemString(PyImport_GetModuleDict(), "distributed");
    if (!distributed) return false;
    PyObject *worker = PyObject_CallMethod(distributed, "get_worker", nullptr);
    if (!worker) {   // not in a worker's task: "No worker found"
        PyErr_Clear();
        return false;
    }
    Py_DECREF(worker);
    return true;
}

enum { MAX_THREADS = 1024 };

// What the threads of one batch share: the next block to take, the items not yet done, the stop
// flag, and how many threads are inside it (the caller waits on done for left or active to reach
// 0). On the heap, and freed only once no thread is inside: a calling thread unwound by the
// interpreter's end leaves it to the threads still at work. For the same reason the threads are
// plain pthreads, whose handles need no destructor (a joinable std::thread destroyed by the
// unwinding would end the process).
struct Shared {
    BatchWork *work;
    Py_ssize_t count, block;
    std::atomic<Py_ssize_t> next{0}, left{0};
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable done;
    int active = 0;   // under lock
};

void drain(Shared *s)
{
    for (;;) {
        if (s->stop.load(std::memory_order_relaxed)) break;
        const Py_ssize_t begin = s->next.fetch_add(s->block);
        if (begin >= s->count) break;
        const Py_ssize_t end = begin + s->block < s->count ? begin + s->block : s->count;
        s->work->run(begin, end, s->stop);
        if (s->left.fetch_sub(end - begin) == end - begin) {
            std::lock_guard<std::mutex> hold(s->lock);
            s->done.notify_all();
        }
    }
    std::lock_guard<std::mutex> hold(s->lock);
    if (--s->active == 0) s->done.notify_all();
}

void *drainThread(void *shared)
{
    drain(static_cast<Shared *>(shared));
    return nullptr;
}

// Threads kept from one batch to the next: starting 15 threads costs about as much as a third of
// a 10,000-target inverse batch spread over them. One batch at a time uses the pool; a batch
// started meanwhile by another Python thread starts threads of its own. The threads wait on wake
// for a job whose seats are not all taken; a seat is taken under lock, so that the caller, once
// it has closed the seats, knows every thread that will ever enter its job.
struct Pool {
    std::mutex lock;
    std::condition_variable wake;
    Shared *job = nullptr;
    int seats = 0;     // threads still to enter job
    int threads = 0;   // started, all of them detached
    bool busy = false;
};

// Never freed: detached threads wait on it until the process ends. A child forked while a thread
// held its lock has a pool with no threads and perhaps a held mutex: it starts a pool of its own.
Pool *pool = nullptr;
std::mutex poolMade;

void *poolThread(void *arg)
{
    Pool *p = static_cast<Pool *>(arg);
    for (;;) {
        Shared *s;
        {
            std::unique_lock<std::mutex> hold(p->lock);
            p->wake.wait(hold, [p] { return p->seats > 0; });
            --p->seats;
            s = p->job;
            std::lock_guard<std::mutex> inside(s->lock);
            ++s->active;
        }
        drain(s);
    }
    return nullptr;
}

Pool *thePool()
{
    std::lock_guard<std::mutex> hold(poolMade);
    if (!pool) {
        static bool forkHandled = false;
        if (!forkHandled) {
            pthread_atfork(nullptr, nullptr, [] {
                pool = nullptr;
                new (&poolMade) std::mutex;
            });
            forkHandled = true;
        }
        pool = new Pool;
    }
    return pool;
}

// Takes the pool for s with at least threads threads, or returns null (another batch has it, or no
// thread could be started).
Pool *takePool(Shared *s, int threads)
{
    Pool *p = thePool();
    std::lock_guard<std::mutex> hold(p->lock);
    if (p->busy) return nullptr;
    while (p->threads < threads) {
        pthread_t t;
        if (pthread_create(&t, nullptr, poolThread, p) != 0) break;
        pthread_detach(t);
        ++p->threads;
    }
    if (p->threads == 0) return nullptr;
    p->busy = true;
    p->job = s;
    p->seats = threads < p->threads ? threads : p->threads;
    p->wake.notify_all();
    return p;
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
    if (workers <= 0) workers = inDaskTask() ? 1 : machineCores();
    const Py_ssize_t blocks = (count + block - 1) / block;
    int threads = (int)(blocks < workers ? blocks : workers);
    if (threads > MAX_THREADS) threads = MAX_THREADS;
    Shared *s = new Shared;
    s->work = &work;
    s->count = count;
    s->block = block;
    s->left = count;
    // The pool for as many threads as the machine has cores; more, or a second batch at once, on
    // threads of their own.
    Pool *p = threads <= machineCores() ? takePool(s, threads) : nullptr;
    if (!p) {
        int started = 0;
        {
            std::lock_guard<std::mutex> hold(s->lock);
            for (; started < threads; ++started) {
                pthread_t t;
                if (pthread_create(&t, nullptr, drainThread, s) != 0) break;
                pthread_detach(t);
                ++s->active;
            }
        }
        if (started == 0) {   // no thread to be had: the caller does the work
            delete s;
            withoutGil([&] { work.run(0, count, never); });
            return true;
        }
    }
    bool interrupted = false;
    for (;;) {
        bool finished;
        withoutGil([&] {
            std::unique_lock<std::mutex> hold(s->lock);
            finished = s->done.wait_for(
                hold, kSignalLook, [&] { return s->left.load() == 0 || (!p && s->active == 0); });
        });
        if (finished) break;
        if (PyErr_CheckSignals() != 0) {
            s->stop.store(true);
            interrupted = true;
            break;
        }
    }
    withoutGil([&] {
        if (p) {   // seats not taken by now stay empty: the work is done or given up
            std::lock_guard<std::mutex> hold(p->lock);
            p->seats = 0;
        }
        std::unique_lock<std::mutex> hold(s->lock);
        s->done.wait(hold, [&] { return s->active == 0; });
    });
    if (p) {
        std::lock_guard<std::mutex> hold(p->lock);
        p->job = nullptr;
        p->busy = false;
    }
    delete s;
    return !interrupted;
}

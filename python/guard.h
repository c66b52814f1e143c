// SPDX-License-Identifier: MIT
// python/guard.h -- what every function of the module kvo runs under: the C locale for the core,
// the GIL given up for long work, owned references, and batches split over threads that a
// pending KeyboardInterrupt stops.
//
// Threads and the end of the process: the long calls (batches, the solver, the records) run
// without the GIL. A daemon thread may be inside one when Python finalises; taking the GIL back
// then would end the thread with pthread_exit, whose forced unwinding aborts the process if it
// meets a noexcept frame (pybind11's gil_scoped_release destructor is one). So the GIL is given
// back through the raw C API (withoutGil), a thread that finds the interpreter finalising after
// its work parks for good instead (the process is about to end; the finalising thread itself, in a
// __del__ of the teardown, keeps the GIL throughout), and no frame of the module holds a
// catch-all or a noexcept function around a call that can take the GIL back. Python objects held
// by the frames are plain pointers, or Refs that let go only while their thread holds the GIL: an
// unwound thread leaks them rather than touch a dying interpreter.
#ifndef PYTHON_GUARD_H
#define PYTHON_GUARD_H

#include "viewer/viewer.h"

#include <Python.h>

#include <locale.h>
#include <unistd.h>

#include <atomic>

// The core reads the robot rows and writes every number of kvo_pose's records with the C
// library's formatted I/O, whose decimal point is the locale's: under a locale with a decimal
// comma, which a notebook may have set, the rows would read "1.5" as 1 and the JSON would hold
// "1,5". While the core runs, the calling thread uses the C locale (uselocale is per thread; the
// rest of the process keeps its own).
class CLocale {
  public:
    CLocale() : saved_(c() ? uselocale(c()) : (locale_t)0) {}
    ~CLocale()
    {
        if (saved_) uselocale(saved_);
    }
    CLocale(const CLocale &) = delete;
    CLocale &operator=(const CLocale &) = delete;

  private:
    static locale_t c()
    {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", (locale_t)0);   // kept to the end
        return c;
    }
    locale_t saved_;
};

// The viewer's record before its first frame: the robot from its rows, the tool frame, the key
// steps. Built at import, under the C locale; the calls only read it, so they may run on several
// threads.
const Viewer &startState();

bool finalizing();

// Runs work() without the GIL and takes it back; see the top of the file. A thread that would be
// ended on taking it back sleeps until the process ends, as CPython's own threads do from 3.14 on.
// A thread that holds the GIL while the interpreter finalises is the finalising thread itself (a
// __del__ or a weakref callback run by the teardown; every other thread stops as it takes the GIL
// back): it keeps the GIL for the work and returns, for the teardown must go on.
template <class Work>
void withoutGil(Work &&work)
{
    if (finalizing()) {
        work();
        return;
    }
    PyThreadState *saved = PyEval_SaveThread();
    work();
    if (finalizing())
        for (;;) pause();
    PyEval_RestoreThread(saved);
}

// An owned reference, released only by a thread that holds the GIL (a thread unwound by
// pthread_exit does not).
class Ref {
  public:
    explicit Ref(PyObject *p = nullptr) : p_(p) {}
    ~Ref()
    {
        if (p_ && PyGILState_Check()) Py_DECREF(p_);
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    PyObject *get() const
    {
        return p_;
    }
    PyObject *release()
    {
        PyObject *p = p_;
        p_ = nullptr;
        return p;
    }
    void reset(PyObject *p)
    {
        if (p_) Py_DECREF(p_);
        p_ = p;
    }
    explicit operator bool() const
    {
        return p_ != nullptr;
    }

  private:
    PyObject *p_;
};

// --- Batches.

// The work of a batch: items [begin, end) at a time, by any thread, in any order; it never touches
// Python. A long item polls stop (at least every few milliseconds) and returns early once it is
// set; its results are then the caller's to drop.
class BatchWork {
  public:
    virtual void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &stop) = 0;

  protected:
    ~BatchWork() = default;
};

// The machine's cores this process may run on (at least 1), counted at the first call: the
// default of workers=.
int machineCores();

// Runs work over count items, in blocks of block items, on at most workers threads of their own
// (0: machineCores())
// while the calling thread, without the GIL, takes it back every 50 ms to look for a pending
// signal (KeyboardInterrupt among them). A batch of at most inlineItems items runs on the calling
// thread alone, without the GIL and without that look (it lasts a few milliseconds at most).
// Returns false, with the signal's exception set, when it stopped the work: the blocks begun then
// are finished or given up by their items, the others not begun.
bool runBatch(BatchWork &work, Py_ssize_t count, Py_ssize_t block, int workers,
              Py_ssize_t inlineItems);

// Runs work(stop), one long call that never touches Python, on a thread of the pool while the
// calling thread looks for a signal every 50 ms (runBatch): a signal sets stop, which work polls
// (between keys, between frames) to return early. False, with the signal's exception set, when
// it stopped the work.
template <class Work>
bool interruptible(Work &&work)
{
    struct One final : BatchWork {
        explicit One(Work &w) : w_(w) {}
        void run(Py_ssize_t, Py_ssize_t, const std::atomic<bool> &stop) override
        {
            w_(stop);
        }
        Work &w_;
    } one(work);
    return runBatch(one, 1, 1, 1, 0);
}

#endif

// SPDX-License-Identifier: MIT
// python/closed.cpp -- inverse_all of the module kvo: every configuration of a flange or a tool
// frame by the closed form, one target or an array of them over threads; and the result records
// and reasons that inverse and jog give too.
#include "python/closed.h"

#include "python/convert.h"
#include "python/docs.h"
#include "python/functions.h"
#include "python/signature.h"

#include "kinematics/closedform.h"

#include <math.h>
#include <memory>
#include <new>
#include <stddef.h>
#include <string.h>

namespace {

// Valid only while armResult is CLOSED_ARM_DERIVED; closedArm fills it once, and the batch threads
// then only read it.
ClosedArm arm;
// Negative means not run yet. A failure is kept as well, so later calls repeat its message without
// deriving again.
int armResult = -1;   // closedDerive's, once it ran

// Indexed by ResultKind and filled by addResultTypes, which must run before resultRecord is used.
PyTypeObject *resultTypes[RESULT_KINDS];

// A str array (NumPy's fixed-width UCS4) of names[codes[i]], or one str when nd is 0.
PyObject *names(const int *codes, int nd, const Py_intptr_t *dims, const char *(*name)(int))
{
    if (nd == 0) return PyUnicode_FromString(name(codes[0]));
    // Counted in characters; a longer name would be cut off, so a new reason or verdict may need a
    // larger width.
    enum { WIDTH = 11 };   // "unreachable", the longest
    // The item size is in bytes, 4 for each UCS4 character. The new array is contiguous, so the
    // flat index below reaches its items in order.
    Ref out(PyArray_New(&PyArray_Type, nd, const_cast<Py_intptr_t *>(dims), NPY_UNICODE, nullptr,
                        nullptr, WIDTH * 4, 0, nullptr));
    if (!out) return nullptr;
    Py_ssize_t count = 1;
    for (int d = 0; d < nd; ++d) count *= dims[d];
    Py_UCS4 *chars = static_cast<Py_UCS4 *>(PyArray_DATA(arrayOf(out.get())));
    for (Py_ssize_t i = 0; i < count; ++i) {
        const char *text = name(codes[i]);
        // text stops at its terminator, so the rest of the item is filled with zeros, which NumPy
        // drops on reading. Each byte becomes one character, so the names must be ASCII.
        for (int c = 0; c < WIDTH; ++c) chars[WIDTH * i + c] = *text ? (Py_UCS4)*text++ : 0;
    }
    return out.release();
}

const char *verdictName(int verdict)
{
    // Indexed by the verdict's code, so the order must follow the solver's numbering.
    static const char *const names[3] = {"reached", "singular", "unreachable"};
    return verdict >= 0 && verdict < 3 ? names[verdict] : "unknown";
}

// One target's solutions into the batch's storage at index i: 48 joint values, the count, the
// verdict, the miss and 8 free-joint masks.
struct AllOut {
    // The pointers are borrowed from the arrays inverseAll holds and must stay valid until the
    // batch ends. Target i owns entries 48 * i to 48 * i + 47 here: 8 branches of 6 joints.
    double *q;
    int *count;
    int *verdict;
    double *miss;
    int *free;
};

// Runs on the batch's threads, so it uses closedArmDerived, which touches no Python; closedArm
// must have succeeded before. Each index writes only its own entries, so no lock is needed.
void solveAll(const Frame *target, const AllOut &out, Py_ssize_t i)
{
    ClosedSolutions s;
    closedInverse(closedArmDerived(), target, nullptr, &s);
    memcpy(out.q + 48 * i, s.q, sizeof s.q);
    out.count[i] = s.count;
    out.verdict[i] = s.verdict;
    out.miss[i] = s.miss;
    memcpy(out.free + 8 * i, s.freeJoints, sizeof s.freeJoints);
}

// A batch of them, the targets read by the threads as inverse's are.
struct AllWork : TargetsWork {
    AllOut out;
    // A target that is not a frame leaves its outputs unwritten; that is harmless because
    // allFrames then makes inverseAll drop the whole result.
    void run(Py_ssize_t begin, Py_ssize_t end, const std::atomic<bool> &) override
    {
        Frame target;
        for (Py_ssize_t i = begin; i < end; ++i)
            if (targetAt(i, &target)) solveAll(&target, out, i);
    }
};

// A target is about a microsecond: batches up to this many run on the calling thread.
enum { INLINE_TARGETS = 16384, BLOCK_TARGETS = 1024 };

// The record parseArgs fills through the offsets in kAllParams; it must hold Arg fields only.
struct AllArgs {
    Arg target, frame, workers;
};

// Declared ahead because kInverseAll stores its address while its body refers to kInverseAll.
PyObject *inverseAll(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);

#define AT(f) offsetof(AllArgs, f)
const Param kAllParams[] = {
    {"target", AT(target), nullptr, PARAM_POSITIONAL, ""},
    {"frame", AT(frame), "'flange'", PARAM_KEYWORD, ""},
    {"workers", AT(workers), "None", PARAM_KEYWORD, ""},
};
#undef AT
const Signature kInverseAll = {
    "inverse_all", inverseAll,         KVO_PARAMS(kAllParams), "(solutions, count, flags)", 1,
    SUMMARY_NAMES, kInverseAllSummary, kInverseAllDoc};

// The branches' flags, the same for every target: (8, 3) bools, shoulder back, elbow down, wrist
// flipped.
PyObject *branchFlags()
{
    const Py_intptr_t dims[2] = {CLOSED_BRANCHES, 3};
    PyObject *flags = PyArray_SimpleNew(2, const_cast<Py_intptr_t *>(dims), NPY_BOOL);
    if (!flags) return nullptr;
    npy_bool *f = static_cast<npy_bool *>(PyArray_DATA(arrayOf(flags)));
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        // Row b belongs to solution row b, whose branch number carries the three choices as bits.
        f[3 * b] = (b & CLOSED_BACK) != 0;
        f[3 * b + 1] = (b & CLOSED_DOWN) != 0;
        f[3 * b + 2] = (b & CLOSED_FLIP) != 0;
    }
    return flags;
}

// NPY_INT is the C int, which lets the callers cast the data to int *. The contents start
// undefined, so the batch has to fill them.
PyObject *intArray(int nd, const Py_intptr_t *dims)
{
    return PyArray_New(&PyArray_Type, nd, const_cast<Py_intptr_t *>(dims), NPY_INT, nullptr,
                       nullptr, 0, 0, nullptr);
}

PyObject *inverseAll(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    // Zeroed because parseArgs leaves slots not given alone and takes a non-null value as already
    // given.
    AllArgs a = {};
    if (!parseArgs(kInverseAll, args, nargs, kwnames, &a)) return nullptr;
    Values tv;
    const char frameWanted[] = "a 4x4 frame (rotation and position, last row 0 0 0 1)";
    if (!readValues(&tv, a.target.value, MAX_DIMS, "target", frameWanted)) return nullptr;
    // The test on nd comes first, as the two dims read after it need at least two dimensions.
    if (tv.nd < 2 || tv.dims[tv.nd - 2] != 4 || tv.dims[tv.nd - 1] != 4)
        return bad("target: expected a 4x4 frame, or an array of them (..., 4, 4), got " +
                   given(tv, a.target.value));
    if (!finite(tv, "target", tv.nd > 2)) return nullptr;
    static const char *const frames[] = {"flange", "tool"};
    int frame = 0, workers;
    // choice gives 0 for flange and 1 for tool; with no frame given, 0 stays.
    if (a.frame.value && (frame = choice(a.frame.value, "frame", frames, 2)) < 0) return nullptr;
    if (!workerCount(a.workers.value, &workers)) return nullptr;
    // Derives the arm here, on the calling thread, where an error can be raised; the threads later
    // only fetch it.
    if (!closedArm()) return nullptr;

    // Shapes: the targets' leading ones L, then (8, 6) for the solutions, (8,) for the masks.
    const int lead = tv.nd - 2;
    Py_intptr_t dims[MAX_DIMS + 1];
    for (int d = 0; d < lead; ++d) dims[d] = tv.dims[d];
    const Py_ssize_t count = tv.n / 16;
    // One dims serves all the arrays, each reading as many entries as it needs. Targets of shape
    // (5, 4, 4) give lead 1 and dims 5, 8, 6: solutions (5, 8, 6), free (5, 8), count and miss
    // (5).
    dims[lead] = CLOSED_BRANCHES, dims[lead + 1] = JOINTS;
    Ref q(newArray(lead + 2, dims)), free(intArray(lead + 1, dims));
    Ref counts(intArray(lead, dims)), miss(newArray(lead, dims));
    if (!q || !free || !counts || !miss) return nullptr;
    // An empty batch still gets one element, and nothrow turns a failed allocation into
    // MemoryError instead of a C++ exception passing through Python.
    std::unique_ptr<int[]> verdicts(new (std::nothrow) int[count ? count : 1]);
    if (!verdicts) return PyErr_NoMemory();
    AllWork work;
    work.targets = tv.x;
    work.tool = frame == 1;
    // The count stands for no bad target, since each real index is below it.
    work.firstBad = count;
    work.out = {dataOf(q.get()), static_cast<int *>(PyArray_DATA(arrayOf(counts.get()))),
                verdicts.get(), dataOf(miss.get()),
                static_cast<int *>(PyArray_DATA(arrayOf(free.get())))};
    // A single target is checked ahead of the batch so that its error names "target" rather than
    // "target[0]".
    if (lead == 0) {
        Frame target;
        if (!frameFrom(&target, tv.x, "target")) return nullptr;
        work.firstBad = 1;
    }
    if (!runBatch(work, count, BLOCK_TARGETS, workers, INLINE_TARGETS)) return nullptr;
    if (!work.allFrames(count, "target")) return nullptr;
    // The order must match allFields in addResultTypes. The references pass to items; a null from
    // branchFlags or verdictNames is left for resultRecord to handle.
    PyObject *items[6] = {q.release(),    counts.release(),
                          branchFlags(),  verdictNames(verdicts.get(), lead, dims),
                          miss.release(), free.release()};
    if (lead == 0) {   // one target: the count and the miss as numbers
        // c and m take over the two arrays of no dimensions and free them once the numbers are
        // read out.
        Ref c(items[1]), m(items[4]);
        items[1] = PyLong_FromLong(*static_cast<int *>(PyArray_DATA(arrayOf(c.get()))));
        items[4] = PyFloat_FromDouble(*dataOf(m.get()));
    }
    return resultRecord(RESULT_SOLUTIONS, items, 6);
}

}   // namespace

const ClosedArm *closedArmDerived()
{
    return armResult == CLOSED_ARM_DERIVED ? &arm : nullptr;
}

const ClosedArm *closedArm()
{
    if (armResult < 0) armResult = closedDerive(&startState().model.robot, &arm);
    if (armResult == CLOSED_ARM_DERIVED) return &arm;
    const char *text = closedArmText(armResult);
    // The text is in cp1252, while PyErr_SetString would read it as UTF-8 and garble the accents.
    // If decoding fails, its own error stays set.
    Ref message(PyUnicode_Decode(text, (Py_ssize_t)strlen(text), "cp1252", "strict"));
    if (message) PyErr_SetObject(PyExc_RuntimeError, message.get());
    return nullptr;
}

bool TargetsWork::targetAt(Py_ssize_t i, Frame *target)
{
    if (!frameValid(target, targets + 16 * i)) {
        Py_ssize_t seen = firstBad.load();
        // Keeps the smallest bad index without a lock: a failed exchange reloads seen, and the
        // loop ends once i is no longer smaller. If 7 is stored, 4 replaces it and a later 9
        // changes nothing, whatever the order of the threads.
        while (i < seen && !firstBad.compare_exchange_weak(seen, i)) {}
        return false;
    }
    if (tool) towardsTool(target);
    return true;
}

bool TargetsWork::allFrames(Py_ssize_t count, const char *name)
{
    const Py_ssize_t bad = firstBad.load();
    if (bad >= count) return true;
    Frame target;   // frameFrom raises the message that names the first fault
    // The index is flat, also for several leading dimensions: in an array of shape (2, 3, 4, 4)
    // the target at [1, 0] is called target[3].
    frameFrom(&target, targets + 16 * bad, name + ("[" + std::to_string(bad) + "]"));
    return false;
}

void towardsTool(Frame *target)
{
    // Copied first, because target is both an input and the output of the call.
    const Frame tool = *target;
    frameRelative(target, &tool, &startState().model.toolFrame);
}

PyObject *reasonNames(const int *reasons, int nd, const Py_intptr_t *dims)
{
    return names(reasons, nd, dims, solveReasonName);
}

PyObject *verdictNames(const int *verdicts, int nd, const Py_intptr_t *dims)
{
    return names(verdicts, nd, dims, verdictName);
}

int addResultTypes(PyObject *module)
{
    static PyStructSequence_Field inverseFields[] = {
        {"q", "the joint values, radians"},
        {"code", "the solver's result: corrections applied, -2 or -3"},
        {"reason", "why: reached, budget, singular or unreachable"},
        {nullptr, nullptr}};
    static PyStructSequence_Field jogFields[] = {
        {"axe_deg", "the joint values after the jog, degrees"},
        {"oki", "the solver's result as the viewer shows it"},
        {"reason", "why: reached, cap, budget, singular or unreachable"},
        {nullptr, nullptr}};
    static PyStructSequence_Field allFields[] = {
        {"solutions", "(..., 8, 6) joint values, radians in (-pi, pi], NaN rows for no solution"},
        {"count", "the distinct configurations of each target"},
        {"flags", "(8, 3) bools per branch: shoulder back, elbow down, wrist flipped"},
        {"verdict", "reached, singular (a one-parameter family) or unreachable"},
        {"miss", "how far an unreachable target's wrist centre lies beyond the reach"},
        {"free", "(..., 8) per branch, bit k set when joint k + 1 is free"},
        {nullptr, nullptr}};
    // In the order of ResultKind. The last number is how many fields the tuple shows, so q, code =
    // inverse(...) unpacks two while reason is reached by name only.
    static PyStructSequence_Desc descs[RESULT_KINDS] = {
        {"kvo.InverseResult", "inverse's result: (q, code), and its reason by name", inverseFields,
         2},
        {"kvo.JogResult", "jog's result: (axe_deg, oki), and its reason by name", jogFields, 2},
        {"kvo.Solutions",
         "inverse_all's result: (solutions, count, flags), and verdict, miss and free by name",
         allFields, 3}};
    for (int k = 0; k < RESULT_KINDS; ++k) {
        resultTypes[k] = PyStructSequence_NewType(&descs[k]);
        if (!resultTypes[k]) return -1;
        // Shown as the tuples inverse and jog gave before their reasons: the fields read by name.
        resultTypes[k]->tp_repr = PyTuple_Type.tp_repr;
        // The slot was changed after the type was made ready, so Python's cached lookups for it
        // must be discarded.
        PyType_Modified(resultTypes[k]);
        const char *name = strchr(descs[k].name, '.') + 1;
        // PyModule_AddObject takes a reference only when it succeeds. This extra one is for the
        // module, and is given back on failure; resultTypes keeps its own.
        Py_INCREF(resultTypes[k]);
        if (PyModule_AddObject(module, name, (PyObject *)resultTypes[k]) != 0) {
            Py_DECREF(resultTypes[k]);
            return -1;
        }
    }
    return 0;
}

// Takes over the items whatever happens: a record steals them, otherwise they are released. A null
// item means its maker has already set the error. count covers the fields reached by name too, so
// it is 6 for kvo.Solutions, though only 3 show.
PyObject *resultRecord(ResultKind kind, PyObject *const *items, int count)
{
    bool whole = true;
    for (int k = 0; k < count; ++k) whole = whole && items[k];
    PyObject *record = whole ? PyStructSequence_New(resultTypes[kind]) : nullptr;
    for (int k = 0; k < count; ++k) {
        if (record)
            PyStructSequence_SetItem(record, k, items[k]);
        else
            Py_XDECREF(items[k]);
    }
    return record;
}

PyMethodDef *closedMethods()
{
    static const Signature *const functions[] = {&kInverseAll};
    // Being static, the table is built at the first call only, so inverse_all is listed once.
    static PyMethodDef *table = methodTable(functions, 1, nullptr);
    return table;
}

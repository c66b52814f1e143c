// SPDX-License-Identifier: MIT
// python/records.cpp -- explain and replay of the module kvo: kvo_pose's JSON records as
// dictionaries. They run poseMain, kvo_pose's whole command line, with --json into a memory
// stream, so their fields and values are the program's by construction.
#include "python/functions.h"

#include "python/convert.h"
#include "python/docs.h"
#include "python/signature.h"

#include "pose/cli.h"
#include "pose/keyseq.h"
#include "pose/poseinfo.h"

#include <ctype.h>
#include <stddef.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

PyObject *jsonLoads;   // json.loads, taken at import and kept

// A list of the JSON objects of text, one a line (kvo_pose --trace --json's records). A long trace
// takes seconds: a pending signal is looked for every few thousand lines.
PyObject *jsonLines(const std::string &text)
{
    Ref list(PyList_New(0));
    if (!list) return nullptr;
    for (size_t at = 0, n = 0; at < text.size(); ++n) {
        if (n % 4096 == 4095 && PyErr_CheckSignals() != 0) return nullptr;
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (end > at) {
            Ref s(PyUnicode_DecodeUTF8(text.data() + at, (Py_ssize_t)(end - at), "strict"));
            Ref record(s ? PyObject_CallOneArg(jsonLoads, s.get()) : nullptr);
            if (!record || PyList_Append(list.get(), record.get()) != 0) return nullptr;
        }
        at = end + 1;
    }
    return list.release();
}

// poseMain with args after the program's name; its JSON object as a dict, or with lines, the
// list of the objects of its lines. A replay of keys (keys) may be long: it runs interruptible,
// a KeyboardInterrupt stopping it between two keys.
PyObject *runPose(const std::vector<std::string> &args, bool lines = false, bool keys = false)
{
    std::vector<char *> argv{(char *)"kvo_pose"};
    for (const std::string &s : args) argv.push_back((char *)s.c_str());
    argv.push_back(nullptr);
    std::string text, message;
    int status;
    auto run = [&](const std::atomic<bool> *stop) {
        CLocale c;
        status = poseCapture((int)argv.size() - 1, argv.data(), &text, &message, stop);
    };
    if (!keys)
        withoutGil([&] { run(nullptr); });
    else if (!interruptible([&](const std::atomic<bool> &stop) { run(&stop); }))
        return nullptr;
    if (status == 1 && message.empty()) {
        // The solver's limit ended the replay: kvo_pose wrote the viewer's French message last,
        // after any records, without a line end (or with one, for a frame it could not draw).
        if (!text.empty() && text.back() == '\n') text.pop_back();
        const std::string said = text.substr(text.rfind('\n') + 1);
        Ref m(PyUnicode_Decode(said.data(), (Py_ssize_t)said.size(), "cp1252", "strict"));
        if (m) PyErr_SetObject(PyExc_RuntimeError, m.get());
        return nullptr;
    }
    if (status != 0) {
        // Only reached for something the checks here let through: the program's own first line.
        message = message.substr(0, message.find('\n'));
        if (message.rfind("kvo_pose: ", 0) == 0) message.erase(0, 10);
        if (status == 2) return bad(message);
        return fail(PyExc_RuntimeError, message.empty() ? "kvo_pose failed" : message);
    }
    if (lines) return jsonLines(text);
    Ref s(PyUnicode_DecodeUTF8(text.data(), (Py_ssize_t)text.size(), "strict"));
    return s ? PyObject_CallOneArg(jsonLoads, s.get()) : nullptr;
}

PyObject *explain(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);
PyObject *replay(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);

const Signature kExplain = {"explain", explain,       KVO_PARAMS(kAxeParams), "dict",
                            1,         SUMMARY_NAMES, kExplainSummary,        kExplainDoc};

struct ReplayArgs {
    Arg keys, start_deg, dql_deg, trace, link;
};
#define AT(f) offsetof(ReplayArgs, f)
const Param kReplayParams[] = {
    {"keys", AT(keys), "None", PARAM_POSITIONAL, ""},
    {"start_deg", AT(start_deg), "None", PARAM_POSITIONAL, "deg"},
    {"dql_deg", AT(dql_deg), "None", PARAM_POSITIONAL, "deg"},
    {"trace", AT(trace), "False", PARAM_POSITIONAL, ""},
    {"link", AT(link), "None", PARAM_KEYWORD, ""},
    {"start", AT(start_deg), "None", PARAM_KEYWORD, "deg"},
    {"dql", AT(dql_deg), "None", PARAM_KEYWORD, "deg"},
};
#undef AT
const Signature kReplay = {"replay",
                           replay,
                           KVO_PARAMS(kReplayParams),
                           "dict, or a list of dicts with trace",
                           4,
                           SUMMARY_DEFAULTS,
                           kReplaySummary,
                           kReplayDoc};

PyObject *explain(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    AxeArgs a = {};
    double axe[AXE_COUNT];
    const Py_ssize_t n =
        parseArgs(kExplain, args, nargs, kwnames, &a)
            ? values(axe, a.axe_deg.value, "axe_deg", JOINTS, AXE_COUNT, kAxeWanted)
            : -1;
    if (n < 0) return nullptr;
    // After "--" every argument is a value.
    std::vector<std::string> argv{"--explain", "--json", "--"};
    for (Py_ssize_t i = 0; i < n; ++i) argv.push_back(exact(axe[i]));
    return runPose(argv);
}

PyObject *replay(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    ReplayArgs a = {};
    if (!parseArgs(kReplay, args, nargs, kwnames, &a)) return nullptr;
    LinkState linked;
    if (!linkInto(&linked, a.link, &a.keys, &a.start_deg, &a.dql_deg)) return nullptr;
    if (!a.keys.value || a.keys.value == Py_None)
        return fail(PyExc_TypeError, "replay() needs the keys, or a page's link as link=");
    std::string sequence;
    if (!keyNames(&sequence, a.keys.value)) return nullptr;
    bool trace = false;
    if (a.trace.value) {
        const int truth = PyObject_IsTrue(a.trace.value);
        if (truth < 0) return nullptr;
        trace = truth;
    }
    std::vector<std::string> argv{"--json"};
    if (trace) argv.push_back("--trace");
    const Arg &dql = a.dql_deg, &start = a.start_deg;   // named as the caller named them
    if (dql.value && dql.value != Py_None) {
        double dQl;
        if (!jogLimitOf(dql.value, &dQl, dql.name)) return nullptr;
        argv.insert(argv.end(), {"--dql", exact(dQl)});
    }
    if (start.value && start.value != Py_None) {
        double axe[AXE_COUNT];
        const Py_ssize_t n = values(axe, start.value, start.name, JOINTS, AXE_COUNT, kAxeWanted);
        if (n < 0) return nullptr;
        argv.push_back("--from");
        for (Py_ssize_t i = 0; i < n; ++i) argv.push_back(exact(axe[i]));
    }
    argv.insert(argv.end(), {"--keys", sequence});
    return runPose(argv, trace, true);
}

}   // namespace

bool keyNames(std::string *sequence, PyObject *keysObj)
{
    std::vector<std::string> names;
    const bool joined = !PyUnicode_Check(keysObj);   // a list goes to kvo_pose joined by blanks
    if (!joined) {
        Py_ssize_t size;
        const char *c = PyUnicode_AsUTF8AndSize(keysObj, &size);
        if (!c) return false;
        const std::string s(c, size);
        *sequence = s;
        if (s.find('\0') != std::string::npos) {
            bad("keys: the sequence holds a NUL character");
            return false;
        }
        size_t at = 0;
        while ((at = s.find_first_not_of(" \t\n\v\f\r", at)) != std::string::npos) {
            size_t end = s.find_first_of(" \t\n\v\f\r", at);
            names.push_back(s.substr(at, end - at));
            at = end;
        }
    } else {
        Ref it(PyObject_GetIter(keysObj));
        if (!it) {
            PyErr_Clear();
            fail(PyExc_TypeError,
                 "keys: expected a string of key names separated by blanks, or a list of names, "
                 "got " +
                     shown(keysObj));
            return false;
        }
        while (PyObject *raw = PyIter_Next(it.get())) {
            Ref item(raw);
            Py_ssize_t size;
            const char *c = PyUnicode_Check(raw) ? PyUnicode_AsUTF8AndSize(raw, &size) : nullptr;
            if (!c) {
                PyErr_Clear();
                fail(PyExc_TypeError, "keys: every name must be a string, got " + shown(raw));
                return false;
            }
            names.push_back(std::string(c, size));
        }
        if (PyErr_Occurred()) return false;
    }
    for (size_t i = 0; i < names.size(); ++i) {
        // One word each: a key name, or NAME*N for N presses of it (kvo_pose's key sequence).
        const char *word = names[i].c_str();
        KeyRun run;
        const int one = names[i].find('\0') == std::string::npos && keyRunNext(&word, &run) &&
                        *word == '\0' && !isspace((unsigned char)names[i][0]);
        if (!one || run.fault != KEY_RUN_OK) {
            Ref name(PyUnicode_DecodeUTF8(names[i].data(), (Py_ssize_t)names[i].size(), "replace"));
            const std::string shownName = name ? shown(name.get()) : names[i];
            if (one && run.fault == KEY_RUN_BAD_COUNT)
                bad("keys: " + shownName + " repeats its key a bad number of times (key " +
                    std::to_string(i + 1) + "): write NAME*N with N from 1 to " +
                    std::to_string(KEY_REPEAT_MAX));
            else
                bad("keys: unknown key name " + shownName + " (key " + std::to_string(i + 1) +
                    "); the names are those of kvo_pose --help");
            return false;
        }
        if (joined) *sequence += (i ? " " : "") + names[i];
    }
    return true;
}

PyMethodDef *recordMethods()
{
    if (!jsonLoads) {
        Ref json(PyImport_ImportModule("json"));
        jsonLoads = json ? PyObject_GetAttrString(json.get(), "loads") : nullptr;   // kept
        if (!jsonLoads) return nullptr;
    }
    static const Signature *const functions[] = {&kExplain, &kReplay};
    static PyMethodDef *table = methodTable(functions, 2, nullptr);
    return table;
}

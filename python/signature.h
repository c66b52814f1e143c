// SPDX-License-Identifier: MIT
// python/signature.h -- the parameters of the module kvo's functions, described once: per function
// a table of rows (name, the slot it fills, default, unit), from which the call's arguments are
// sorted into the function's record by name, the docstring's two signature lines are made, and
// the function's line of the module summary. Converting the arguments is the function's own work
// (python/convert.h), in the order its messages need.
#ifndef PYTHON_SIGNATURE_H
#define PYTHON_SIGNATURE_H

#include <Python.h>

#include <stddef.h>

#include <string>

// One argument as the function reads it: the object given (null: left out, a borrowed reference)
// and the name the caller gave it by, for the messages (null when left out).
struct Arg {
    PyObject *value;
    const char *name;
};

enum ParamKind {
    PARAM_POSITIONAL,   // by position or by name
    PARAM_KEYWORD,      // by name only
};

// A row: the parameter's name, the Arg of the function's record it fills (offsetof), its default
// as the signature shows it (null: required), how it is passed, and its unit ("rad", "deg", "px",
// "ms", or "" for a length in the arm's units, a count, a choice). A row whose slot an earlier row
// fills too is that parameter's older name (an alias): keyword-only, left out of the documented
// call, and an error when both names are given.
struct Param {
    const char *name;
    size_t at;
    const char *shown;
    ParamKind kind;
    const char *unit;
};

// The one parameter of joints and explain, a pose in degrees, and the record it fills.
struct AxeArgs {
    Arg axe_deg;
};
extern const Param kAxeParams[1];

// How the module summary writes the call: its first parameters by name (picture(keys)), with
// their defaults (replay(keys, start_deg=None, ...)), or the optional ones as name=...
enum SummaryForm { SUMMARY_NAMES, SUMMARY_DEFAULTS, SUMMARY_ELIDED };

// A table and its row count, for a Signature.
#define KVO_PARAMS(table) table, (int)(sizeof(table) / sizeof *(table))

using FastFunction = PyObject *(*)(PyObject *, PyObject *const *, Py_ssize_t, PyObject *);

struct Signature {
    const char *name;
    FastFunction call;
    const Param *params;
    int count;
    const char *returns;   // what the documented call gives, after " -> "; null: nothing
    int summaryParams;     // the module summary's call shows the first summaryParams of them
    SummaryForm summaryForm;
    const char *summary;   // the module summary's text beside the call, a line per '\n'
    const char *doc;       // the docstring after its signature lines
};

// Sorts the vectorcall's arguments into record (a struct of Args, one per slot, zeroed by the
// caller) by the rows' names: the positional rows by position, every row by name. TypeError, as
// CPython words it, for too many positional arguments, an unknown keyword, a parameter given
// twice, a missing required one, or both names of one parameter; false then.
bool parseArgs(const Signature &s, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames,
               void *record);

// The docstring: the signature line CPython reads ("name($module, /, q, *, out=None)\n--\n\n"),
// the call as help() shows it without the aliases ("name(q, *, out=None) -> R"), then s.doc.
std::string docOf(const Signature &s);
// The function's lines in the module summary: the call, then the summary text beside it.
std::string summaryOf(const Signature &s);

// A method table of the functions sigs (count of them), their docstrings made once and kept for
// the process, followed by the entries of extra (up to its null entry). Each signature is kept
// for moduleSummary too, in the order the tables are made.
PyMethodDef *methodTable(const Signature *const *sigs, int count, const PyMethodDef *extra);
// The summary lines of every function of the tables made so far, in their order.
std::string moduleSummary();
// Those functions' tables as Python data, for the tests that hold the stub and the documentation
// to them: {name: ((parameter, default or None, 'positional' or 'keyword', unit, the name it is
// an older name of, or None), ...)}. A new reference, or null with the error set.
PyObject *parameterTables();

#endif

// SPDX-License-Identifier: MIT
// python/args.cpp -- the parameters of the module kvo's functions: sorting a vectorcall's
// arguments by name, aliases, choices and the worker count.
#include "python/convert.h"

#include <string.h>

// --- Arguments.

bool arguments(const char *function, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames,
               const char *const *names, int count, int required, PyObject **out, int positional)
{
    if (positional < 0) positional = count;
    if (nargs > positional) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %d arguments (%zd given)", function,
                     positional, nargs);
        return false;
    }
    for (int k = 0; k < count; ++k) out[k] = k < nargs ? args[k] : nullptr;
    const Py_ssize_t named = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t i = 0; i < named; ++i) {
        PyObject *key = PyTuple_GET_ITEM(kwnames, i);
        const char *name = PyUnicode_AsUTF8(key);
        if (!name) return false;
        int k = 0;
        while (k < count && strcmp(names[k], name) != 0) ++k;
        if (k == count) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%s'", function,
                         name);
            return false;
        }
        if (out[k]) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", function,
                         name);
            return false;
        }
        out[k] = args[nargs + i];
    }
    for (int k = 0; k < required; ++k)
        if (!out[k]) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", function,
                         names[k]);
            return false;
        }
    return true;
}

PyObject *oneArgument(const char *function, PyObject *const *args, Py_ssize_t nargs,
                      PyObject *kwnames, const char *name)
{
    if (nargs == 1 && !kwnames) return args[0];
    const char *names[] = {name};
    PyObject *arg;
    return arguments(function, args, nargs, kwnames, names, 1, 1, &arg) ? arg : nullptr;
}

bool aliased(PyObject **value, PyObject *alias, const char *function, const char *name,
             const char *aliasName, const char **used)
{
    *used = alias ? aliasName : name;
    if (!alias) return true;
    if (*value) {
        PyErr_Format(PyExc_TypeError, "%s() got both '%s' and '%s', two names of one argument",
                     function, name, aliasName);
        return false;
    }
    *value = alias;
    return true;
}

int choice(PyObject *obj, const char *what, const char *const *choices, int count)
{
    const char *s = PyUnicode_Check(obj) ? PyUnicode_AsUTF8(obj) : nullptr;
    if (s)
        for (int k = 0; k < count; ++k)
            if (strcmp(s, choices[k]) == 0) return k;
    PyErr_Clear();
    std::string list;
    for (int k = 0; k < count; ++k) list += std::string(k ? ", " : "") + "'" + choices[k] + "'";
    bad(std::string(what) + ": " + shown(obj) + " is not one of " + list);
    return -1;
}

bool workerCount(PyObject *obj, int *workers)
{
    if (!obj || obj == Py_None) {
        *workers = 0;   // the machine's cores, counted only if a batch needs threads
        return true;
    }
    if (!PyLong_Check(obj) || PyBool_Check(obj)) {
        fail(PyExc_TypeError, "workers: expected a whole number or None, got " + shown(obj));
        return false;
    }
    int overflow = 0;
    const long long n = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (overflow || n < 1 || n > 1024) {
        bad("workers: " + shown(obj) + " is not a thread count from 1 to 1024");
        return false;
    }
    *workers = (int)n;
    return true;
}

// SPDX-License-Identifier: MIT
// python/args.cpp -- the parameters of the module kvo's functions: sorting a vectorcall's
// arguments by the rows of its signature, the signature lines and the summary made from them,
// choices and the worker count.
#include "python/convert.h"
#include "python/signature.h"

#include <string.h>

#include <string>
#include <vector>

// --- Arguments.

namespace {

// The row's at is a byte offset into the caller's record, so the record must be a struct of Arg
// fields and the offsets must come from that same struct. Rows with equal offsets share one slot,
// which is what makes one row an older name of another.
Arg &slotOf(void *record, const Param &p)
{
    return *reinterpret_cast<Arg *>(static_cast<char *>(record) + p.at);
}

// The row that first names p's slot: the parameter itself (p, unless p is an alias).
const Param &ownerOf(const Signature &s, const Param &p)
{
    // The loop needs no bound as long as p is a row of s: it then stops at p itself at the latest.
    for (int k = 0;; ++k)
        if (s.params[k].at == p.at) return s.params[k];
}

enum { MAX_PARAMS = 32 };   // rows of the longest table (movie's has 17)

}   // namespace

bool parseArgs(const Signature &s, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames,
               void *record)
{
    // positional counts the leading positional rows; required ends one past the last of them
    // without a default. For inverse_all, with target before two keyword rows, both are 1.
    int positional = 0, required = 0;
    for (; positional < s.count && s.params[positional].kind == PARAM_POSITIONAL; ++positional)
        if (!s.params[positional].shown) required = positional + 1;
    // Besides raising the error, this keeps nargs within the table, so the row lookups by position
    // below stay in range.
    if (nargs > positional) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %d arguments (%zd given)", s.name,
                     positional, nargs);
        return false;
    }
    if (!kwnames) {   // by position only (the common call): no name to look up, no alias given
        if (nargs < required) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", s.name,
                         s.params[nargs].name);
            return false;
        }
        // Slots not given stay untouched, so the caller must pass a zeroed record. The values are
        // borrowed from args and are not to be released.
        for (int k = 0; k < nargs; ++k) slotOf(record, s.params[k]) = {args[k], s.params[k].name};
        return true;
    }
    // Each name on its own first, as given; then the older names join their parameter's.
    if (s.count > MAX_PARAMS) {   // a table grown past the room below: refused, not overrun
        PyErr_Format(PyExc_SystemError, "%s() has %d parameters, more than %d", s.name, s.count,
                     (int)MAX_PARAMS);
        return false;
    }
    PyObject *given[MAX_PARAMS];
    // given is filled per row, not per slot, so that a name repeated and two names of one argument
    // get different messages.
    for (int k = 0; k < s.count; ++k) given[k] = k < nargs ? args[k] : nullptr;
    const Py_ssize_t named = kwnames ? PyTuple_GET_SIZE(kwnames) : 0;
    for (Py_ssize_t i = 0; i < named; ++i) {
        const char *name = PyUnicode_AsUTF8(PyTuple_GET_ITEM(kwnames, i));
        // The conversion has set its own error, for instance for a string with a lone surrogate.
        if (!name) return false;
        int k = 0;
        while (k < s.count && strcmp(s.params[k].name, name) != 0) ++k;
        if (k == s.count) {
            PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%s'", s.name,
                         name);
            return false;
        }
        // Catches a row filled by position and again by name, as in f(x, target=y).
        if (given[k]) {
            PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%s'", s.name,
                         name);
            return false;
        }
        // A vectorcall puts the keyword values right after the positional ones, in the order of
        // kwnames.
        given[k] = args[nargs + i];
    }
    // Stops at the first row with a default, so rows without one must lead the table to be checked
    // here.
    for (int k = 0; k < s.count && !s.params[k].shown; ++k)
        if (!given[k]) {
            PyErr_Format(PyExc_TypeError, "%s() missing required argument '%s'", s.name,
                         s.params[k].name);
            return false;
        }
    for (int k = 0; k < s.count; ++k) {
        if (!given[k]) continue;
        Arg &slot = slotOf(record, s.params[k]);
        if (slot.value) {   // given by its own name before: this row is an older name of it
            PyErr_Format(PyExc_TypeError, "%s() got both '%s' and '%s', two names of one argument",
                         s.name, ownerOf(s, s.params[k]).name, s.params[k].name);
            return false;
        }
        // The slot keeps the name the caller used, which may be the older one.
        slot.value = given[k];
        slot.name = s.params[k].name;
    }
    return true;
}

const Param kAxeParams[1] = {{"axe_deg", 0, nullptr, PARAM_POSITIONAL, "deg"}};

// Returns a borrowed reference, or null with the error set. A lone positional argument skips the
// parsing; other calls go through parseArgs for its messages.
PyObject *oneArgument(const char *function, PyObject *const *args, Py_ssize_t nargs,
                      PyObject *kwnames, const char *name)
{
    if (nargs == 1 && !kwnames) return args[0];
    // A table of one required row at offset 0, so the single Arg below serves as the whole record.
    const Param param = {name, 0, nullptr, PARAM_POSITIONAL, ""};
    const Signature s = {function, nullptr, &param, 1, nullptr, 0, SUMMARY_NAMES, "", ""};
    Arg arg = {nullptr, nullptr};
    return parseArgs(s, args, nargs, kwnames, &arg) ? arg.value : nullptr;
}

// --- Signatures.

namespace {

bool isAlias(const Signature &s, const Param &p)
{
    // Compares addresses, so p must be a reference into s.params; a copy of a row would always
    // count as an alias.
    return &ownerOf(s, p) != &p;
}

// The parameters as a signature writes them, "q, jacobian='flange', *, out=None", with or
// without the aliases.
std::string paramList(const Signature &s, bool aliases)
{
    std::string list;
    bool starred = false;
    for (int k = 0; k < s.count; ++k) {
        const Param &p = s.params[k];
        if (!aliases && isAlias(s, p)) continue;
        if (!list.empty()) list += ", ";
        // The star goes in once, before the first keyword row: inverse_all gives "target, *,
        // frame='flange', workers=None".
        if (p.kind == PARAM_KEYWORD && !starred) list += "*, ", starred = true;
        list += p.name;
        if (p.shown) list += std::string("=") + p.shown;
    }
    return list;
}

// A static inside a function is built at first use, so the list exists whenever a table is made.
// methodTable appends to it; parameterTables and moduleSummary read it in that order.
std::vector<const Signature *> &listed()
{
    static std::vector<const Signature *> signatures;   // kept for the process
    return signatures;
}

}   // namespace

std::string docOf(const Signature &s)
{
    // CPython takes the part up to the "--" line as the text signature and leaves it out of
    // __doc__. The readable line after it therefore repeats the call, without aliases.
    std::string doc = std::string(s.name) + "($module, /, " + paramList(s, true) + ")\n--\n\n" +
                      s.name + "(" + paramList(s, false) + ")";
    if (s.returns) doc += std::string(" -> ") + s.returns;
    return doc + "\n\n" + s.doc;
}

std::string summaryOf(const Signature &s)
{
    enum { COLUMN = 23 };   // where the text beside the calls starts
    std::string call = std::string(s.name) + "(";
    for (int k = 0; k < s.summaryParams; ++k) {
        const Param &p = s.params[k];
        call += std::string(k ? ", " : "") + p.name;
        if (p.shown && s.summaryForm == SUMMARY_DEFAULTS) call += std::string("=") + p.shown;
        if (p.shown && s.summaryForm == SUMMARY_ELIDED) call += "=...";
    }
    call += ")";
    const std::string indent(COLUMN, ' ');
    // "inverse_all(target)" has 19 characters and gets 4 spaces; a call of 23 or more stands on
    // its own line, with the text below it.
    std::string lines =
        call.size() < COLUMN ? call + std::string(COLUMN - call.size(), ' ') : call + "\n" + indent;
    // Each line break in the summary is followed by the indent, so further lines stay in the
    // column.
    for (const char *p = s.summary; *p; ++p)
        lines += *p == '\n' ? "\n" + indent : std::string(1, *p);
    return lines + "\n";
}

// The signatures are listed by address and must outlive the module. Each call lists them again, so
// a table should be built once. extra may be null, else it ends with a null name.
PyMethodDef *methodTable(const Signature *const *sigs, int count, const PyMethodDef *extra)
{
    int extras = 0;
    while (extra && extra[extras].ml_name) ++extras;
    // CPython keeps pointers to the entries and their doc strings, so neither may be freed; the
    // extra entry is the null terminator.
    PyMethodDef *table = new PyMethodDef[count + extras + 1];   // kept for the process
    for (int k = 0; k < count; ++k) {
        const Signature &s = *sigs[k];
        const char *doc = (new std::string(docOf(s)))->c_str();   // kept too
        // The call takes four arguments, unlike PyCFunction; the flags tell CPython its real form,
        // and the step through void (*)() avoids the compiler's cast warning.
        table[k] = {s.name, reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(s.call)),
                    METH_FASTCALL | METH_KEYWORDS, doc};
        listed().push_back(&s);
    }
    for (int k = 0; k < extras; ++k) table[count + k] = extra[k];
    table[count + extras] = {nullptr, nullptr, 0, nullptr};
    return table;
}

// Maps each function's name to a tuple of rows (name, default, kind, unit, owner), where a null
// text becomes None. The owner is set for aliases only.
PyObject *parameterTables()
{
    Ref tables(PyDict_New());
    if (!tables) return nullptr;
    for (const Signature *s : listed()) {
        Ref rows(PyTuple_New(s->count));
        if (!rows) return nullptr;
        for (int k = 0; k < s->count; ++k) {
            const Param &p = s->params[k];
            const char *owner = isAlias(*s, p) ? ownerOf(*s, p).name : nullptr;
            PyObject *row =
                Py_BuildValue("(szszz)", p.name, p.shown,
                              p.kind == PARAM_KEYWORD ? "keyword" : "positional", p.unit, owner);
            if (!row) return nullptr;
            PyTuple_SET_ITEM(rows.get(), k, row);   // stolen
        }
        // The dict takes its own reference, so rows still releases the one it holds.
        if (PyDict_SetItemString(tables.get(), s->name, rows.get()) != 0) return nullptr;
    }
    return tables.release();
}

// Covers only functions whose methodTable call has already run.
std::string moduleSummary()
{
    std::string lines;
    for (const Signature *s : listed()) lines += summaryOf(*s);
    return lines;
}

int choice(PyObject *obj, const char *what, const char *const *choices, int count)
{
    const char *s = PyUnicode_Check(obj) ? PyUnicode_AsUTF8(obj) : nullptr;
    if (s)
        for (int k = 0; k < count; ++k)
            if (strcmp(s, choices[k]) == 0) return k;
    // A failed UTF-8 conversion leaves an error set; it is dropped so that the message below
    // replaces it.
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
    // bool is a subclass of int, so without this test True would pass as 1 worker.
    if (!PyLong_Check(obj) || PyBool_Check(obj)) {
        fail(PyExc_TypeError, "workers: expected a whole number or None, got " + shown(obj));
        return false;
    }
    int overflow = 0;
    // A number too large, such as 2**70, sets overflow and raises nothing, so it gets the same
    // range message as 0 or 1025.
    const long long n = PyLong_AsLongLongAndOverflow(obj, &overflow);
    if (overflow || n < 1 || n > 1024) {
        bad("workers: " + shown(obj) + " is not a thread count from 1 to 1024");
        return false;
    }
    *workers = (int)n;
    return true;
}

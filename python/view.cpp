// SPDX-License-Identifier: MIT
// python/view.cpp -- view of the module kvo: the live viewer in a notebook cell, and the link to
// a state both ways. A View is the browser build's one file kvo_visu.html (its page, JavaScript
// and wasm in one), which lies beside the module in a build tree and in share/kvo-visu/ under the
// prefix of an installed one, shown in a frame with sandbox="allow-scripts" through srcdoc, its
// state in the file's #kvo-state block: no server, no extension, no message to the kernel. Its link
// is the page's link to that state (#keys=...&from=...&dql=...), which replay and picture read
// back, as they read the one the page's "Lien vers cet état" copies.
#include "python/functions.h"

#include "python/convert.h"
#include "python/docs.h"
#include "python/signature.h"

#include "pose/options.h"

#include <stddef.h>
#include <string.h>

#include <string>

namespace {

// Set once by addViewType, which has to run before the first call of view. The pointer owns a
// reference of its own, so the function stays alive even if the module's _new_view is rebound or
// deleted.
PyObject *newView;   // kvo._new_view(fragment, width, height): a View, kept

// The frame's size in pixels: the main window (720 x 576) and the page's margins and link row.
constexpr long kWidth = 760, kHeight = 680, kSizeMax = 8192;

struct ViewArgs {
    Arg keys, start_deg, dql_deg, q, width, height;
};

// Declared ahead because kView holds its address while its body reads kView to sort the arguments.
PyObject *view(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames);

#define AT(f) offsetof(ViewArgs, f)
// Every row shows a default, so none is required and view() alone is a valid call. The start in
// degrees may come by position; the start in radians and the frame's size go by name only, so a
// bare second argument is read as degrees.
const Param kViewParams[] = {
    {"keys", AT(keys), "None", PARAM_POSITIONAL, ""},
    {"start_deg", AT(start_deg), "None", PARAM_POSITIONAL, "deg"},
    {"dql_deg", AT(dql_deg), "None", PARAM_POSITIONAL, "deg"},
    {"q", AT(q), "None", PARAM_KEYWORD, "rad"},
    {"width", AT(width), "None", PARAM_KEYWORD, "px"},
    {"height", AT(height), "None", PARAM_KEYWORD, "px"},
};
#undef AT
// The 3 with SUMMARY_NAMES makes the module summary show view(keys, start_deg, dql_deg), leaving
// out the keyword-only rows.
const Signature kView = {"view",       view,    KVO_PARAMS(kViewParams), "View", 3, SUMMARY_NAMES,
                         kViewSummary, kViewDoc};

// A key name as the link writes it: the characters a fragment takes as they are, the rest %XX.
void escapeInto(std::string *out, const std::string &s)
{
    // Left out on purpose are & and =, which separate the link's parts, # and %, and also < and
    // the double quote. A key name can therefore neither split the fragment nor end the script
    // element that View puts it in.
    static const char kept[] = "-._~!$'()*+,;:@/?";
    for (unsigned char c : s) {
        // strchr also finds the string's terminator, so without the test of c a zero byte would
        // count as kept.
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            (c && strchr(kept, c))) {
            *out += (char)c;
        } else {
            // Room for the percent sign, two hex digits and the terminator: a space gives %20. The
            // loop variable is unsigned, so a UTF-8 byte such as 0xC3 prints as %C3 and is not
            // sign-extended.
            char x[4];
            snprintf(x, sizeof x, "%%%02X", c);
            *out += x;
        }
    }
}

// A whole number of pixels from 1 to kSizeMax, or the default for None.
bool pixels(long *v, PyObject *obj, const char *what, long fallback)
{
    *v = fallback;
    if (!obj || obj == Py_None) return true;
    long long n;
    // fail and bad are used here for the error they set; the comma operator then makes the result
    // false.
    if (!wholeNumber(obj, &n))
        return fail(PyExc_TypeError,
                    std::string(what) + ": expected a whole number of pixels, got " + shown(obj)),
               false;
    // Both ends are allowed: 1 and 8192 pass, 0 and 8193 raise. The check comes before the
    // narrowing to long.
    if (n < 1 || n > kSizeMax)
        return bad(std::string(what) + ": " + shown(obj) + " is out of range: 1 to " +
                   std::to_string(kSizeMax) + " pixels"),
               false;
    *v = long(n);
    return true;
}

PyObject *view(PyObject *, PyObject *const *args, Py_ssize_t nargs, PyObject *kwnames)
{
    ViewArgs a = {};
    if (!parseArgs(kView, args, nargs, kwnames, &a)) return nullptr;
    std::string sequence;
    if (a.keys.value && a.keys.value != Py_None && !keyNames(&sequence, a.keys.value))
        return nullptr;
    // None counts as left out, so start_deg=None together with q=... is accepted.
    const bool byDegrees = a.start_deg.value && a.start_deg.value != Py_None;
    const bool byRadians = a.q.value && a.q.value != Py_None;
    if (byDegrees && byRadians)
        return fail(PyExc_TypeError, "view: give the start pose once, as start_deg (degrees) or "
                                     "as q (radians), not both");
    double axe[AXE_COUNT];
    // Stays 0 when no start is given; the link then has no from part and axe, never filled, is not
    // read.
    Py_ssize_t n = 0;
    if (byDegrees) n = values(axe, a.start_deg.value, "start_deg", JOINTS, AXE_COUNT, kAxeWanted);
    if (byRadians) {
        n = values(axe, a.q.value, "q", JOINTS, JOINTS, "6 joint values in radians");
        // Radians to degrees (180/pi), as the link's from is in degrees: 0.5 rad is written as
        // about 28.65. After a failed read n is negative and the loop does nothing.
        for (Py_ssize_t i = 0; i < n; ++i) axe[i] *= 57.29577951308232;
    }
    if (n < 0) return nullptr;
    double dQl = 0;
    const bool dqlGiven = a.dql_deg.value && a.dql_deg.value != Py_None;
    if (dqlGiven && !jogLimitOf(a.dql_deg.value, &dQl, "dql_deg")) return nullptr;
    long width, height;
    if (!pixels(&width, a.width.value, "width", kWidth) ||
        !pixels(&height, a.height.value, "height", kHeight))
        return nullptr;

    // The link as the page writes it: the keys' words joined by %20, the numbers as the page's
    // (15 digits when they read back exactly, else 17).
    std::string fragment = "keys=";
    bool first = true;
    // Splits at runs of white space, so leading, trailing and doubled blanks leave no empty word:
    // "a  b" gives keys=a%20b. For the last word end is npos; substr then takes the rest, and the
    // next search from npos ends the loop.
    for (size_t at = 0;
         (at = sequence.find_first_not_of(" \t\n\v\f\r", at)) != std::string::npos;) {
        const size_t end = sequence.find_first_of(" \t\n\v\f\r", at);
        if (!first) fragment += "%20";
        escapeInto(&fragment, sequence.substr(at, end - at));
        first = false;
        at = end;
    }
    char x[NUMBER_TEXT_SIZE];
    // The first value brings the parameter's name and the others a comma: &from=10,20,... Each
    // text is copied into the fragment before the buffer x is used again.
    for (Py_ssize_t i = 0; i < n; ++i)
        fragment += std::string(i ? "," : "&from=") + numberText(x, axe[i], 15, 2);
    if (dqlGiven) fragment += std::string("&dql=") + numberText(x, dQl, 15, 2);
    Ref text(PyUnicode_FromStringAndSize(fragment.data(), (Py_ssize_t)fragment.size()));
    // The format's two l take C longs, which is why the sizes are held as long.
    return text ? PyObject_CallFunction(newView, "Oll", text.get(), width, height) : nullptr;
}

// %XX in place; false for a bad escape or a zero byte.
bool unescape(std::string *s)
{
    std::string out;
    for (size_t i = 0; i < s->size(); ++i) {
        if ((*s)[i] != '%') {
            out += (*s)[i];
            continue;
        }
        // Two hex digits, high one first: %2C gives 2 * 16 + 12 = 44, a comma. Past the end of the
        // string c is a zero byte, which is no digit, so a cut escape such as "%4" is refused.
        unsigned v = 0;
        for (size_t k = i + 1; k <= i + 2; ++k) {
            const char c = k < s->size() ? (*s)[k] : '\0';
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return false;
            v = v * 16 + (unsigned)d;
        }
        if (v == 0) return false;
        out += (char)v;
        // Skips the two digits; the loop's own step skips the percent sign.
        i += 2;
    }
    *s = out;
    return true;
}

// Python source that addViewType runs in the module's namespace. _new_view loads the page before
// it makes a View, so a missing page raises in view() itself and _page_file is set by the time
// link reads it. For a module in PREFIX/lib/python3/dist-packages, three steps up reach PREFIX,
// hence places[3] in the message. _repr_html_ puts the state right after the first <head>, then
// escapes the whole page, quotes included, because it becomes the value of the srcdoc attribute.
const char kViewClass[] = R"py(
import html as _html
import os as _os
import pathlib as _pathlib

_page_text = _page_file = None

def _page_places():
    """Where kvo_visu.html may be: beside the module (a build tree), then share/kvo-visu/ under
    the prefix the module is installed in (PREFIX/lib/python3/dist-packages, ~/.local/lib/...)."""
    here = _os.path.dirname(_os.path.realpath(__file__))
    places = [_os.path.join(here, "kvo_visu.html")]
    up = here
    for _ in range(4):
        up = _os.path.dirname(up)
        places.append(_os.path.join(up, "share", "kvo-visu", "kvo_visu.html"))
    return places

def _page_path():
    for path in _page_places():
        if _os.path.isfile(path):
            return path
    return None

def _page():
    """kvo_visu.html's text, read once."""
    global _page_text, _page_file
    if _page_text is None:
        path = _page_path()
        if path is None:
            places = _page_places()
            raise FileNotFoundError(
                "kvo.view shows the browser build's one file kvo_visu.html, which is neither "
                "beside the module (" + places[0] + ") nor where an install puts it ("
                + places[3] + "): build it with scripts/web.sh, then build the module again "
                "(which copies it beside itself) or install it (cmake --install, the package)")
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if "<head>" not in text or 'id="kvo-wasm"' not in text:
            raise RuntimeError(path + " is not the browser build's one file kvo_visu.html: "
                               "build it again with scripts/web.sh")
        _page_text, _page_file = text, path
    return _page_text

class View:
    """The live viewer in a notebook cell: view(...) makes one, and a cell that ends
    with it shows the arm (_repr_html_), which takes its keys after a click. link is
    the page's link to its start state."""

    __slots__ = ("_fragment", "width", "height")

    def __init__(self, fragment, width, height):
        self._fragment = fragment
        self.width = width
        self.height = height

    @property
    def link(self):
        """The link to the view's start state: kvo_visu.html's address with the state
        after '#', which replay(link=...) and picture(link=...) read."""
        return _pathlib.Path(_page_file).as_uri() + "#" + self._fragment

    def _repr_html_(self):
        state = '<script type="text/plain" id="kvo-state">' + self._fragment + "</script>"
        doc = _page().replace("<head>", "<head>\n" + state, 1)
        return ('<iframe sandbox="allow-scripts" width="%d" height="%d" '
                'style="border: 1px solid #777" title="KVO_Visu : le bras robot" srcdoc="%s">'
                "</iframe>" % (self.width, self.height, _html.escape(doc, quote=True)))

    def __repr__(self):
        return "<kvo.View #" + self._fragment + ">"

def _new_view(fragment, width, height):
    _page()
    return View(fragment, width, height)

View.__module__ = "kvo"
)py";

// A page's link into s; false with the error set.
bool linkState(LinkState *s, PyObject *link)
{
    Py_ssize_t size;
    const char *c = PyUnicode_Check(link) ? PyUnicode_AsUTF8AndSize(link, &size) : nullptr;
    if (!c) {
        // A string that has no UTF-8 form (a lone surrogate) has set an error of its own; it is
        // dropped for the TypeError that says what a link is.
        PyErr_Clear();
        fail(PyExc_TypeError,
             "link: expected the page's link (a string, as \"Lien vers cet \u00e9tat\" copies it, "
             "or its part after '#'), got " +
                 shown(link));
        return false;
    }
    std::string text(c, size);
    const size_t hash = text.find('#');
    // Without a # the whole string is taken as the fragment.
    if (hash != std::string::npos) text.erase(0, hash + 1);
    std::string values[3];
    bool given[3] = {false, false, false};
    static const char *const names[3] = {"keys", "from", "dql"};
    // For "keys=a&dql=5" the parts start at 0 and 7; the last one sets at to size + 1, which ends
    // the loop.
    for (size_t at = 0; at <= text.size();) {
        size_t amp = text.find('&', at);
        if (amp == std::string::npos) amp = text.size();
        const std::string part = text.substr(at, amp - at);
        at = amp + 1;
        if (part.empty()) continue;   // a trailing & leaves one
        // Only the first = separates, so a value may hold others.
        const size_t eq = part.find('=');
        if (eq == std::string::npos) return bad("link: " + part + " is not name=value"), false;
        const std::string name = part.substr(0, eq);
        int k = 0;
        while (k < 3 && name != names[k]) ++k;
        if (k == 3)
            return bad("link: unknown parameter " + name + " (a link takes keys, from and dql)"),
                   false;
        if (given[k]) return bad("link: " + name + " is given twice"), false;
        values[k] = part.substr(eq + 1);
        given[k] = true;
        // Decoded only after the split, so an escaped & or = stays part of its value.
        if (!unescape(&values[k])) return bad("link: " + name + " holds a bad % escape"), false;
    }
    // Set even when the link has no keys, then to an empty string. Escapes can spell bytes that
    // are not UTF-8; strict decoding raises for them.
    s->keys.reset(PyUnicode_DecodeUTF8(values[0].data(), (Py_ssize_t)values[0].size(), "strict"));
    if (!s->keys) return false;
    // Stays null when the link has no from, which linkInto relies on. Each number is checked here,
    // but not how many there are.
    if (given[1]) {
        s->start.reset(PyList_New(0));
        if (!s->start) return false;
        for (size_t at = 0; at <= values[1].size();) {
            size_t comma = values[1].find(',', at);
            if (comma == std::string::npos) comma = values[1].size();
            const std::string v = values[1].substr(at, comma - at);
            at = comma + 1;
            double x;
            if (numberRead(&x, v.c_str()) != NUMBER_OK)
                return bad("link: from holds " + v + ", not a finite number"), false;
            // The list takes its own reference, and f gives up this one at the end of the pass.
            Ref f(PyFloat_FromDouble(x));
            if (!f || PyList_Append(s->start.get(), f.get()) != 0) return false;
        }
    }
    if (given[2]) {
        double x;
        if (numberRead(&x, values[2].c_str()) != NUMBER_OK)
            return bad("link: dql is " + values[2] + ", not a finite number"), false;
        s->dql.reset(PyFloat_FromDouble(x));
        if (!s->dql) return false;
    }
    return true;
}

}   // namespace

// Replaces the caller's arguments by the link's, so that the caller goes on as if they had been
// passed directly. The new Args borrow their objects from s, which must outlive their use. Without
// a link, nothing is touched.
bool linkInto(LinkState *s, const Arg &link, Arg *keys, Arg *start, Arg *dql)
{
    if (!link.value || link.value == Py_None) return true;
    // An argument passed as None does not clash with the link.
    for (const Arg *a : {(const Arg *)keys, (const Arg *)start, (const Arg *)dql})
        if (a->value && a->value != Py_None)
            return fail(PyExc_TypeError, std::string("link: the link gives the keys, the start "
                                                     "pose and the jog limit; ") +
                                             a->name + " cannot be given with it"),
                   false;
    if (!linkState(s, link.value)) return false;
    *keys = Arg{s->keys.get(), "keys"};
    // A start or jog limit the link lacks leaves the caller's Arg as it was, left out or None. The
    // names "from" and "dql" make later messages speak of the link's own parameters.
    if (s->start) *start = Arg{s->start.get(), "from"};
    if (s->dql) *dql = Arg{s->dql.get(), "dql"};
    return true;
}

PyMethodDef *viewMethods()
{
    static const Signature *const functions[] = {&kView};
    // Static, so the table is made at the first call only; making it again would enter view twice
    // in the module summary.
    static PyMethodDef *table = methodTable(functions, 1, nullptr);
    return table;
}

int addViewType(PyObject *module)
{
    PyObject *dict = PyModule_GetDict(module);   // borrowed
    // Functions defined by the source find open, isinstance and the like through the __builtins__
    // entry of their globals, which are this dict.
    if (!PyDict_GetItemString(dict, "__builtins__") &&
        PyDict_SetItemString(dict, "__builtins__", PyEval_GetBuiltins()) != 0)
        return -1;
    // Globals and locals are both the module's dict, so View becomes kvo.View and the code's
    // __file__ is the module's own.
    Ref done(PyRun_String(kViewClass, Py_file_input, dict, dict));
    if (!done) return -1;
    newView = PyDict_GetItemString(dict, "_new_view");   // borrowed
    if (!newView) return -1;
    Py_INCREF(newView);   // kept
    return 0;
}

// SPDX-License-Identifier: MIT
#include "pose/options.h"

#include "viewer/viewer.h"

#include <ctype.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

const Options optionsDefaults = {0, 0, 0, 0, 0, 0, nullptr, 0, 10.0, 0, {}, 0, {}, nullptr, 1.0};

int argsFail(Args *a, const char *fmt, ...)
{
    const char *program = a->program ? a->program : "kvo_pose";
    va_list args;
    va_start(args, fmt);
    fprintf(a->err, "%s: ", program);
    vfprintf(a->err, fmt, args);
    va_end(args);
    fprintf(a->err, "\nTry '%s --help' for the usage.\n", program);
    return -1;
}

const char *valueQuoted(char buf[QUOTED_SIZE], const char *s, const QuoteForm *form)
{
    const int max = form->max < SHOWN_MAX ? form->max : SHOWN_MAX;
    char *q = buf;
    if (form->quote) *q++ = form->quote;
    int n = 0;
    for (; s[n] && n < max; ++n) {
        const unsigned char c = (unsigned char)s[n];
        const char *named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
        if (form->stand)
            *q++ = c < 0x20 || c == 0x7F ? form->stand : (char)c;
        else if (named)
            q += sprintf(q, "%s", named);
        else if (c < 0x20 || c >= 0x7F)
            q += sprintf(q, "\\x%02x", c);
        else if (c == '"' || c == '\\')
            q += sprintf(q, "\\%c", c);
        else
            *q++ = (char)c;
    }
    if (form->quote) *q++ = form->quote;
    if (s[n]) q += sprintf(q, "...");
    *q = '\0';
    return buf;
}

const char *argQuoted(char buf[QUOTED_SIZE], const char *s)
{
    static const QuoteForm arg = {'"', SHOWN_MAX, 0};
    return valueQuoted(buf, s, &arg);
}

// A whole argument as one finite number into *x: its NUMBER_ code. Nothing is reported here:
// number() below names the argument in the message.
int numberRead(double *x, const char *s)
{
    char *end;
    *x = strtod(s, &end);   // an underflow gives 0 or a denormal: taken as it is
    if (end == s || *end != '\0' || isspace((unsigned char)s[0]))
        return strchr(s, ',') ? NUMBER_COMMA : NUMBER_NONE;
    return isfinite(*x) ? NUMBER_OK : NUMBER_INFINITE;
}

const char *numberText(char buf[NUMBER_TEXT_SIZE], double x, int digits, int step)
{
    for (int n = digits; n < 17; n += step) {
        snprintf(buf, NUMBER_TEXT_SIZE, "%.*g", n, x);
        if (strtod(buf, nullptr) == x) return buf;
    }
    snprintf(buf, NUMBER_TEXT_SIZE, "%.17g", x);
    return buf;
}

static int number(Args *a, double *x, const char *s, const char *what)
{
    char q[QUOTED_SIZE];
    switch (numberRead(x, s)) {
    case NUMBER_OK:
        return 0;
    case NUMBER_COMMA:
        return argsFail(a, "%s: %s is not a number (write decimals with a point: 1.5)", what,
                        argQuoted(q, s));
    case NUMBER_NONE:
        return argsFail(a, "%s: %s is not a number", what, argQuoted(q, s));
    default:
        return argsFail(a, "%s: %s is not finite", what, argQuoted(q, s));
    }
}

const OptionRow *optionNamed(const char *s)
{
    for (const OptionRow &r : optionRows)
        if (strcmp(s, r.name) == 0 || (r.alias && strcmp(s, r.alias) == 0)) return &r;
    return nullptr;
}

// Something that starts like an option and is not a whole number ("-inf" is a number).
static int looksLikeOption(const char *s)
{
    char *end;
    if (s[0] != '-' || s[1] == '\0') return 0;
    strtod(s, &end);
    return *end != '\0' && (s[1] == '-' || isalpha((unsigned char)s[1]));
}

// --- The options with arguments.

// The pose after --from: 6 joint values, then the gripper opening if the next argument is one
// more value rather than an option.
static int takeFrom(Options *o, Args *a)
{
    if (o->fromCount) return argsFail(a, "--from is given twice");
    int n = 0;
    while (n < AXE_COUNT && a->at + 1 < a->argc) {
        const char *s = a->argv[a->at + 1];
        if (strcmp(s, "--") == 0 || optionNamed(s) || looksLikeOption(s)) break;
        char what[32];
        snprintf(what, sizeof what, "--from value %d", n + 1);
        if (number(a, &o->from[n], s, what)) return -1;
        ++a->at;
        ++n;
    }
    if (n < 6)
        return argsFail(a,
                        "--from needs 6 joint values in degrees (a seventh, the gripper opening, "
                        "may follow): %d given",
                        n);
    o->fromCount = n;
    return 0;
}

static int takeDql(Options *o, Args *a)
{
    if (o->dqlGiven) return argsFail(a, "--dql is given twice");
    if (a->at + 1 == a->argc) return argsFail(a, "--dql needs a value in degrees");
    const char *s = a->argv[++a->at];
    if (number(a, &o->dQl, s, "--dql")) return -1;
    char q[QUOTED_SIZE];
    if (!(o->dQl >= DQL_FLOOR))
        return argsFail(a, "--dql: %s is below 0.5, the viewer's floor", argQuoted(q, s));
    o->dqlGiven = 1;
    return 0;
}

static int takeKeys(Options *o, Args *a)
{
    if (o->keys) return argsFail(a, "--keys is given twice");
    if (a->at + 1 == a->argc)
        return argsFail(a, "--keys needs a key sequence, such as \"x x 2 +\"");
    o->keys = a->argv[++a->at];
    return 0;
}

static int takeScale(Options *o, Args *a)
{
    if (o->scaleArg) return argsFail(a, "--scale is given twice");
    if (a->at + 1 == a->argc)
        return argsFail(a, "--scale needs a factor for the lengths, such as 0.25");
    const char *s = a->argv[++a->at];
    if (number(a, &o->scale, s, "--scale")) return -1;
    char q[QUOTED_SIZE];
    if (!(o->scale > 0))
        return argsFail(a, "--scale: %s is not above 0: it multiplies every length",
                        argQuoted(q, s));
    o->scaleArg = s;
    return 0;
}

const OptionRow optionRows[OPTION_ROWS] = {
    {"--dql", nullptr, "D", nullptr, takeDql,
     "the jog limit dQl in degrees (default 10, at least 0.5); with --keys,\n"
     "the dQl the replay starts with"},
    {"--jog", nullptr, nullptr, &Options::jog, nullptr,
     "add, for each Cartesian key x X y Y z Z l L t T r R from the pose,\n"
     "the oki the viewer would show and the joint change it would make"},
    {"--keys", nullptr, "S", nullptr, takeKeys,
     "replay the keys of S, separated by blanks, from the viewer's start\n"
     "state and print the four overlay lines the viewer shows after them\n"
     "(one frame drawn per key); with --jog, the jogs from the state reached.\n"
     "NAME*N is N presses of the key NAME (N from 1 to 100000): \"x*20 Left*4\".\n"
     "S is -: the names are read from standard input, separated by blanks or\n"
     "line ends (the key - alone is then written \" -\")"},
    {"--from", nullptr, "A1..A6", nullptr, takeFrom,
     "with --keys, start from the joint values A1 ... A6 [A7] in degrees\n"
     "instead of the start state's (A7, the gripper opening, stays 40 when\n"
     "left out)"},
    {"--trace", nullptr, nullptr, &Options::trace, nullptr,
     "with --keys, one record per key instead: n, the key, Axe1 ... Axe7, oki,\n"
     "the tool pose (X, Y, Z, Cap, Ass, Rol as the overlay shows them, as\n"
     "exact numbers), the singular values and the manipulability; CSV with\n"
     "a header line, JSON Lines with --json. Escape ends the records"},
    {"--json", nullptr, nullptr, &Options::json, nullptr,
     "one JSON object on standard output instead of text"},
    {"--urdf", nullptr, nullptr, &Options::urdf, nullptr,
     "write the arm as a URDF robot description instead (robot kvo_visu_arm:\n"
     "the joints as the viewer reads them, the drawing's solids as visuals);\n"
     "lengths in the arm's units, a link 1 long, which URDF tools read as\n"
     "metres"},
    {"--scale", nullptr, "S", nullptr, takeScale,
     "with --urdf, multiply every length by S (above 0): a link is then S\n"
     "metres long"},
    {"--help", "-h", nullptr, &Options::help, nullptr, "display this help and exit"},
    {"--version", nullptr, nullptr, &Options::version, nullptr,
     "output version information and exit"},
};

int optionsParse(Options *o, Args *a)
{
    int options = 1;   // off after "--": every argument is a value
    for (a->at = 1; a->at < a->argc; ++a->at) {
        const char *s = a->argv[a->at];
        const OptionRow *row = options ? optionNamed(s) : nullptr;
        if (row) {
            if (row->flag)
                o->*row->flag = 1;
            else if (row->take(o, a))
                return -1;
            if (o->help || o->version) return 0;
        } else if (options && strcmp(s, "--") == 0) {
            options = 0;
        } else if (options && looksLikeOption(s)) {
            char q[QUOTED_SIZE];
            return argsFail(a, "unknown option %s", argQuoted(q, s));
        } else {
            char what[32];
            double x;
            snprintf(what, sizeof what, "value %d", o->count + 1);
            if (number(a, &x, s, what)) return -1;
            if (o->count < AXE_COUNT) o->values[o->count] = x;
            ++o->count;
        }
    }
    if (o->urdf &&
        (o->count > 0 || o->keys || o->json || o->jog || o->dqlGiven || o->trace || o->fromCount))
        return argsFail(a, "--urdf describes the built-in arm: give it alone, or with --scale");
    if (o->urdf) return 0;
    if (o->scaleArg) return argsFail(a, "--scale sizes the arm of --urdf: give --urdf too");
    if (o->keys && o->count > 0)
        return argsFail(a, "--keys replays from the viewer's start state: give no joint values "
                           "with it, or give them after --from");
    if (!o->keys && o->fromCount)
        return argsFail(a, "--from gives the pose --keys starts from: for a pose alone give its "
                           "values without --from");
    if (!o->keys && o->trace)
        return argsFail(a, "--trace traces the keys of --keys: give them too");
    if (o->trace && o->jog) return argsFail(a, "--trace and --jog do not go together");
    if (!o->keys && o->count == 0)
        return argsFail(a, "give 6 joint values in degrees (a seventh, the gripper opening, may "
                           "follow), or --keys");
    if (!o->keys && (o->count < 6 || o->count > AXE_COUNT))
        return argsFail(a,
                        "%d value%s given: give 6 joint values in degrees, and a seventh, the "
                        "gripper opening, if you like",
                        o->count, o->count == 1 ? "" : "s");
    return 0;
}

void optionsStart(Viewer *v, const Options *o)
{
    // 6 values keep the start's gripper.
    memcpy(v->model.axe, o->from, o->fromCount * sizeof o->from[0]);
    if (o->dqlGiven) v->model.dQl = o->dQl;
}

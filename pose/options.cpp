// SPDX-License-Identifier: MIT
#include "pose/options.h"

#include "viewer/viewer.h"

#include <ctype.h>
#include <stddef.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns argv into an Options record, or into one message on a->err and a -1. optionsParse walks
// the arguments with a->at, looks each one up in optionRows and lets the row's take read its own
// values through the same cursor; the combination is checked once the arguments are read. Takes
// write through a byte offset, so one that expects a PoseStart can serve another record that holds
// one. Failures go through argsFail, whose -1 is passed up unchanged. optionsStart later copies
// the start state into a viewer.
const Options optionsDefaults = {0, 0,  0,       0,   0, 0, 0, {nullptr, 0, 10.0, 0, {}},
                                 0, {}, nullptr, 1.0, 0};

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

// A byte grows to at most four characters (\x1b), so 2 quotes, 4 * 64 characters, 3 dots and the
// final zero fill QUOTED_SIZE, 262. This holds only because max is clamped to SHOWN_MAX first.
const char *valueQuoted(char buf[QUOTED_SIZE], const char *s, const QuoteForm *form)
{
    const int max = form->max < SHOWN_MAX ? form->max : SHOWN_MAX;
    char *q = buf;
    if (form->quote) *q++ = form->quote;
    int n = 0;
    for (; s[n] && n < max; ++n) {
        // Unsigned, because with a signed char a byte such as 0xC3 would be negative, pass for a
        // control byte and print as \xffffffc3.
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
    // s[n] is nonzero only when the loop stopped at max, so a value of exactly max bytes gets no
    // dots.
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
    // Decimal only: strtod's hexadecimal (0x10, 0x1p4) is no number of this command line.
    const char *digits = s + (s[0] == '+' || s[0] == '-');
    const int hex = digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
    // strtod skips leading blanks by itself, hence the isspace test. For 1,5 it stops at the
    // comma, which gives NUMBER_COMMA; 1.5x has no comma and gives NUMBER_NONE. *x has been
    // written in both cases.
    if (end == s || *end != '\0' || isspace((unsigned char)s[0]) || hex)
        return strchr(s, ',') ? NUMBER_COMMA : NUMBER_NONE;
    return isfinite(*x) ? NUMBER_OK : NUMBER_INFINITE;
}

// Raises the precision until the text reads back as the same double. With digits 15 and step 2,
// 0.1 is done at the first try, while 1/3 fails at 15 and is written with 17. step must be above
// 0, or a value that fails the first try would loop forever.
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

// Compares whole strings and the first match wins: neither --js nor a joined --dql=5 finds a row.
const OptionRow *optionIn(const OptionRow *rows, size_t n, const char *s)
{
    for (size_t k = 0; k < n; ++k)
        if (strcmp(s, rows[k].name) == 0 || (rows[k].alias && strcmp(s, rows[k].alias) == 0))
            return &rows[k];
    return nullptr;
}

const OptionRow *optionNamed(const char *s)
{
    return optionIn(optionRows, optionRowCount, s);
}

int optionTake(const OptionRow *row, void *record, Args *a)
{
    // Kept before take runs, because take moves a->at on to its values while messages still need
    // the option's own place.
    a->option = a->at;
    return row->take((char *)record + row->at, a);
}

const char *optionArgument(Args *a, const char *what)
{
    // The next argument is taken whatever it looks like: --keys - gets the -, and --dql --json
    // hands --json to number, which refuses it.
    if (a->at + 1 == a->argc) {
        argsFail(a, "%s needs %s", a->argv[a->option], what);
        return nullptr;
    }
    return a->argv[++a->at];
}

void optionsHelp(FILE *out, const OptionRow *rows, size_t n, int column)
{
    // Two blanks, the padded tag and one more blank add up to column: with column 20 the tag gets
    // 17 places. Padding does not cut a longer tag, which pushes its first help line to the right.
    const int width = column - 3;   // "  TAG " then the help
    for (size_t k = 0; k < n; ++k) {
        const OptionRow &r = rows[k];
        char tag[40];
        snprintf(tag, sizeof tag, "%s%s%s%s%s", r.alias ? r.alias : "", r.alias ? ", " : "", r.name,
                 r.arg ? " " : "", r.arg ? r.arg : "");
        fprintf(out, "  %-*s", width, tag);
        for (const char *p = r.help; *p;) {
            const char *nl = strchr(p, '\n');
            int len = nl ? (int)(nl - p) : (int)strlen(p);
            fprintf(out, " %.*s\n", len, p);
            p += len + (nl != nullptr);
            if (*p) fprintf(out, "  %-*s", width, "");
        }
    }
}

int optionSet(void *flag, Args *)
{
    *(int *)flag = 1;
    return 0;
}

int optionStop(void *flag, Args *)
{
    *(int *)flag = 1;
    // The 1 makes optionsParse return at once, with later arguments unread and the combination
    // checks skipped.
    return 1;
}

// Something that starts like an option and is not a whole number ("-inf" is a number).
static int looksLikeOption(const char *s)
{
    char *end;
    // A lone - is no option. The word -- does pass for one below, so both callers test for it
    // first.
    if (s[0] != '-' || s[1] == '\0') return 0;
    strtod(s, &end);
    // -5 and -inf are read whole and count as values. -5x starts with a digit, so it is left to
    // number, which reports it; -x and --5 count as options.
    return *end != '\0' && (s[1] == '-' || isalpha((unsigned char)s[1]));
}

// --- The options with arguments.

// The pose after --from: 6 joint values, then the gripper opening if the next argument is one
// more value rather than an option.
int optionFrom(void *start, Args *a)
{
    PoseStart *o = (PoseStart *)start;
    if (o->fromCount) return argsFail(a, "--from is given twice");
    int n = 0;
    // Looks one argument ahead and moves a->at only once the value has been read. An option thus
    // stays unread for optionsParse's next step, and so does a value beyond AXE_COUNT, which is
    // then counted as a plain value.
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
    // Set only on success and at least 6 by then, so a nonzero count marks --from as given, both
    // for the test at the top and for optionsParse.
    o->fromCount = n;
    return 0;
}

int optionDql(void *start, Args *a)
{
    PoseStart *o = (PoseStart *)start;
    if (o->dqlGiven) return argsFail(a, "--dql is given twice");
    const char *s = optionArgument(a, "a value in degrees");
    if (!s) return -1;
    if (number(a, &o->dQl, s, "--dql")) return -1;
    char q[QUOTED_SIZE];
    if (!(o->dQl >= DQL_FLOOR))
        return argsFail(a, "--dql: %s is below 0.5, the viewer's floor", argQuoted(q, s));
    o->dqlGiven = 1;
    return 0;
}

int optionKeys(void *start, Args *a)
{
    PoseStart *o = (PoseStart *)start;
    if (o->keys) return argsFail(a, "--keys is given twice");
    // Keeps argv's own pointer, not a copy, so argv must outlive the record. An empty argument is
    // still a non-null pointer and counts as given.
    return (o->keys = optionArgument(a, "a key sequence, such as \"x x 2 +\"")) ? 0 : -1;
}

// --scale S into an Options.
static int takeScale(void *options, Args *a)
{
    // The row's offset is 0, so this take gets the whole Options and can fill both scale and
    // scaleArg.
    Options *o = (Options *)options;
    if (o->scaleArg) return argsFail(a, "--scale is given twice");
    const char *s = optionArgument(a, "a factor for the lengths, such as 0.25");
    if (!s) return -1;
    if (number(a, &o->scale, s, "--scale")) return -1;
    char q[QUOTED_SIZE];
    if (!(o->scale > 0))
        return argsFail(a, "--scale: %s is not above 0: it multiplies every length",
                        argQuoted(q, s));
    // This pointer marks --scale as given; scale alone could not, since an explicit 1 equals the
    // default.
    o->scaleArg = s;
    return 0;
}

#define FIELD(f) offsetof(Options, f)
// A row's offset must lead to the type its take casts to: an int for optionSet and optionStop, a
// PoseStart for the rows on start, the Options itself for takeScale. The compiler cannot check
// this, as the field is passed as void *.
const OptionRow optionRows[] = {
    {"--dql", nullptr, "D", FIELD(start), optionDql,
     "the jog limit dQl in degrees (default 10, at least 0.5); with --keys,\n"
     "the dQl the replay starts with"},
    {"--jog", nullptr, nullptr, FIELD(jog), optionSet,
     "add, for each Cartesian key x X y Y z Z l L t T r R from the pose,\n"
     "the oki the viewer would show and the joint change it would make"},
    {"--explain", nullptr, nullptr, FIELD(explain), optionSet,
     "add why a jog stops there and the way out: the singular values, the\n"
     "nearest singular configuration, the lost motion (the left singular\n"
     "vector of the smallest singular value, base axes) and the one key press\n"
     "that raises that value most, found by doing each; with --jog, the\n"
     "smallest singular value after each key"},
    {"--solutions", nullptr, nullptr, FIELD(solutions), optionSet,
     "the six values are a tool pose X Y Z CAP ASS ROL as the overlay shows\n"
     "it (lengths, degrees): print every configuration of the arm that puts\n"
     "the tool there (the closed form's eight branches: shoulder front or\n"
     "back, elbow up or down, wrist flipped or not), the overlay each would\n"
     "show, and the one the viewer's solver reaches from the start pose, or\n"
     "from --from"},
    {"--keys", nullptr, "S", FIELD(start), optionKeys,
     "replay the keys of S, separated by blanks, from the viewer's start\n"
     "state and print the four overlay lines the viewer shows after them\n"
     "(one frame drawn per key); with --jog, the jogs from the state reached.\n"
     "NAME*N is N presses of the key NAME (N from 1 to 100000): \"x*20 Left*4\".\n"
     "S is -: the names are read from standard input, separated by blanks or\n"
     "line ends (the key - alone is then written \" -\")"},
    {"--from", nullptr, "A1..A6", FIELD(start), optionFrom,
     "with --keys, start from the joint values A1 ... A6 [A7] in degrees\n"
     "instead of the start state's (A7, the gripper opening, stays 40 when\n"
     "left out)"},
    {"--trace", nullptr, nullptr, FIELD(trace), optionSet,
     "with --keys, one record per key instead: n, the key, Axe1 ... Axe7, oki,\n"
     "the tool pose (X, Y, Z, Cap, Ass, Rol as the overlay shows them, as\n"
     "exact numbers), the singular values and the manipulability; CSV with\n"
     "a header line, JSON Lines with --json. Escape ends the records"},
    {"--json", nullptr, nullptr, FIELD(json), optionSet,
     "one JSON object on standard output instead of text"},
    {"--urdf", nullptr, nullptr, FIELD(urdf), optionSet,
     "write the arm as a URDF robot description instead (robot kvo_visu_arm:\n"
     "the joints as the viewer reads them, the drawing's solids as visuals);\n"
     "lengths in the arm's units, a link 1 long, which URDF tools read as\n"
     "metres"},
    {"--scale", nullptr, "S", 0, takeScale,
     "with --urdf, multiply every length by S (above 0): a link is then S\n"
     "metres long"},
    {"--help", "-h", nullptr, FIELD(help), optionStop, "display this help and exit"},
    {"--version", nullptr, nullptr, FIELD(version), optionStop,
     "output version information and exit"},
};
#undef FIELD
const size_t optionRowCount = sizeof optionRows / sizeof *optionRows;

int optionsParse(Options *o, Args *a)
{
    int options = 1;   // off after "--": every argument is a value
    for (a->at = 1; a->at < a->argc; ++a->at) {
        const char *s = a->argv[a->at];
        const OptionRow *row = options ? optionNamed(s) : nullptr;
        if (row) {
            const int taken = optionTake(row, o, a);
            // A 1 from --help or --version becomes 0 here, so --urdf --json --help is accepted
            // although the first two are refused together. An error in an earlier argument is
            // still reported first.
            if (taken) return taken < 0 ? -1 : 0;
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
            // Values beyond AXE_COUNT are counted but not stored, which keeps the write in range
            // and lets the last check report the true number.
            if (o->count < AXE_COUNT) o->values[o->count] = x;
            ++o->count;
        }
    }
    if (o->urdf && (o->count > 0 || o->start.keys || o->json || o->jog || o->start.dqlGiven ||
                    o->trace || o->start.fromCount || o->explain || o->solutions))
        return argsFail(a, "--urdf describes the built-in arm: give it alone, or with --scale");
    if (o->urdf) return 0;
    // Reached only without --urdf, because the line above returns for it.
    if (o->scaleArg) return argsFail(a, "--scale sizes the arm of --urdf: give --urdf too");
    // --json and --from are left out of this list: both may accompany --solutions.
    if (o->solutions && (o->start.keys || o->jog || o->trace || o->start.dqlGiven || o->explain))
        return argsFail(a, "--solutions solves a tool pose once: give it without --keys, --jog, "
                           "--trace, --explain or --dql");
    if (o->solutions && o->count != 6)
        return argsFail(a, "--solutions needs the tool pose X Y Z CAP ASS ROL: %d value%s given",
                        o->count, o->count == 1 ? "" : "s");
    // Has to return before the checks below, which refuse --from without --keys, a pairing
    // --solutions allows.
    if (o->solutions) return 0;
    if (o->start.keys && o->count > 0)
        return argsFail(a, "--keys replays from the viewer's start state: give no joint values "
                           "with it, or give them after --from");
    if (!o->start.keys && o->start.fromCount)
        return argsFail(a, "--from gives the pose --keys starts from: for a pose alone give its "
                           "values without --from");
    if (!o->start.keys && o->trace)
        return argsFail(a, "--trace traces the keys of --keys: give them too");
    if (o->trace && o->jog) return argsFail(a, "--trace and --jog do not go together");
    if (o->trace && o->explain) return argsFail(a, "--trace and --explain do not go together");
    if (!o->start.keys && o->count == 0)
        return argsFail(a, "give 6 joint values in degrees (a seventh, the gripper opening, may "
                           "follow), or --keys");
    if (!o->start.keys && (o->count < 6 || o->count > AXE_COUNT))
        return argsFail(a,
                        "%d value%s given: give 6 joint values in degrees, and a seventh, the "
                        "gripper opening, if you like",
                        o->count, o->count == 1 ? "" : "s");
    return 0;
}

// Expects v to hold its start state already, since whatever was not given is left as it stands.
// With fromCount 0 the copy is zero bytes long.
void optionsStart(Viewer *v, const PoseStart *o)
{
    // 6 values keep the start's gripper.
    memcpy(v->model.axe, o->from, o->fromCount * sizeof o->from[0]);
    if (o->dqlGiven) v->model.dQl = o->dQl;
}

// SPDX-License-Identifier: MIT
// pose/options.h -- what kvo_pose's command line asks for: the table of options (the parser and
// --help read the same rows), the parser, and the one form of every message about an argument.
#ifndef POSE_OPTIONS_H
#define POSE_OPTIONS_H

#include "viewer/viewer.h"

#include <stddef.h>
#include <stdio.h>

// The state a key replay starts from, as --keys, --from and --dql give it. Plain data: kvo_shot's
// picture request (shot/capi.h) holds one as it is, through its C interface too.
struct PoseStart {
    const char *keys;   // null without --keys; names checked by keysCheck
    int dqlGiven;
    double dQl;               // degrees, at least DQL_FLOOR once given
    int fromCount;            // values after --from, 0 without it
    double from[AXE_COUNT];   // the pose --keys starts from
};

// What the command line asks for.
struct Options {
    int help, version, json, jog, urdf, trace, explain;
    PoseStart start;            // --keys, --dql (a pose's dQl too), --from
    int count;                  // values given, may exceed AXE_COUNT
    double values[AXE_COUNT];   // the first AXE_COUNT of them
    const char *scaleArg;       // the argument of --scale as given, null without it
    double scale;               // --urdf's lengths are multiplied by it: finite, above 0
    int solutions;              // --solutions: the six values are a tool pose, as the overlay's
};

// What a command line with no option asks for, the value the parser starts from (dQl: the
// viewer's start value, --dql's before it is given; scale 1).
extern const Options optionsDefaults;

// The arguments being read: argv[at] is the current one. Messages go to err, in the name of
// program (null: "kvo_pose"; another program that takes some of these options gives its own).
struct Args {
    int argc;
    char **argv;
    int at;
    FILE *err;
    const char *program;
    int option = 0;   // the option being read (set by optionTake), which its messages name
};

// Writes "PROGRAM: ", the message and the hint line to a->err. Returns -1.
int argsFail(Args *a, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

// How a message shows a value it quotes: its first max bytes (at most SHOWN_MAX) between two
// quote characters (none when quote is 0), then "..." when it was longer. With stand 0, every byte
// outside printable ASCII is written as \n, \t, \r or \xHH (so no escape sequence or line end of
// the value reaches a terminal) and the quote and the backslash are escaped; otherwise each control
// byte (below 0x20, and 0x7F) is written as stand and every other byte as it is.
struct QuoteForm {
    char quote;   // 0 for none
    int max;
    char stand;
};
enum { SHOWN_MAX = 64, QUOTED_SIZE = 2 + 4 * SHOWN_MAX + 3 + 1 };

// s as form shows it, in at most QUOTED_SIZE - 1 characters whatever s holds. Returns buf.
const char *valueQuoted(char buf[QUOTED_SIZE], const char *s, const QuoteForm *form);

// An argument as kvo_pose's messages show it: in double quotes, SHOWN_MAX bytes, escaped.
const char *argQuoted(char buf[QUOTED_SIZE], const char *s);

// A whole argument as one finite number into *x, as kvo_pose reads every number (decimal, a sign
// allowed): NUMBER_OK, or NUMBER_NONE (not one number: empty, a leading blank, trailing text,
// hexadecimal), NUMBER_COMMA (the same, with a comma where a decimal point may be meant),
// NUMBER_INFINITE (inf, nan, out of range).
enum { NUMBER_OK, NUMBER_NONE, NUMBER_COMMA, NUMBER_INFINITE };
int numberRead(double *x, const char *s);

// x as the first %.Ng, N = digits, digits + step, ... (below 17), that reads back as x, else as
// %.17g (17 digits always do for a finite x). step 1 gives the shortest exact form; the page's
// link writes 15 digits or 17 (step 2). Returns buf.
enum { NUMBER_TEXT_SIZE = 32 };
const char *numberText(char buf[NUMBER_TEXT_SIZE], double x, int digits, int step);

// The smallest dQl the viewer takes (its key v stops there), in degrees.
constexpr double DQL_FLOOR = 0.5;

// An option is a row of a table: its names, its argument in the usage, the field of the record
// the table fills, and its help. The row's take reads the option's own arguments (a->at is on the
// option and is left on the last argument it used) into the field at offset `at` of the record
// (offsetof), as NumPy's argument converters fill their targets; it returns 0, 1 for an option
// that ends the reading (--help, --version), or -1 after reporting. kvo_pose and kvo_shot each have
// a table of such rows; the takes below serve both.
struct OptionRow {
    const char *name, *alias;   // alias may be null
    const char *arg;            // the argument in the usage, or null
    size_t at;                  // the field take fills
    int (*take)(void *field, Args *a);
    const char *help;   // one line per '\n'
};
extern const OptionRow optionRows[];   // kvo_pose's, in the order --help lists them
extern const size_t optionRowCount;

// The takes of the rows. Flags, no argument: optionSet sets an int to 1, optionStop too and ends
// the reading. The key state, into a PoseStart: optionKeys (--keys S), optionFrom (--from A1 ...
// A6 [A7]), optionDql (--dql D).
int optionSet(void *flag, Args *a);
int optionStop(void *flag, Args *a);
int optionKeys(void *start, Args *a);
int optionFrom(void *start, Args *a);
int optionDql(void *start, Args *a);

// The row of rows[0 .. n-1] named s (its name or its alias), or null.
const OptionRow *optionIn(const OptionRow *rows, size_t n, const char *s);
// The row of kvo_pose's table named s, or null.
const OptionRow *optionNamed(const char *s);
// Runs row's take on its field of record, a->at on the option: take's result.
int optionTake(const OptionRow *row, void *record, Args *a);
// The next argument, the single value of the option being read; or null after "OPTION needs
// WHAT", naming the option as given (a->option), whichever of its values is missing.
const char *optionArgument(Args *a, const char *what);

// The options part of a --help: per row "  TAG" (alias, name and argument) padded so that its
// help starts at column, then the help's further lines at the same column.
void optionsHelp(FILE *out, const OptionRow *rows, size_t n, int column);

// The state --keys starts from: v, the viewer's start state, with --from's joint values (six keep
// the start's gripper opening) and --dql's jog limit.
void optionsStart(Viewer *v, const PoseStart *s);

// Reads a->argv[1 ...] into o, which holds optionsDefaults, and checks that the options go
// together. Returns 0 (with o->help or o->version set, the rest may be unread), or -1 after
// reporting.
int optionsParse(Options *o, Args *a);

#endif

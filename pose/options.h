// SPDX-License-Identifier: MIT
// pose/options.h -- what kvo_pose's command line asks for: the table of options (the parser and
// --help read the same rows), the parser, and the one form of every message about an argument.
#ifndef POSE_OPTIONS_H
#define POSE_OPTIONS_H

#include "viewer/viewer.h"

#include <stdio.h>

// What the command line asks for.
struct Options {
    int help, version, json, jog, urdf, trace;
    const char *keys;   // null without --keys
    int dqlGiven;
    double dQl;
    int fromCount;              // values after --from, 0 without it
    double from[AXE_COUNT];     // the pose --keys starts from
    int count;                  // values given, may exceed AXE_COUNT
    double values[AXE_COUNT];   // the first AXE_COUNT of them
    const char *scaleArg;       // the argument of --scale as given, null without it
    double scale;               // --urdf's lengths are multiplied by it: finite, above 0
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

// A whole argument as one finite number into *x, as kvo_pose reads every number: NUMBER_OK, or
// NUMBER_NONE (not one number: empty, a leading blank, trailing text), NUMBER_COMMA (the same,
// with a comma where a decimal point may be meant), NUMBER_INFINITE (inf, nan, out of range).
enum { NUMBER_OK, NUMBER_NONE, NUMBER_COMMA, NUMBER_INFINITE };
int numberRead(double *x, const char *s);

// x as the first %.Ng, N = digits, digits + step, ... (below 17), that reads back as x, else as
// %.17g (17 digits always do for a finite x). step 1 gives the shortest exact form; the page's
// link writes 15 digits or 17 (step 2). Returns buf.
enum { NUMBER_TEXT_SIZE = 32 };
const char *numberText(char buf[NUMBER_TEXT_SIZE], double x, int digits, int step);

// The smallest dQl the viewer takes (its key v stops there), in degrees.
constexpr double DQL_FLOOR = 0.5;

// A row's take reads the option's own arguments (a->at is on the option and is left on the last
// argument it used) and fills o; it returns 0, or -1 after reporting.
struct OptionRow {
    const char *name, *alias;           // alias may be null
    const char *arg;                    // the argument in the usage, or null
    int Options::*flag;                 // a flag option sets this to 1 and takes no argument, or
    int (*take)(Options *o, Args *a);   // an option with arguments reads them
    const char *help;                   // one line per '\n'
};
enum { OPTION_ROWS = 10 };
extern const OptionRow optionRows[OPTION_ROWS];   // in the order --help lists them

// The row of the option named s (its name or its alias), or null.
const OptionRow *optionNamed(const char *s);

// The state --keys starts from: v, the viewer's start state, with --from's joint values (six keep
// the start's gripper opening) and --dql's jog limit.
void optionsStart(Viewer *v, const Options *o);

// Reads a->argv[1 ...] into o, which holds optionsDefaults, and checks that the options go
// together. Returns 0 (with o->help or o->version set, the rest may be unread), or -1 after
// reporting.
int optionsParse(Options *o, Args *a);

#endif

// SPDX-License-Identifier: MIT
// pose/cli.cpp -- kvo_pose's command line: explains a pose of the arm with the viewer's own
// kinematics, jog and key rules, or replays keys through them. Text, or JSON with --json.
#include "pose/cli.h"

#include "pose/poseinfo.h"
#include "pose/urdf.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <ctype.h>
#include <errno.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <string.h>

#ifndef KVO_VERSION
#error "KVO_VERSION: the build passes the project version in (pose/CMakeLists.txt)"
#endif

namespace {

enum { KEY_NAME_SIZE = 16 };   // longer than every key name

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
};

// The arguments being read: argv[at] is the current one. Messages go to err.
struct Args {
    int argc;
    char **argv;
    int at;
    FILE *err;
};

int fail(Args *a, const char *fmt, ...) __attribute__((format(printf, 2, 3)));
int fail(Args *a, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    fputs("kvo_pose: ", a->err);
    vfprintf(a->err, fmt, args);
    va_end(args);
    fputs("\nTry 'kvo_pose --help' for the usage.\n", a->err);
    return -1;
}

// An argument as a message shows it: in double quotes, its first SHOWN_MAX bytes with every byte
// outside printable ASCII written as \n, \t, \r or \xHH (so no escape sequence or line end of
// the argument reaches the terminal) and the quote and the backslash escaped, then "..." when it
// was longer. At most QUOTED_SIZE - 1 characters, whatever the argument holds.
enum { SHOWN_MAX = 64, QUOTED_SIZE = 2 + 4 * SHOWN_MAX + 3 + 1 };

const char *quoted(char buf[QUOTED_SIZE], const char *s)
{
    char *q = buf;
    *q++ = '"';
    size_t n = 0;
    for (; s[n] && n < SHOWN_MAX; ++n) {
        const unsigned char c = (unsigned char)s[n];
        const char *named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
        if (named)
            q += sprintf(q, "%s", named);
        else if (c < 0x20 || c >= 0x7F)
            q += sprintf(q, "\\x%02x", c);
        else if (c == '"' || c == '\\')
            q += sprintf(q, "\\%c", c);
        else
            *q++ = (char)c;
    }
    *q++ = '"';
    if (s[n]) q += sprintf(q, "...");
    *q = '\0';
    return buf;
}

// A whole argument as one finite number into *x; else reports, naming what ("value 3", "--dql"),
// and returns -1.
int number(Args *a, double *x, const char *s, const char *what)
{
    char *end, q[QUOTED_SIZE];
    *x = strtod(s, &end);   // an underflow gives 0 or a denormal: taken as it is
    if (end == s || *end != '\0' || isspace((unsigned char)s[0])) {
        if (strchr(s, ','))
            return fail(a, "%s: %s is not a number (write decimals with a point: 1.5)", what,
                        quoted(q, s));
        return fail(a, "%s: %s is not a number", what, quoted(q, s));
    }
    if (!isfinite(*x)) return fail(a, "%s: %s is not finite", what, quoted(q, s));
    return 0;
}

const struct OptionRow *optionNamed(const char *s);
int looksLikeOption(const char *s);

// --- The options with arguments. A row's take reads the option's own arguments (a->at is on the
// option and is left on the last argument it used) and fills o; it returns 0, or -1 after
// reporting.

// The pose after --from: 6 joint values, then the gripper opening if the next argument is one
// more value rather than an option.
int takeFrom(Options *o, Args *a)
{
    if (o->fromCount) return fail(a, "--from is given twice");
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
        return fail(a,
                    "--from needs 6 joint values in degrees (a seventh, the gripper opening, may "
                    "follow): %d given",
                    n);
    o->fromCount = n;
    return 0;
}

int takeDql(Options *o, Args *a)
{
    if (o->dqlGiven) return fail(a, "--dql is given twice");
    if (a->at + 1 == a->argc) return fail(a, "--dql needs a value in degrees");
    const char *s = a->argv[++a->at];
    if (number(a, &o->dQl, s, "--dql")) return -1;
    char q[QUOTED_SIZE];
    if (!(o->dQl >= 0.5))
        return fail(a, "--dql: %s is below 0.5, the viewer's floor", quoted(q, s));
    o->dqlGiven = 1;
    return 0;
}

int takeKeys(Options *o, Args *a)
{
    if (o->keys) return fail(a, "--keys is given twice");
    if (a->at + 1 == a->argc) return fail(a, "--keys needs a key sequence, such as \"x x 2 +\"");
    o->keys = a->argv[++a->at];
    return 0;
}

struct OptionRow {
    const char *name, *alias;           // alias may be null
    const char *arg;                    // the argument in the usage, or null
    int Options::*flag;                 // a flag option sets this to 1 and takes no argument, or
    int (*take)(Options *o, Args *a);   // an option with arguments reads them
    const char *help;                   // one line per '\n'
};

const OptionRow kOptions[] = {
    {"--dql", nullptr, "D", nullptr, takeDql,
     "the jog limit dQl in degrees (default 10, at least 0.5); with --keys,\n"
     "the dQl the replay starts with"},
    {"--jog", nullptr, nullptr, &Options::jog, nullptr,
     "add, for each Cartesian key x X y Y z Z l L t T r R from the pose,\n"
     "the oki the viewer would show and the joint change it would make"},
    {"--keys", nullptr, "S", nullptr, takeKeys,
     "replay the keys of S, separated by blanks, from the viewer's start\n"
     "state and print the four overlay lines the viewer shows after them\n"
     "(one frame drawn per key); with --jog, the jogs from the state reached"},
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
     "the joints as the viewer reads them, the drawing's solids as visuals)"},
    {"--help", "-h", nullptr, &Options::help, nullptr, "display this help and exit"},
    {"--version", nullptr, nullptr, &Options::version, nullptr,
     "output version information and exit"},
};

const OptionRow *optionNamed(const char *s)
{
    for (const OptionRow &r : kOptions)
        if (strcmp(s, r.name) == 0 || (r.alias && strcmp(s, r.alias) == 0)) return &r;
    return nullptr;
}

// Something that starts like an option and is not a whole number ("-inf" is a number).
int looksLikeOption(const char *s)
{
    char *end;
    if (s[0] != '-' || s[1] == '\0') return 0;
    strtod(s, &end);
    return *end != '\0' && (s[1] == '-' || isalpha((unsigned char)s[1]));
}

int parse(Options *o, Args *a)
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
            return fail(a, "unknown option %s", quoted(q, s));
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
        return fail(a, "--urdf describes the built-in arm: give it alone");
    if (o->urdf) return 0;
    if (o->keys && o->count > 0)
        return fail(a, "--keys replays from the viewer's start state: give no joint values with "
                       "it, or give them after --from");
    if (!o->keys && o->fromCount)
        return fail(a, "--from gives the pose --keys starts from: for a pose alone give its "
                       "values without --from");
    if (!o->keys && o->trace) return fail(a, "--trace traces the keys of --keys: give them too");
    if (o->trace && o->jog) return fail(a, "--trace and --jog do not go together");
    if (!o->keys && o->count == 0)
        return fail(a, "give 6 joint values in degrees (a seventh, the gripper opening, may "
                       "follow), or --keys");
    if (!o->keys && (o->count < 6 || o->count > AXE_COUNT))
        return fail(a,
                    "%d value%s given: give 6 joint values in degrees, and a seventh, the gripper "
                    "opening, if you like",
                    o->count, o->count == 1 ? "" : "s");
    return 0;
}

void usage(FILE *out)
{
    fputs("Usage: kvo_pose [--json] [--jog] [--dql D] A1 A2 A3 A4 A5 A6 [A7]\n"
          "  or:  kvo_pose [--json] [--jog | --trace] [--dql D] [--from A1 ... A6 [A7]]\n"
          "                --keys \"KEY KEY ...\"\n"
          "  or:  kvo_pose --urdf\n"
          "Explains a pose of the arm with the viewer's own kinematics, jog and key rules.\n"
          "\n"
          "A1 ... A6 are joint values in degrees, as the overlay shows them (Axe1 ... Axe6); A7\n"
          "is the gripper opening (Axe7), 40 when left out. For a pose kvo_pose prints the\n"
          "overlay's first two lines, the flange frame, the Jacobian in flange axes, its\n"
          "singular values, condition number and manipulability, and the distance to each\n"
          "singular configuration (wrist, elbow, shoulder).\n"
          "\n"
          "Options:\n",
          out);
    for (const OptionRow &r : kOptions) {
        char tag[40];
        snprintf(tag, sizeof tag, "%s%s%s%s%s", r.alias ? r.alias : "", r.alias ? ", " : "", r.name,
                 r.arg ? " " : "", r.arg ? r.arg : "");
        fprintf(out, "  %-14s", tag);
        for (const char *p = r.help; *p;) {
            const char *nl = strchr(p, '\n');
            int n = nl ? (int)(nl - p) : (int)strlen(p);
            fprintf(out, "  %.*s\n", n, p);
            p += n + (nl != nullptr);
            if (*p) fprintf(out, "  %-14s", "");
        }
    }
    fputs("\n"
          "Key names for --keys, as in the viewer's help window:\n"
          "  + -                 selected joint +/- 0.5 degree\n"
          "  1 2 3 4 5 6 7       select the joint (7: the gripper opening)\n"
          "  x X y Y z Z         tool +/- 0.025 along the base x, y, z axes\n"
          "  l L t T r R         tool turned +/- 0.5 degree about its own z, x, y axes\n"
          "  c C d D f F         preset views: right, left, above, below, front, back\n"
          "  p P                 back to the perspective view\n"
          "  e E                 camera farther, nearer\n"
          "  V v                 dQl + 0.5, - 0.5 (never below 0.5)\n"
          "  Delete Insert       light farther, nearer\n"
          "  Left Right Up Down  camera azimuth, elevation\n"
          "  Home End            light azimuth\n"
          "  PageUp PageDown     light elevation\n"
          "  Escape              the viewer ends: the keys after it are not replayed\n"
          "Names are case-sensitive; any other name is an error.\n"
          "\n"
          "Exit status:\n"
          "  0  the pose, the replay or the URDF was printed\n"
          "  1  the output could not be written (a full disk, a closed standard output)\n"
          "  2  a bad command line: a malformed or non-finite number, a wrong count of values,\n"
          "     an unknown option or key name\n",
          out);
}

// The version is the project's, which the build passes in; the package and the manual pages
// carry the same one.
void version(FILE *out)
{
    fputs("kvo_pose " KVO_VERSION "\n"
          "Copyright (c) 2026 the KVO_Visu contributors.\n"
          "MIT licence: free to use, change and redistribute; there is NO WARRANTY.\n",
          out);
}

// The next blank-separated word of *s into name (cut to fit), advancing *s; 0 at the end.
int nextWord(const char **s, char name[KEY_NAME_SIZE])
{
    const char *p = *s;
    while (isspace((unsigned char)*p)) ++p;
    if (*p == '\0') return 0;
    size_t n = 0, cut = 0;
    for (; *p && !isspace((unsigned char)*p); ++p)
        if (n + 1 < KEY_NAME_SIZE)
            name[n++] = *p;
        else
            cut = 1;
    name[n] = '\0';
    if (cut) name[n - 1] = name[n - 2] = name[n - 3] = '.';   // no key name is that long
    *s = p;
    return 1;
}

// Every name of the sequence is checked before the first key is applied.
int checkKeys(Args *a, const char *keys)
{
    char name[KEY_NAME_SIZE], q[QUOTED_SIZE];
    PoseKey key;
    for (int n = 1; nextWord(&keys, name); ++n)
        if (!poseKeyNamed(&key, name))
            return fail(a,
                        "--keys: unknown key name %s (key %d); see kvo_pose --help for the names",
                        quoted(q, name), n);
    return 0;
}

void overlayOf(OverlayText *text, Viewer *v)
{
    OverlayView view;
    overlayLines(text, viewerOverlay(&view, v), &v->toolAngles);
}

// The tool pose the overlay's first line shows, as numbers: the position, and Cap, Ass, Rol in
// degrees from the angles the last overlay left in v (they carry over from frame to frame).
struct ToolPose {
    double x, y, z, cap, ass, rol;
};

ToolPose toolPose(const Viewer *v)
{
    OverlayView view;
    Frame tool;
    overlayTool(&tool, viewerOverlay(&view, v));
    return ToolPose{tool.p.x,
                    tool.p.y,
                    tool.p.z,
                    v->toolAngles.x * RAD_TO_DEG,
                    v->toolAngles.y * RAD_TO_DEG,
                    v->toolAngles.z * RAD_TO_DEG};
}

// Where the records of --trace go (out null: no trace), CSV or JSON Lines.
struct Trace {
    FILE *out;
    int json;
};

void traceRecord(const Trace *t, int n, const char *name, const Viewer *v);

struct Replay {
    int keys;      // names in the sequence
    int applied;   // keys applied before Escape or the end
    int escape;    // 1-based position of the Escape that ended it, or 0
};

// The viewer draws a frame at start and after every key; each frame carries toolAngles over.
// With a trace, a record follows every frame after a key.
void replay(Replay *r, Viewer *v, OverlayText *text, const char *keys, const Trace *trace)
{
    char name[KEY_NAME_SIZE];
    PoseKey key;
    *r = Replay{0, 0, 0};
    overlayOf(text, v);
    while (nextWord(&keys, name)) {
        poseKeyNamed(&key, name);
        ++r->keys;
        if (r->escape) continue;
        if (poseKeyApply(v, &key)) {
            r->escape = r->keys;
            continue;
        }
        ++r->applied;
        overlayOf(text, v);
        if (trace->out) traceRecord(trace, r->keys, name, v);
    }
}

// --- JSON: one object; numbers with 17 significant digits (exact), non-finite ones as null.

void jsonNumber(FILE *out, double x)
{
    if (isfinite(x))
        fprintf(out, "%.17g", x);
    else
        fputs("null", out);
}

void jsonString(FILE *out, const char *s)
{
    fputc('"', out);
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        if (*p == '"' || *p == '\\')
            fprintf(out, "\\%c", *p);
        else if (*p < 0x20 || *p >= 0x7F)
            fprintf(out, "\\u%04x", *p);   // the overlay's bytes above 0x7F are Latin letters
        else
            fputc(*p, out);
    }
    fputc('"', out);
}

void jsonNumbers(FILE *out, const double *x, int n)
{
    fputc('[', out);
    for (int i = 0; i < n; ++i) {
        if (i) fputc(',', out);
        jsonNumber(out, x[i]);
    }
    fputc(']', out);
}

void jsonLines(FILE *out, const OverlayText *text, int n)
{
    fputc('[', out);
    for (int i = 0; i < n; ++i) {
        if (i) fputc(',', out);
        jsonString(out, text->line[i]);
    }
    fputc(']', out);
}

void jsonTool(FILE *out, const Viewer *v)
{
    const ToolPose t = toolPose(v);
    const char *names[6] = {"x", "y", "z", "cap", "ass", "rol"};
    const double *x = &t.x;
    fputs(",\"tool\":{", out);
    for (int i = 0; i < 6; ++i) {
        fprintf(out, "%s\"%s\":", i ? "," : "", names[i]);
        jsonNumber(out, x[i]);
    }
    fputc('}', out);
}

void jsonJogs(FILE *out, const JogInfo *jog)
{
    fputs(",\"jog\":[", out);
    for (int n = 0; n < POSE_JOG_KEYS; ++n) {
        const JogInfo *j = &jog[n];
        fprintf(out, "%s{\"key\":\"%c\",\"oki\":%d,\"d\":", n ? "," : "", j->key, j->oki);
        jsonNumbers(out, j->d, POSE_JOINTS);
        fputs(",\"full\":", out);
        jsonNumbers(out, j->full, POSE_JOINTS);
        fputs(",\"scale\":", out);
        jsonNumber(out, j->scale);
        fputc('}', out);
    }
    fputc(']', out);
}

void jsonPose(FILE *out, const Viewer *v, const OverlayText *text, const PoseInfo *info)
{
    const Frame *F = &info->flange;
    fputs("{\"mode\":\"pose\",\"axe\":", out);
    jsonNumbers(out, v->axe, AXE_COUNT);
    fputs(",\"dQl\":", out);
    jsonNumber(out, v->dQl);
    fputs(",\"overlay\":", out);
    jsonLines(out, text, 2);
    jsonTool(out, v);
    fputs(",\"flange\":{\"p\":", out);
    jsonNumbers(out, &F->p.x, 3);
    fputs(",\"R\":[", out);   // rows
    for (int r = 0; r < 3; ++r) {
        double row[3] = {F->R.m[r], F->R.m[r + 3], F->R.m[r + 6]};
        if (r) fputc(',', out);
        jsonNumbers(out, row, 3);
    }
    fputs("]},\"jacobian\":[", out);   // rows vx vy vz wx wy wz, a column per joint
    for (int r = 0; r < 6; ++r) {
        double row[POSE_JOINTS];
        for (int c = 0; c < POSE_JOINTS; ++c) row[c] = info->J[r + 6 * c];
        if (r) fputc(',', out);
        jsonNumbers(out, row, POSE_JOINTS);
    }
    fputs("],\"singular_values\":", out);
    jsonNumbers(out, info->sigma, POSE_JOINTS);
    fputs(",\"condition\":", out);
    jsonNumber(out, info->condition);
    fputs(",\"manipulability\":", out);
    jsonNumber(out, info->manipulability);
    fputs(",\"singularities\":[", out);
    for (int s = 0; s < POSE_SINGULARITIES; ++s) {
        const Singularity *g = &info->sing[s];
        fprintf(out, "%s{\"name\":\"%s\",\"distance\":", s ? "," : "", g->name);
        jsonNumber(out, g->distance);
        fprintf(out, ",\"unit\":\"%s\",\"threshold\":", g->unit);
        jsonNumber(out, g->threshold);
        fprintf(out, ",\"near\":%s}", g->near ? "true" : "false");
    }
    fputs("],\"near\":[", out);
    for (int s = 0, first = 1; s < POSE_SINGULARITIES; ++s)
        if (info->sing[s].near) {
            fprintf(out, "%s\"%s\"", first ? "" : ",", info->sing[s].name);
            first = 0;
        }
    fputc(']', out);
}

void jsonKeys(FILE *out, const Viewer *v, const OverlayText *text, const Replay *r,
              const char *keys)
{
    fputs("{\"mode\":\"keys\",\"keys\":", out);
    jsonString(out, keys);
    fprintf(out, ",\"count\":%d,\"applied\":%d,\"escape\":%d,\"overlay\":", r->keys, r->applied,
            r->escape);
    jsonLines(out, text, OVERLAY_LINES);
    jsonTool(out, v);
    fputs(",\"axe\":", out);
    jsonNumbers(out, v->axe, AXE_COUNT);
    fprintf(out, ",\"selAxe\":%d,\"oki\":%d,\"perspective\":%d,\"dQl\":", v->selAxe, v->oki,
            v->perspective);
    jsonNumber(out, v->dQl);
    const double camera[3] = {v->AziCam, v->SitCam, v->DistCam};
    const double light[3] = {v->AziSol, v->SitSol, v->DistSol};
    fputs(",\"camera\":", out);
    jsonNumbers(out, camera, 3);
    fputs(",\"light\":", out);
    jsonNumbers(out, light, 3);
}

// --- The trace: one record per key, CSV (exact numbers, a header line first) or JSON Lines.

const char kTraceHeader[] = "n,key,axe1,axe2,axe3,axe4,axe5,axe6,axe7,oki,x,y,z,cap,ass,rol,"
                            "sigma1,sigma2,sigma3,sigma4,sigma5,sigma6,manipulability\n";

void csvNumbers(FILE *out, const double *x, int n)
{
    for (int i = 0; i < n; ++i) {
        fputc(',', out);
        if (isfinite(x[i])) fprintf(out, "%.17g", x[i]);
    }
}

void traceRecord(const Trace *t, int n, const char *name, const Viewer *v)
{
    FILE *out = t->out;
    const ToolPose tool = toolPose(v);
    PoseInfo info;
    poseAnalyse(&info, &v->robot, v->axe);
    if (!t->json) {
        fprintf(out, "%d,%s", n, name);   // no key name holds a comma or a quote
        csvNumbers(out, v->axe, AXE_COUNT);
        fprintf(out, ",%d", v->oki);
        csvNumbers(out, &tool.x, 6);
        csvNumbers(out, info.sigma, POSE_JOINTS);
        csvNumbers(out, &info.manipulability, 1);
        fputc('\n', out);
        return;
    }
    fprintf(out, "{\"n\":%d,\"key\":", n);
    jsonString(out, name);
    fputs(",\"axe\":", out);
    jsonNumbers(out, v->axe, AXE_COUNT);
    fprintf(out, ",\"oki\":%d", v->oki);
    jsonTool(out, v);
    fputs(",\"singular_values\":", out);
    jsonNumbers(out, info.sigma, POSE_JOINTS);
    fputs(",\"manipulability\":", out);
    jsonNumber(out, info.manipulability);
    fputs("}\n", out);
}

// --- Text. Lengths, directions and joint changes within 1e-12 of zero are rounding: they print as
// 0, without the sign or the digits that the rounding path gave them. (The singular values come
// with their rounding already decided, by poseAnalyse.)

double shown(double x, double scale)
{
    return fabs(x) <= 1e-12 * scale ? 0.0 : x;
}

void textPose(FILE *out, const OverlayText *text, const PoseInfo *info)
{
    static const char *const rowNames[6] = {"vx", "vy", "vz", "wx", "wy", "wz"};
    static const char *const what[POSE_SINGULARITIES] = {
        "angle between the axes of joints 4 and 6",
        "angle between upper arm and forearm lines",
        "wrist centre from the first axis",
    };
    const Frame *F = &info->flange;
    fprintf(out, "Overlay, first two lines:\n%s\n%s\n\n", text->line[0], text->line[1]);
    fprintf(out,
            "Flange frame in base coordinates (the tool is 0.371 further along its y axis):\n");
    fprintf(out, "  origin  %+10.6f %+10.6f %+10.6f\n", shown(F->p.x, 1), shown(F->p.y, 1),
            shown(F->p.z, 1));
    for (int c = 0; c < 3; ++c)
        fprintf(out, "  %c axis  %+10.6f %+10.6f %+10.6f\n", 'x' + c, shown(F->R.m[3 * c], 1),
                shown(F->R.m[3 * c + 1], 1), shown(F->R.m[3 * c + 2], 1));
    fprintf(out,
            "\nJacobian in flange axes, per radian of each joint (v: length, w: radian):\n    ");
    for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, "      Axe%d", c + 1);
    fputc('\n', out);
    for (int r = 0; r < 6; ++r) {
        fprintf(out, "  %s", rowNames[r]);
        for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, " %+9.5f", shown(info->J[r + 6 * c], 1));
        fputc('\n', out);
    }
    const int singular = info->sigma[5] == 0;   // poseAnalyse zeroes what is rounding
    fprintf(out, "\nSingular values: ");
    for (int i = 0; i < POSE_JOINTS; ++i) fprintf(out, " %.6g", info->sigma[i]);
    if (singular)
        fprintf(out,
                "\nCondition number: infinite (the smallest singular value is 0 to rounding)\n");
    else
        fprintf(out, "\nCondition number: %.6g (largest over smallest singular value)\n",
                info->condition);
    fprintf(out, "Manipulability:   %.6g (product of the singular values, |det J|)\n\n",
            info->manipulability);
    fprintf(out, "Singular configurations (near when the distance is below the threshold):\n");
    int near = 0;
    for (int s = 0; s < POSE_SINGULARITIES; ++s) {
        const Singularity *g = &info->sing[s];
        const char *unit = s == SINGULAR_SHOULDER ? "" : " deg";
        fprintf(out, "  %-9s %-42s %9.4f%-4s (threshold %g%s)%s\n", g->name, what[s], g->distance,
                unit, g->threshold, unit, g->near ? "  NEAR" : "");
        near += g->near;
    }
    fprintf(out, "Near: ");
    if (!near) fprintf(out, "none");
    for (int s = 0, first = 1; s < POSE_SINGULARITIES; ++s)
        if (info->sing[s].near) {
            fprintf(out, "%s%s", first ? "" : ", ", info->sing[s].name);
            first = 0;
        }
    fputc('\n', out);
}

void textJogs(FILE *out, const JogInfo *jog, double dQl)
{
    fprintf(out,
            "Cartesian jog from this pose, dQl=%4.2f: oki and joint changes in degrees, as the "
            "viewer makes them\n",
            dQl);
    fprintf(out, "  key  oki");
    for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, "     dAxe%d", c + 1);
    fprintf(out, "  step\n");
    for (int n = 0; n < POSE_JOG_KEYS; ++n) {
        const JogInfo *j = &jog[n];
        fprintf(out, "  %c  %5d", j->key, j->oki);
        for (int c = 0; c < POSE_JOINTS; ++c) fprintf(out, " %+10.5f", shown(j->d[c], 1));
        if (j->oki < 0)
            fprintf(out, "  none: %s\n", j->oki == -3 ? "singular system" : "no convergence");
        else if (j->scale < 1)
            fprintf(out, "  short: %.3g of the solver's change, dQl reached\n", j->scale);
        else
            fprintf(out, "  full\n");
    }
}

// --- The modes.

void runKeys(FILE *out, const Options *o, Viewer *v)
{
    OverlayText text;
    JogInfo jog[POSE_JOG_KEYS];
    Replay r;
    const Trace trace = {o->trace ? out : nullptr, o->json};
    memcpy(v->axe, o->from, o->fromCount * sizeof o->from[0]);   // 6 keeps the start's gripper
    if (o->dqlGiven) v->dQl = o->dQl;
    if (o->trace && !o->json) fputs(kTraceHeader, out);
    replay(&r, v, &text, o->keys, &trace);
    if (o->trace) return;
    if (o->jog) poseJogs(jog, &v->robot, &v->toolFrame, v->linStep, v->angStep, v->dQl, v->axe);
    if (o->json) {
        jsonKeys(out, v, &text, &r, o->keys);
        if (o->jog) jsonJogs(out, jog);
        fputs("}\n", out);
        return;
    }
    for (int i = 0; i < OVERLAY_LINES; ++i) fprintf(out, "%s\n", text.line[i]);
    if (r.escape)
        fprintf(out,
                "Escape (key %d): the viewer would end there; the %d key%s after it were not "
                "replayed.\n",
                r.escape, r.keys - r.escape, r.keys - r.escape == 1 ? "" : "s");
    if (o->jog) {
        fputc('\n', out);
        textJogs(out, jog, v->dQl);
    }
}

void runPose(FILE *out, const Options *o, Viewer *v)
{
    OverlayText text;
    JogInfo jog[POSE_JOG_KEYS];
    PoseInfo info;
    memcpy(v->axe, o->values, o->count * sizeof o->values[0]);   // 6 keeps the start's gripper
    v->dQl = o->dQl;
    overlayOf(&text, v);
    poseAnalyse(&info, &v->robot, v->axe);
    if (o->jog) poseJogs(jog, &v->robot, &v->toolFrame, v->linStep, v->angStep, v->dQl, v->axe);
    if (o->json) {
        jsonPose(out, v, &text, &info);
        if (o->jog) jsonJogs(out, jog);
        fputs("}\n", out);
        return;
    }
    textPose(out, &text, &info);
    if (o->jog) {
        fputc('\n', out);
        textJogs(out, jog, v->dQl);
    }
}

}   // namespace

int poseMain(int argc, char **argv, FILE *out, FILE *err)
{
    Options o = {0, 0, 0, 0, 0, 0, nullptr, 0, 10.0, 0, {}, 0, {}};
    Args a = {argc, argv, 1, err};
    if (parse(&o, &a)) return 2;
    if (o.keys && checkKeys(&a, o.keys)) return 2;

    Viewer v = viewerStartRecord();   // a copy: nothing of one call reaches the next
    errno = 0;                        // a failed write below leaves its cause here
    if (o.help)
        usage(out);
    else if (o.version)
        version(out);
    else if (o.urdf)
        urdfWrite(out, &v);
    else if (o.keys)
        runKeys(out, &o, &v);
    else
        runPose(out, &o, &v);

    // A stream keeps its first write error: one check at the end sees every lost byte.
    if (fflush(out) != 0 || ferror(out)) {
        fprintf(err, "kvo_pose: the output could not be written: %s\n",
                errno ? strerror(errno) : "write error");
        return 1;
    }
    return 0;
}

int poseCapture(int argc, char **argv, std::string *out, std::string *err)
{
    char *outBuf = nullptr, *errBuf = nullptr;
    size_t outSize = 0, errSize = 0;
    FILE *o = open_memstream(&outBuf, &outSize), *e = open_memstream(&errBuf, &errSize);
    const int status = o && e ? poseMain(argc, argv, o, e) : -1;
    // The buffers and sizes are valid once the streams are closed.
    if (o) fclose(o);
    if (e) fclose(e);
    if (status == -1)
        out->clear(), err->clear();
    else
        out->assign(outBuf, outSize), err->assign(errBuf, errSize);
    free(outBuf);
    free(errBuf);
    return status;
}

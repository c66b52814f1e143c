// pose/main.cpp -- kvo_pose: explains a pose of the arm with the viewer's own kinematics, jog and
// key rules, without a display. Prints text, or one JSON object with --json. Exit status 0, or 2
// with one message on standard error for a command line it cannot take.
#include "pose/poseinfo.h"

#include "app/viewer.h"
#include "kinematics/overlaytext.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

#include <ctype.h>
#include <math.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { KEY_NAME_SIZE = 16 };   // longer than every key name

struct Options {
    int json, jog;
    const char *keys;   // null without --keys
    int dqlGiven;
    double dQl;
    int count;                  // values given, may exceed AXE_COUNT
    double values[AXE_COUNT];   // the first AXE_COUNT of them
};

static void usage()
{
    fputs("Usage: kvo_pose [--json] [--jog] [--dql D] A1 A2 A3 A4 A5 A6 [A7]\n"
          "       kvo_pose [--json] [--jog] --keys \"KEY KEY ...\"\n"
          "\n"
          "Explains a pose of the arm with the viewer's own kinematics, jog and key rules.\n"
          "\n"
          "A1 ... A6   joint values in degrees, as the overlay shows them (Axe1 ... Axe6);\n"
          "            A7 is the gripper opening (Axe7), 40 when left out. Prints the overlay's\n"
          "            first two lines, the flange frame, the Jacobian in flange axes, its\n"
          "            singular values, condition number and manipulability, and the distance\n"
          "            to each singular configuration (wrist, elbow, shoulder).\n"
          "--dql D     the jog limit dQl in degrees (default 10, at least 0.5).\n"
          "--jog       adds, for each Cartesian key x X y Y z Z l L t T r R from this pose, the\n"
          "            oki the viewer would show and the joint change it would make.\n"
          "--keys S    replays the keys of S, separated by blanks, from the viewer's start state\n"
          "            and prints the four overlay lines the viewer shows after them (one frame\n"
          "            drawn per key). With --jog, the jogs from the state reached.\n"
          "--json      one JSON object on standard output instead of text.\n"
          "--help      this text.\n"
          "\n"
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
          "Exit status: 0, or 2 for a malformed or non-finite number, a wrong count of values,\n"
          "an unknown option or key name.\n",
          stdout);
}

static void fail(const char *fmt, ...) __attribute__((format(printf, 1, 2), noreturn));
static void fail(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    fputs("kvo_pose: ", stderr);
    vfprintf(stderr, fmt, args);
    va_end(args);
    fputs("\nTry 'kvo_pose --help' for the usage.\n", stderr);
    exit(2);
}

// A whole argument as one finite number, else an error naming what: "value 3", "--dql".
static double number(const char *s, const char *what)
{
    char *end;
    double x = strtod(s, &end);   // an underflow gives 0 or a denormal: taken as it is
    if (end == s || *end != '\0' || isspace((unsigned char)s[0])) {
        if (strchr(s, ','))
            fail("%s: \"%s\" is not a number (write decimals with a point: 1.5)", what, s);
        fail("%s: \"%s\" is not a number", what, s);
    }
    if (!isfinite(x)) fail("%s: \"%s\" is not finite", what, s);
    return x;
}

// Something that starts like an option and is not a whole number ("-inf" is a number).
static int looksLikeOption(const char *s)
{
    char *end;
    if (s[0] != '-' || s[1] == '\0') return 0;
    strtod(s, &end);
    return *end != '\0' && (s[1] == '-' || isalpha((unsigned char)s[1]));
}

static void parse(Options *o, int argc, char **argv)
{
    int values = 1;   // off after "--"
    for (int i = 1; i < argc; ++i) {
        const char *a = argv[i];
        if (values && (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0)) {
            usage();
            exit(0);
        } else if (values && strcmp(a, "--json") == 0) {
            o->json = 1;
        } else if (values && strcmp(a, "--jog") == 0) {
            o->jog = 1;
        } else if (values && strcmp(a, "--dql") == 0) {
            if (o->dqlGiven) fail("--dql is given twice");
            if (i + 1 == argc) fail("--dql needs a value in degrees");
            o->dQl = number(argv[++i], "--dql");
            if (!(o->dQl >= 0.5)) fail("--dql: %s is below 0.5, the viewer's floor", argv[i]);
            o->dqlGiven = 1;
        } else if (values && strcmp(a, "--keys") == 0) {
            if (o->keys) fail("--keys is given twice");
            if (i + 1 == argc) fail("--keys needs a key sequence, such as \"x x 2 +\"");
            o->keys = argv[++i];
        } else if (values && strcmp(a, "--") == 0) {
            values = 0;
        } else if (values && looksLikeOption(a)) {
            fail("unknown option %s", a);
        } else {
            char what[32];
            snprintf(what, sizeof what, "value %d", o->count + 1);
            double x = number(a, what);
            if (o->count < AXE_COUNT) o->values[o->count] = x;
            ++o->count;
        }
    }
    if (o->keys && o->count > 0)
        fail("--keys replays from the viewer's start state: give no joint values with it");
    if (o->keys && o->dqlGiven)
        fail("--keys replays from the viewer's start state, dQl 10: change it with the keys V, v");
    if (!o->keys && o->count == 0)
        fail("give 6 joint values in degrees (a seventh, the gripper opening, may follow), or "
             "--keys");
    if (!o->keys && (o->count < 6 || o->count > AXE_COUNT))
        fail("%d value%s given: give 6 joint values in degrees, and a seventh, the gripper "
             "opening, if you like",
             o->count, o->count == 1 ? "" : "s");
}

// The next blank-separated word of *s into name (cut to fit), advancing *s; 0 at the end.
static int nextWord(const char **s, char name[KEY_NAME_SIZE])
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
static void checkKeys(const char *keys)
{
    char name[KEY_NAME_SIZE];
    PoseKey key;
    for (int n = 1; nextWord(&keys, name); ++n)
        if (!poseKeyNamed(&key, name))
            fail("--keys: unknown key name \"%s\" (key %d); see kvo_pose --help for the names",
                 name, n);
}

static void overlayOf(OverlayText *text, Viewer *v)
{
    OverlayView view;
    overlayLines(text, viewerOverlay(&view, v), &v->toolAngles);
}

struct Replay {
    int keys;      // names in the sequence
    int applied;   // keys applied before Escape or the end
    int escape;    // 1-based position of the Escape that ended it, or 0
};

// The viewer draws a frame at start and after every key; each frame carries toolAngles over.
static void replay(Replay *r, Viewer *v, OverlayText *text, const char *keys)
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
    }
}

// --- JSON: one object; numbers with 17 significant digits (exact), non-finite ones as null.

static void jsonNumber(double x)
{
    if (isfinite(x))
        printf("%.17g", x);
    else
        fputs("null", stdout);
}

static void jsonString(const char *s)
{
    putchar('"');
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        if (*p == '"' || *p == '\\')
            printf("\\%c", *p);
        else if (*p < 0x20 || *p >= 0x7F)
            printf("\\u%04x", *p);   // the overlay's bytes above 0x7F are Latin letters
        else
            putchar(*p);
    }
    putchar('"');
}

static void jsonNumbers(const double *x, int n)
{
    putchar('[');
    for (int i = 0; i < n; ++i) {
        if (i) putchar(',');
        jsonNumber(x[i]);
    }
    putchar(']');
}

static void jsonLines(const OverlayText *text, int n)
{
    putchar('[');
    for (int i = 0; i < n; ++i) {
        if (i) putchar(',');
        jsonString(text->line[i]);
    }
    putchar(']');
}

static void jsonJogs(const JogInfo *jog)
{
    fputs(",\"jog\":[", stdout);
    for (int n = 0; n < POSE_JOG_KEYS; ++n) {
        const JogInfo *j = &jog[n];
        printf("%s{\"key\":\"%c\",\"oki\":%d,\"d\":", n ? "," : "", j->key, j->oki);
        jsonNumbers(j->d, POSE_JOINTS);
        fputs(",\"full\":", stdout);
        jsonNumbers(j->full, POSE_JOINTS);
        fputs(",\"scale\":", stdout);
        jsonNumber(j->scale);
        putchar('}');
    }
    putchar(']');
}

static void jsonPose(const Viewer *v, const OverlayText *text, const PoseInfo *info)
{
    const Frame *F = &info->flange;
    fputs("{\"mode\":\"pose\",\"axe\":", stdout);
    jsonNumbers(v->axe, AXE_COUNT);
    fputs(",\"dQl\":", stdout);
    jsonNumber(v->dQl);
    fputs(",\"overlay\":", stdout);
    jsonLines(text, 2);
    fputs(",\"flange\":{\"p\":", stdout);
    jsonNumbers(&F->p.x, 3);
    fputs(",\"R\":[", stdout);   // rows
    for (int r = 0; r < 3; ++r) {
        double row[3] = {F->R.m[r], F->R.m[r + 3], F->R.m[r + 6]};
        if (r) putchar(',');
        jsonNumbers(row, 3);
    }
    fputs("]},\"jacobian\":[", stdout);   // rows vx vy vz wx wy wz, a column per joint
    for (int r = 0; r < 6; ++r) {
        double row[POSE_JOINTS];
        for (int c = 0; c < POSE_JOINTS; ++c) row[c] = info->J[r + 6 * c];
        if (r) putchar(',');
        jsonNumbers(row, POSE_JOINTS);
    }
    fputs("],\"singular_values\":", stdout);
    jsonNumbers(info->sigma, POSE_JOINTS);
    fputs(",\"condition\":", stdout);
    jsonNumber(info->condition);
    fputs(",\"manipulability\":", stdout);
    jsonNumber(info->manipulability);
    fputs(",\"singularities\":[", stdout);
    for (int s = 0; s < POSE_SINGULARITIES; ++s) {
        const Singularity *g = &info->sing[s];
        printf("%s{\"name\":\"%s\",\"distance\":", s ? "," : "", g->name);
        jsonNumber(g->distance);
        printf(",\"unit\":\"%s\",\"threshold\":", g->unit);
        jsonNumber(g->threshold);
        printf(",\"near\":%s}", g->near ? "true" : "false");
    }
    fputs("],\"near\":[", stdout);
    for (int s = 0, first = 1; s < POSE_SINGULARITIES; ++s)
        if (info->sing[s].near) {
            printf("%s\"%s\"", first ? "" : ",", info->sing[s].name);
            first = 0;
        }
    putchar(']');
}

static void jsonKeys(const Viewer *v, const OverlayText *text, const Replay *r, const char *keys)
{
    fputs("{\"mode\":\"keys\",\"keys\":", stdout);
    jsonString(keys);
    printf(",\"count\":%d,\"applied\":%d,\"escape\":%d,\"overlay\":", r->keys, r->applied,
           r->escape);
    jsonLines(text, OVERLAY_LINES);
    fputs(",\"axe\":", stdout);
    jsonNumbers(v->axe, AXE_COUNT);
    printf(",\"selAxe\":%d,\"oki\":%d,\"perspective\":%d,\"dQl\":", v->selAxe, v->oki,
           v->perspective);
    jsonNumber(v->dQl);
    const double camera[3] = {v->AziCam, v->SitCam, v->DistCam};
    const double light[3] = {v->AziSol, v->SitSol, v->DistSol};
    fputs(",\"camera\":", stdout);
    jsonNumbers(camera, 3);
    fputs(",\"light\":", stdout);
    jsonNumbers(light, 3);
}

// --- Text. Values within 1e-12 of zero (relative to the largest, for the singular values) are
// rounding: they print as 0, without the sign or the digits that the rounding path gave them.

static double shown(double x, double scale)
{
    return fabs(x) <= 1e-12 * scale ? 0.0 : x;
}

static void textPose(const OverlayText *text, const PoseInfo *info)
{
    static const char *const rowNames[6] = {"vx", "vy", "vz", "wx", "wy", "wz"};
    static const char *const what[POSE_SINGULARITIES] = {
        "angle between the axes of joints 4 and 6",
        "angle between upper arm and forearm lines",
        "wrist centre from the first axis",
    };
    const Frame *F = &info->flange;
    printf("Overlay, first two lines:\n%s\n%s\n\n", text->line[0], text->line[1]);
    printf("Flange frame in base coordinates (the tool is 0.371 further along its y axis):\n");
    printf("  origin  %+10.6f %+10.6f %+10.6f\n", shown(F->p.x, 1), shown(F->p.y, 1),
           shown(F->p.z, 1));
    for (int c = 0; c < 3; ++c)
        printf("  %c axis  %+10.6f %+10.6f %+10.6f\n", 'x' + c, shown(F->R.m[3 * c], 1),
               shown(F->R.m[3 * c + 1], 1), shown(F->R.m[3 * c + 2], 1));
    printf("\nJacobian in flange axes, per radian of each joint (v: length, w: radian):\n    ");
    for (int c = 0; c < POSE_JOINTS; ++c) printf("      Axe%d", c + 1);
    putchar('\n');
    for (int r = 0; r < 6; ++r) {
        printf("  %s", rowNames[r]);
        for (int c = 0; c < POSE_JOINTS; ++c) printf(" %+9.5f", shown(info->J[r + 6 * c], 1));
        putchar('\n');
    }
    const double top = info->sigma[0];
    const int singular = shown(info->sigma[5], top) == 0;
    printf("\nSingular values: ");
    for (int i = 0; i < POSE_JOINTS; ++i) printf(" %.6g", shown(info->sigma[i], top));
    if (singular)
        printf("\nCondition number: infinite (the smallest singular value is 0 to rounding)\n");
    else
        printf("\nCondition number: %.6g (largest over smallest singular value)\n",
               info->condition);
    printf("Manipulability:   %.6g (product of the singular values, |det J|)\n\n",
           singular ? 0.0 : info->manipulability);
    printf("Singular configurations (near when the distance is below the threshold):\n");
    int near = 0;
    for (int s = 0; s < POSE_SINGULARITIES; ++s) {
        const Singularity *g = &info->sing[s];
        const char *unit = s == SINGULAR_SHOULDER ? "" : " deg";
        printf("  %-9s %-42s %9.4f%-4s (threshold %g%s)%s\n", g->name, what[s], g->distance, unit,
               g->threshold, unit, g->near ? "  NEAR" : "");
        near += g->near;
    }
    printf("Near: ");
    if (!near) printf("none");
    for (int s = 0, first = 1; s < POSE_SINGULARITIES; ++s)
        if (info->sing[s].near) {
            printf("%s%s", first ? "" : ", ", info->sing[s].name);
            first = 0;
        }
    putchar('\n');
}

static void textJogs(const JogInfo *jog, double dQl)
{
    printf("Cartesian jog from this pose, dQl=%4.2f: oki and joint changes in degrees, as the "
           "viewer makes them\n",
           dQl);
    printf("  key  oki");
    for (int c = 0; c < POSE_JOINTS; ++c) printf("     dAxe%d", c + 1);
    printf("  step\n");
    for (int n = 0; n < POSE_JOG_KEYS; ++n) {
        const JogInfo *j = &jog[n];
        printf("  %c  %5d", j->key, j->oki);
        for (int c = 0; c < POSE_JOINTS; ++c) printf(" %+10.5f", shown(j->d[c], 1));
        if (j->oki < 0)
            printf("  none: %s\n", j->oki == -3 ? "singular system" : "no convergence");
        else if (j->scale < 1)
            printf("  short: %.3g of the solver's change, dQl reached\n", j->scale);
        else
            printf("  full\n");
    }
}

int main(int argc, char **argv)
{
    Options o = {0, 0, nullptr, 0, 10.0, 0, {}};
    parse(&o, argc, argv);
    if (o.keys) checkKeys(o.keys);

    static Viewer v = viewerStart;   // static, like the viewer's: its robot arrays are never freed
    viewerSetUp(&v);
    viewerUpdateLight(&v);
    OverlayText text;
    JogInfo jog[POSE_JOG_KEYS];

    if (o.keys) {
        Replay r;
        replay(&r, &v, &text, o.keys);
        if (o.jog) poseJogs(jog, &v.robot, &v.toolFrame, v.linStep, v.angStep, v.dQl, v.axe);
        if (o.json) {
            jsonKeys(&v, &text, &r, o.keys);
            if (o.jog) jsonJogs(jog);
            puts("}");
            return 0;
        }
        for (int i = 0; i < OVERLAY_LINES; ++i) puts(text.line[i]);
        if (r.escape)
            printf("Escape (key %d): the viewer would end there; the %d key%s after it were not "
                   "replayed.\n",
                   r.escape, r.keys - r.escape, r.keys - r.escape == 1 ? "" : "s");
        if (o.jog) {
            putchar('\n');
            textJogs(jog, v.dQl);
        }
        return 0;
    }

    memcpy(v.axe, o.values, o.count * sizeof o.values[0]);   // 6 keeps the start's gripper
    v.dQl = o.dQl;
    PoseInfo info;
    overlayOf(&text, &v);
    poseAnalyse(&info, &v.robot, v.axe);
    if (o.jog) poseJogs(jog, &v.robot, &v.toolFrame, v.linStep, v.angStep, v.dQl, v.axe);
    if (o.json) {
        jsonPose(&v, &text, &info);
        if (o.jog) jsonJogs(jog);
        puts("}");
        return 0;
    }
    textPose(&text, &info);
    if (o.jog) {
        putchar('\n');
        textJogs(jog, v.dQl);
    }
    return 0;
}

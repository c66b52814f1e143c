// SPDX-License-Identifier: MIT
// kvo_shot: the viewer's frames written as pictures, with no display. The state comes from
// kvo_pose's key options, read by kvo_pose's own functions (--keys, --from, --dql); the frames
// are drawn by render/ in offscreen contexts. Exit status: 0; 1 when a picture could not be drawn
// or written (no EGL driver, a path that cannot be written), nothing left at the path; 2 for a
// command line it cannot take.
#include "shot/encode.h"
#include "shot/windows.h"
#include "shot/outfile.h"
#include "shot/shot.h"
#include "shot/video.h"
#include "pose/keyseq.h"
#include "pose/options.h"
#include "pose/solutions.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#ifndef KVO_VERSION
#error "KVO_VERSION: the build passes the project version in (shot/CMakeLists.txt)"
#endif

namespace {

const char program[] = "kvo_shot";

// What the command line asks for: the picture request, and where the pictures go.
struct Command {
    KvoShotRequest request;
    const char *png, *gif, *poses;   // null when not asked for
    const char *movie;               // --movie's file, its format by its extension
    const char *ghosts;              // --ghosts' file of poses
    int help, version;
};

// A whole number as every number of the command line is written (kvo_pose's rule, numberRead):
// decimal, a sign allowed, no leading blank. 1, or 0 for what is not one.
int whole(const char *s, long *x)
{
    char *end;
    errno = 0;
    *x = strtol(s, &end, 10);
    return end != s && *end == '\0' && errno == 0 && !isspace((unsigned char)s[0]);
}

int intIn(const char *s, long lo, long hi, long *x)
{
    return whole(s, x) && *x >= lo && *x <= hi;
}

// A path option's file, given once (the option named as the usage names it).
int takePath(const char **path, Args *a, const char *option, const char *what)
{
    if (*path) return argsFail(a, "%s is given twice", option);
    return (*path = optionArgument(a, what)) ? 0 : -1;
}

int takePng(void *path, Args *a)
{
    return takePath((const char **)path, a, "-o", "a file name for the PNG");
}

int takeGif(void *path, Args *a)
{
    return takePath((const char **)path, a, "--gif", "a file name for the GIF");
}

int takeMovie(void *path, Args *a)
{
    return takePath((const char **)path, a, "--movie",
                    "a file name ending in .gif, .mp4, .webm or .webp");
}

int takeGhosts(void *path, Args *a)
{
    return takePath((const char **)path, a, "--ghosts", "a file of joint values, or -");
}

int takePoses(void *path, Args *a)
{
    return takePath((const char **)path, a, "--poses", "a file of joint values, or -");
}

// --size WxH into the request's w and h.
int takeSize(void *request, Args *a)
{
    KvoShotRequest *r = (KvoShotRequest *)request;
    const char *v = optionArgument(a, "a size WxH in pixels, such as 640x480");
    if (!v) return -1;
    char q[QUOTED_SIZE];
    const char *x = strchr(v, 'x');
    char wpart[16];
    long w = 0, h = 0;
    const int n = x ? (int)(x - v) : 0;
    if (!x || n >= (int)sizeof wpart)
        return argsFail(a, "--size: %s is not WxH, such as 640x480", argQuoted(q, v));
    memcpy(wpart, v, n);
    wpart[n] = '\0';
    if (!intIn(wpart, -999999, 999999, &w) || !intIn(x + 1, -999999, 999999, &h))
        return argsFail(a, "--size: %s is not WxH, such as 640x480", argQuoted(q, v));
    if (w < 1 || h < 1 || w > KVO_SHOT_SIZE_MAX || h > KVO_SHOT_SIZE_MAX)
        return argsFail(a, "--size: %s is out of range: 1 to %d pixels each", argQuoted(q, v),
                        KVO_SHOT_SIZE_MAX);
    r->w = (int)w, r->h = (int)h;
    return 0;
}

int takeDelay(void *delayMs, Args *a)
{
    const char *v = optionArgument(a, "a time in milliseconds");
    long ms;
    char q[QUOTED_SIZE];
    if (!v) return -1;
    if (whole(v, &ms) && ms > KVO_SHOT_DELAY_MAX_MS)
        return argsFail(a,
                        "--delay: %s is too large: at most %d milliseconds (a GIF keeps "
                        "hundredths of a second in 16 bits)",
                        argQuoted(q, v), KVO_SHOT_DELAY_MAX_MS);
    if (!intIn(v, 0, KVO_SHOT_DELAY_MAX_MS, &ms))
        return argsFail(a, "--delay: %s is not a whole number of milliseconds, 0 to %d",
                        argQuoted(q, v), KVO_SHOT_DELAY_MAX_MS);
    *(int *)delayMs = (int)ms;
    return 0;
}

// Three numbers separated by commas into v, as --camera and --light take them: two angles in
// degrees, -360 to 360, then a distance; the camera's above 0.
int takeTriple(Args *a, const char *option, int camera, double v[3])
{
    const char *arg = optionArgument(a, "A,E,D: two angles in degrees and a distance");
    char q[QUOTED_SIZE];
    if (!arg) return -1;
    const char *p = arg;
    for (int i = 0; i < 3; ++i) {
        const char *end = strchr(p, ',');
        char part[64];
        const size_t n = end ? (size_t)(end - p) : strlen(p);
        if ((i < 2) != (end != nullptr) || n >= sizeof part)
            return argsFail(a, "%s: %s is not A,E,D, such as 55,23,10", option, argQuoted(q, arg));
        memcpy(part, p, n);
        part[n] = '\0';
        if (numberRead(&v[i], part) != NUMBER_OK)
            return argsFail(a, "%s: %s is not A,E,D, such as 55,23,10", option, argQuoted(q, arg));
        p = end ? end + 1 : p + n;
    }
    if (fabs(v[0]) > 360 || fabs(v[1]) > 360)
        return argsFail(a, "%s: %s: the angles are -360 to 360 degrees", option, argQuoted(q, arg));
    if (fabs(v[2]) > 1e6 || (camera && !(v[2] > 0)))
        return argsFail(a, "%s: %s: the distance is %s", option, argQuoted(q, arg),
                        camera ? "above 0, at most 1e6" : "-1e6 to 1e6");
    return 0;
}

int takeCamera(void *request, Args *a)
{
    KvoShotRequest *r = (KvoShotRequest *)request;
    r->cameraGiven = 1;
    return takeTriple(a, "--camera", 1, r->camera);
}

int takeLight(void *request, Args *a)
{
    KvoShotRequest *r = (KvoShotRequest *)request;
    r->lightGiven = 1;
    return takeTriple(a, "--light", 0, r->light);
}

// One of names (count of them, index 0 the value 0 stands for) into *field.
int takeChoice(int *field, Args *a, const char *option, const char *const *names, int count,
               const char *shown)
{
    const char *v = optionArgument(a, shown);
    char q[QUOTED_SIZE];
    if (!v) return -1;
    for (int i = 0; i < count; ++i)
        if (strcmp(v, names[i]) == 0) return *field = i, 0;
    return argsFail(a, "%s: %s is not %s", option, argQuoted(q, v), shown);
}

int takeWindow(void *window, Args *a)
{
    static const char *const names[] = {"main", "help"};   // KvoShotWindow's
    return takeChoice((int *)window, a, "--window", names, 2, "main or help");
}

int takeEllipsoid(void *ellipsoid, Args *a)
{
    static const char *const names[] = {"velocity", "force"};   // after KVO_SHOT_ELLIPSOID_NONE
    int k;
    if (takeChoice(&k, a, "--ellipsoid", names, 2, "velocity or force")) return -1;
    *(int *)ellipsoid = KVO_SHOT_ELLIPSOID_VELOCITY + k;
    return 0;
}

int takeView(void *view, Args *a)
{
    // In KvoShotView's order, after KVO_SHOT_VIEW_KEPT.
    static const char *const names[] = {"front", "back",  "right",      "left",
                                        "above", "below", "perspective"};
    int k;
    if (takeChoice(&k, a, "--view", names, 7,
                   "front, back, right, left, above, below or perspective"))
        return -1;
    *(int *)view = KVO_SHOT_VIEW_FRONT + k;
    return 0;
}

int takeOverlay(void *overlay, Args *a)
{
    static const char *const names[] = {"all", "none", "joints", "tool"};   // KvoShotOverlay's
    return takeChoice((int *)overlay, a, "--overlay", names, 4, "all, none, joints or tool");
}

int takeBackground(void *request, Args *a)
{
    KvoShotRequest *r = (KvoShotRequest *)request;
    const char *v = optionArgument(a, "RRGGBB, white or none");
    char q[QUOTED_SIZE];
    if (!v) return -1;
    if (strcmp(v, "none") == 0) return r->background = KVO_SHOT_BACKGROUND_NONE, 0;
    if (strcmp(v, "white") == 0) v = "ffffff";
    if (strlen(v) != 6 || strspn(v, "0123456789abcdefABCDEF") != 6)
        return argsFail(a, "--background: %s is not RRGGBB (six hex digits), white or none",
                        argQuoted(q, v));
    const unsigned long rgb = strtoul(v, nullptr, 16);
    r->background = KVO_SHOT_BACKGROUND_RGB;
    r->backgroundRgb[0] = (unsigned char)(rgb >> 16);
    r->backgroundRgb[1] = (unsigned char)(rgb >> 8);
    r->backgroundRgb[2] = (unsigned char)rgb;
    return 0;
}

int takeScale(void *scale, Args *a)
{
    const char *v = optionArgument(a, "a whole number 1 to 4");
    long k;
    char q[QUOTED_SIZE];
    if (!v) return -1;
    if (!intIn(v, 1, KVO_SHOT_SCALE_MAX, &k))
        return argsFail(a, "--scale: %s is not a whole number 1 to %d", argQuoted(q, v),
                        KVO_SHOT_SCALE_MAX);
    *(int *)scale = (int)k;
    return 0;
}

// --solutions X Y Z CAP ASS ROL: the tool pose as the overlay's first line gives it.
int takeSolutions(void *request, Args *a)
{
    KvoShotRequest *r = (KvoShotRequest *)request;
    if (r->solutions) return argsFail(a, "--solutions is given twice");
    double pose[6];
    for (int k = 0; k < 6; ++k) {
        const char *v = optionArgument(a, "the tool pose X Y Z CAP ASS ROL");
        char q[QUOTED_SIZE];
        if (!v) return -1;
        if (numberRead(&pose[k], v) != NUMBER_OK)
            return argsFail(a, "--solutions value %d: %s is not a finite number", k + 1,
                            argQuoted(q, v));
    }
    toolFromPose(&r->solutionsTool, pose);
    r->solutions = 1;
    return 0;
}

#define FIELD(f) offsetof(Command, f)
const OptionRow rows[] = {
    {"--keys", nullptr, "S", FIELD(request.start), optionKeys,
     "the keys, separated by blanks, as kvo_pose --keys takes them\n"
     "(S is -: the names are read from standard input)"},
    {"--from", nullptr, "A1..A6", FIELD(request.start), optionFrom,
     "start from these joint values in degrees (A7, the gripper\n"
     "opening, may follow)"},
    {"--dql", nullptr, "D", FIELD(request.start), optionDql,
     "the jog limit dQl in degrees the keys start with (at least 0.5)"},
    {"--output", "-o", "FILE", FIELD(png), takePng,
     "write the picture as PNG to FILE (- for standard output)"},
    {"--window", nullptr, "W", FIELD(request.window), takeWindow,
     "main (the default) or help: the help window the menu opens"},
    {"--size", nullptr, "WxH", FIELD(request), takeSize,
     "the frame the viewer draws once its window is resized to W x H\n"
     "pixels (1 to 8192 each); default 720x576, the help window 420x335"},
    {"--gif", nullptr, "FILE", FIELD(gif), takeGif,
     "write the main window's animation as GIF to FILE: the start\n"
     "frame and one frame per key"},
    {"--movie", nullptr, "FILE", FIELD(movie), takeMovie,
     "write the same animation to FILE in the format its extension\n"
     "names: .gif, .mp4 (H.264), .webm (VP9), .webp (animated)"},
    {"--delay", nullptr, "MS", FIELD(request.delayMs), takeDelay,
     "with --gif or --movie, each frame shows MS milliseconds\n"
     "(default 100)"},
    {"--poses", nullptr, "FILE", FIELD(poses), takePoses,
     "with --gif or --movie, one frame per line of FILE (- for\n"
     "standard input): 6 or 7 joint values in degrees separated by\n"
     "blanks or commas, from the state the keys leave; lines starting\n"
     "with # are skipped"},
    {"--ghosts", nullptr, "FILE", FIELD(ghosts), takeGhosts,
     "draw the arm paler in each pose of FILE too, behind it (lines as\n"
     "--poses takes them; 6 values keep the gripper opening)"},
    {"--trace", nullptr, nullptr, FIELD(request.trace), optionSet,
     "draw the tool point's path through the frames as a red line:\n"
     "the keys', or a movie's up to each frame"},
    {"--view", nullptr, "V", FIELD(request.view), takeView,
     "front, back, right, left, above or below: the preset view its key\n"
     "(f F c C d D) gives; perspective: the viewer's own projection"},
    {"--camera", nullptr, "A,E,D", FIELD(request), takeCamera,
     "the camera's azimuth and elevation in degrees and its distance\n"
     "(AziCam, SitCam, DistCam as the overlay shows them), set after\n"
     "--view and before the keys"},
    {"--light", nullptr, "A,E,D", FIELD(request), takeLight,
     "the light's likewise (AziSol, SitSol, DistSol)"},
    {"--fit", nullptr, nullptr, FIELD(request.fit), optionSet,
     "DistCam set so that the whole arm is in the frame, clear of\n"
     "the border and the text (with --gif or --movie, one for every\n"
     "frame)"},
    {"--scale", nullptr, "K", FIELD(request.scale), takeScale,
     "1 to 4: the frame of a window of W/K x H/K pixels on a screen\n"
     "of K device pixels a pixel, the text in K x K blocks; --size\n"
     "WxH is then the picture's size, W and H multiples of K"},
    {"--overlay", nullptr, "O", FIELD(request.overlay), takeOverlay,
     "the status lines drawn: all (the default), none, joints (the\n"
     "joint values) or tool (the tool's position and angles)"},
    {"--background", nullptr, "B", FIELD(request), takeBackground,
     "the main window's background: RRGGBB (hex), white, or none\n"
     "(-o only: a PNG with alpha, the arm and the text opaque)"},
    {"--ellipsoid", nullptr, "E", FIELD(request.ellipsoid), takeEllipsoid,
     "draw the velocity or force ellipsoid (E: velocity or force) of the\n"
     "Jacobian's linear rows in base axes at the tool point: semi-axes\n"
     "0.25 sigma or 0.25 / sigma (at most 2), sigma their singular values"},
    {"--singular", nullptr, nullptr, FIELD(request.singular), optionSet,
     "draw the lines that line up at the three singular configurations,\n"
     "grey, orange within twice the threshold, red below it, and the lost\n"
     "motion at the tool when one is near"},
    {"--axes", nullptr, nullptr, FIELD(request.axes), optionSet,
     "draw the frames of the base, the joints and the tool (x red, y green,\n"
     "z blue)"},
    {"--solutions", nullptr, "X..ROL", FIELD(request), takeSolutions,
     "the picture is every configuration of the arm that puts the tool on\n"
     "the pose X Y Z CAP ASS ROL (the overlay's units), side by side: 4 x 2\n"
     "frames of --size, one per branch, each labelled with its flags"},
    {"--help", "-h", nullptr, FIELD(help), optionStop, "display this help and exit"},
    {"--version", nullptr, nullptr, FIELD(version), optionStop,
     "output version information and exit"},
};
#undef FIELD

void helpWrite(FILE *out)
{
    fputs("Usage: kvo_shot [--keys {\"KEY KEY ...\" | -}] [--from A1 ... A6 [A7]] [--dql D]\n"
          "                [--window main|help] [--size WxH] -o FILE.png\n"
          "  or:  kvo_shot [--keys ...] [--from ...] [--dql D] [--size WxH]\n"
          "                {--gif FILE.gif | --movie FILE} [--delay MS] [--poses FILE|-]\n"
          "                [-o FILE.png]\n"
          "  or:  kvo_shot [--keys ...] [--size WxH] --solutions X Y Z CAP ASS ROL -o FILE.png\n"
          "  either with: [--view V] [--camera A,E,D] [--light A,E,D] [--fit] [--scale K]\n"
          "               [--overlay O] [--background B] [--ghosts FILE|-] [--trace]\n"
          "               [--ellipsoid E] [--singular] [--axes]\n"
          "Writes the frames the viewer draws, with no display: no X server, no GPU.\n"
          "\n"
          "The state is the one kvo_pose --keys replays, with the same options and meanings:\n"
          "the viewer's start state, or the pose of --from, then the keys of --keys, one frame\n"
          "drawn per key. The picture is the frame after the last key (or the start frame).\n"
          "\n"
          "Options:\n",
          out);
    optionsHelp(out, rows, sizeof rows / sizeof *rows, 20);
    fputs("\n"
          "Key names are kvo_pose's (kvo_pose --help lists them). An Escape ends the keys:\n"
          "the viewer would end there. --view, --camera and --light set the state the keys\n"
          "start from, as their keys would; none of them adds a frame to an animation.\n"
          "\n"
          "Exit status:\n"
          "  0  the pictures were written\n"
          "  1  a picture could not be drawn (no EGL driver: the Debian packages libegl1 and\n"
          "     libegl-mesa0) or written (then nothing is left at its path)\n"
          "  2  a bad command line: an unknown option or key name, a malformed number, a size\n"
          "     out of range, an unreadable input for --keys -, --poses or --ghosts, a\n"
          "     movie's file name without .gif, .mp4, .webm or .webp\n",
          out);
}

// Whether two outputs are one file: the second would replace the first, both asked for.
bool sameFile(const char *x, const char *y)
{
    struct stat one, other;
    return strcmp(x, y) == 0 || (stat(x, &one) == 0 && stat(y, &other) == 0 &&
                                 one.st_dev == other.st_dev && one.st_ino == other.st_ino);
}

int parse(Command *c, Args *a)
{
    const KvoShotRequest &r = c->request;   // c->request.format is set here
    for (a->at = 1; a->at < a->argc; ++a->at) {
        const char *arg = a->argv[a->at];
        const OptionRow *row = optionIn(rows, sizeof rows / sizeof *rows, arg);
        char q[QUOTED_SIZE];
        if (!row) return argsFail(a, "unknown argument %s", argQuoted(q, arg));
        const int taken = optionTake(row, c, a);
        if (taken) return taken < 0 ? -1 : 0;
    }
    if (!c->png && !c->gif && !c->movie)
        return argsFail(a, "give -o FILE.png, --gif FILE.gif, or both");
    if (c->gif && r.window == KVO_SHOT_HELP)
        return argsFail(a, "--gif animates the main window: leave --window help out");
    if (c->movie && r.window == KVO_SHOT_HELP)
        return argsFail(a, "--movie animates the main window: leave --window help out");
    if ((c->ghosts || r.trace) && r.window == KVO_SHOT_HELP)
        return argsFail(a, "--ghosts and --trace draw in the main window: leave --window help out");
    if ((r.ellipsoid || r.singular || r.axes) && r.window == KVO_SHOT_HELP)
        return argsFail(a, "--ellipsoid, --singular and --axes draw over the main window: leave "
                           "--window help out");
    if (c->poses && !c->gif && !c->movie)
        return argsFail(a, "--poses gives the frames of --gif: give it too");
    if (r.solutions && (c->gif || c->movie || r.window == KVO_SHOT_HELP))
        return argsFail(a, "--solutions draws the main window's picture: give it with -o alone");
    if (r.solutions && (c->ghosts || r.trace))
        return argsFail(a, "--solutions draws each configuration alone: leave --ghosts and "
                           "--trace out");
    if (c->movie) {
        char why[PATH_MAX + 160];
        const int format = videoFormatOf(c->movie, why, sizeof why);
        if (format < 0) return argsFail(a, "--movie: %s", why);
        c->request.format = format;
        if ((c->png && sameFile(c->png, c->movie)) || (c->gif && sameFile(c->gif, c->movie)))
            return argsFail(a, "--movie names the file of another output: give each its own");
    }
    if (r.window == KVO_SHOT_HELP && kvoShotMainOnly(&r))
        return argsFail(a, "--window help: %s", KVO_SHOT_MAIN_ONLY);
    if (c->gif && r.background == KVO_SHOT_BACKGROUND_NONE)
        return argsFail(a, "--background none makes a PNG with alpha: leave --gif out");
    if (c->movie && r.background == KVO_SHOT_BACKGROUND_NONE)
        return argsFail(a, "--background none makes a PNG with alpha: leave --movie out");
    if (c->ghosts && r.background == KVO_SHOT_BACKGROUND_NONE)
        return argsFail(a, "--ghosts: %s", KVO_SHOT_GHOSTS_NEED_BACKGROUND);
    const int k = r.scale > 1 ? r.scale : 1;
    if (r.w % k || r.h % k)
        return argsFail(a, "--size: %dx%d is not a whole number of pixels at --scale %d", r.w, r.h,
                        k);
    if (c->poses && r.start.keys && strcmp(r.start.keys, "-") == 0 && strcmp(c->poses, "-") == 0)
        return argsFail(a, "--keys - and --poses - cannot both read standard input");
    if (c->ghosts && strcmp(c->ghosts, "-") == 0 &&
        ((r.start.keys && strcmp(r.start.keys, "-") == 0) ||
         (c->poses && strcmp(c->poses, "-") == 0)))
        return argsFail(a, "--ghosts - cannot read standard input with --keys - or --poses -");
    char q[QUOTED_SIZE];
    if (c->png && c->gif && sameFile(c->png, c->gif))
        return argsFail(a, "-o and --gif name the same file %s: give each its own",
                        argQuoted(q, c->png));
    return 0;
}

// The poses of option (--poses, --ghosts): rows of 6 or 7 numbers. 0, or -1 after a message.
int readPoses(Args *a, const char *option, const char *path, std::vector<double> *values, int *cols)
{
    FILE *in = strcmp(path, "-") == 0 ? stdin : fopen(path, "r");
    char q[QUOTED_SIZE];
    if (!in) {
        fprintf(stderr, "%s: %s: %s cannot be read: %s\n", program, option, argQuoted(q, path),
                strerror(errno));
        return -1;
    }
    char *line = nullptr;
    size_t cap = 0;
    long number = 0;
    int status = 0;
    *cols = 0;
    while (getline(&line, &cap, in) >= 0) {
        ++number;
        char *p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p == '#' || *p == '\n' || *p == '\r' || *p == '\0') continue;
        double row[8];
        int n = 0;
        for (;;) {
            while (*p == ' ' || *p == '\t' || *p == ',') ++p;
            if (*p == '\n' || *p == '\r' || *p == '\0') break;
            // One value: up to the next blank or comma, a number as the command line's are.
            const size_t len = strcspn(p, " \t,\r\n");
            char value[64];
            snprintf(value, sizeof value, "%.*s", (int)(len < 40 ? len : 40), p);
            double x = 0;
            const int read = len < 40 ? numberRead(&x, value) : NUMBER_NONE;
            if (read == NUMBER_INFINITE && isnan(x))
                n = argsFail(a, "--poses: line %ld: value %d is NaN, not a joint value in degrees",
                             number, n + 1);
            else if (read == NUMBER_INFINITE)
                n = argsFail(a, "--poses: line %ld: value %d, %s, is not finite", number, n + 1,
                             argQuoted(q, value));
            else if (read != NUMBER_OK)
                n = argsFail(a,
                             "--poses: line %ld: %s is not a number (the values are separated by "
                             "blanks or commas)",
                             number, argQuoted(q, value));
            if (n < 0 || n == 8) break;   // a message given, or too many values
            row[n++] = x;
            p += len;
        }
        if (n < 0) {
            status = -1;
            break;
        }
        if (n != 6 && n != 7) {
            argsFail(a, "%s: line %ld is not 6 or 7 joint values in degrees", option, number);
            status = -1;
            break;
        }
        if (*cols && n != *cols) {
            argsFail(a, "%s: line %ld has %d values, the lines before %d", option, number, n,
                     *cols);
            status = -1;
            break;
        }
        *cols = n;
        values->insert(values->end(), row, row + n);
    }
    if (status == 0 && ferror(in)) {
        fprintf(stderr, "%s: %s: %s could not be read\n", program, option, argQuoted(q, path));
        status = -1;
    }
    if (status == 0 && values->empty()) {
        argsFail(a, "%s: %s holds no pose", option, argQuoted(q, path));
        status = -1;
    }
    free(line);
    if (in != stdin) fclose(in);
    return status;
}

// No writable home, no cache folder named: Mesa would compile its shaders again in every process
// (a first picture 157 ms instead of 58). The user's runtime folder, private to the user, holds
// the cache then. A folder shared with other users is never taken: the cache holds machine code.
void shaderCache()
{
    if (getenv("MESA_SHADER_CACHE_DIR") || getenv("XDG_CACHE_HOME")) return;
    const char *home = getenv("HOME");
    if (home && *home && access(home, W_OK) == 0) return;
    const char *run = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (!run || run[0] != '/' || stat(run, &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != getuid() || (st.st_mode & 077) != 0)
        return;
    setenv("XDG_CACHE_HOME", run, 0);
}

// The movie of r at path, through an OutFile: 0, or 1 after the message (nothing left at path).
int writeMovie(ShotFrames *frames, const KvoShotRequest *r, const char *path,
               const std::vector<double> &poses, int cols, char *msg, size_t size)
{
    OutFile out;
    if (outOpen(&out, path, msg, size) != 0) {
        fprintf(stderr, "%s: %s\n", program, msg);
        return 1;
    }
    const int made =
        shotMovie(frames, r, cols ? poses.data() : nullptr, cols ? (long)(poses.size() / cols) : 0,
                  cols, outWrite, &out, nullptr, msg, size);
    if (made) {
        outDiscard(&out, msg, size);
        if (made == SHOT_VIEWER_ENDS)
            fputs(msg, stdout);
        else
            fprintf(stderr, "%s: %s\n", program, msg);
        return 1;
    }
    if (outCommit(&out, msg, size) != 0) {
        fprintf(stderr, "%s: %s\n", program, msg);
        return 1;
    }
    return 0;
}

}   // namespace

int main(int argc, char **argv)
{
    Command c = {};   // every picture option off
    c.request.size = sizeof(KvoShotRequest);
    c.request.start = optionsDefaults.start;
    c.request.window = KVO_SHOT_MAIN;
    c.request.delayMs = KVO_SHOT_DELAY_MS;
    const char *&keys = c.request.start.keys;
    Args a = {argc, argv, 1, stderr, program};
    if (parse(&c, &a)) return 2;
    if (c.help || c.version) {
        if (c.help)
            helpWrite(stdout);
        else
            fputs("kvo_shot " KVO_VERSION "\n"
                  "Copyright (c) 2026 the KVO_Visu contributors.\n"
                  "MIT licence: free to use, change and redistribute; there is NO WARRANTY.\n",
                  stdout);
        if (fflush(stdout) != 0 || ferror(stdout)) return 1;
        return 0;
    }
    // --keys -: the names read once, whole, then checked as an argument is.
    struct Held {   // keysRead's buffer, freed on every way out
        char *p = nullptr;
        ~Held()
        {
            free(p);
        }
    } input;
    const int fromInput = keys && strcmp(keys, "-") == 0;
    if (fromInput && keysRead(&a, stdin, &input.p)) return 2;
    if (fromInput) keys = input.p;
    if (keys && keysCheck(&a, keys, fromInput)) return 2;
    std::vector<double> poses;
    int cols = 0;
    if (c.poses && readPoses(&a, "--poses", c.poses, &poses, &cols)) return 2;
    std::vector<double> ghosts;
    if (c.ghosts && readPoses(&a, "--ghosts", c.ghosts, &ghosts, &c.request.ghostCols)) return 2;
    if (c.ghosts)
        c.request.ghosts = ghosts.data(),
        c.request.ghostCount = (long)ghosts.size() / c.request.ghostCols;

    shaderCache();
    char msg[512];
    ShotFrames *frames = shotFramesNew();
    int status = 0;
    if (c.png) {
        int w, h, escape;
        shotSize(&c.request, &w, &h);
        const int channels = shotChannels(&c.request);
        std::vector<unsigned char> rgb((size_t)w * h * channels);
        OutFile out;
        const int drawn = shotPicture(frames, &c.request, rgb.data(), &escape, msg, sizeof msg);
        if (drawn == SHOT_VIEWER_ENDS) {   // as the viewer ends: its message, status 1
            fputs(msg, stdout);
            status = 1;
        } else if (drawn != 0) {
            fprintf(stderr, "%s: %s\n", program, msg);
            status = 1;
        } else if (outOpen(&out, c.png, msg, sizeof msg) != 0) {
            fprintf(stderr, "%s: %s\n", program, msg);
            status = 1;
        } else if ((channels == 4 ? pngEncodeAlpha : pngEncode)(rgb.data(), w, h, -1, outWrite,
                                                                &out, msg, sizeof msg) != 0) {
            outDiscard(&out, msg, sizeof msg);
            fprintf(stderr, "%s: %s\n", program, msg);
            status = 1;
        } else if (outCommit(&out, msg, sizeof msg) != 0) {
            fprintf(stderr, "%s: %s\n", program, msg);
            status = 1;
        }
        if (status == 0 && escape)
            fprintf(stderr,
                    "%s: Escape (key %d): the viewer would end there; the keys after it "
                    "were not replayed.\n",
                    program, escape);
    }
    // --gif is always a GIF, whatever its name; --movie's format is its extension's.
    KvoShotRequest gif = c.request;
    gif.format = KVO_SHOT_GIF;
    if (status == 0 && c.gif)
        status = writeMovie(frames, &gif, c.gif, poses, cols, msg, sizeof msg);
    if (status == 0 && c.movie)
        status = writeMovie(frames, &c.request, c.movie, poses, cols, msg, sizeof msg);
    shotFramesFree(frames);
    return status;
}

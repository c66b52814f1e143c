// SPDX-License-Identifier: MIT
// A long random session in one process: the program's own start-up and main window, then
// SOAK_EVENTS character, special-key and menu events from a fixed seed through the registered
// callbacks, the window redrawn through GLUT after every batch. After every event the viewer
// state keeps its invariants, after every batch the frame left no GL error and the four overlay
// lines match their formats. Needs an X server (tests/with-xvfb.sh).
#include "mainwindow.h"

#include "app/callbacks.h"
#include "app/help.h"
#include "viewer/keys.h"
#include "viewer/keytable.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/kinematics.h"

#include <gtest/gtest.h>
#include <GL/freeglut.h>
#include <dlfcn.h>
#include <limits.h>
#include <math.h>
#include <regex.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>
#include <time.h>
#include <vector>

// Frames that displayMain finished: the program's own calls reach this definition first, which
// counts and hands over to freeglut's.
static long framesSwapped = 0;
void glutSwapBuffers()
{
    static void (*real)() = (void (*)())dlsym(RTLD_NEXT, "glutSwapBuffers");
    ++framesSwapped;
    real();
}

namespace {

int gArgc;
char **gArgv;

enum { SOAK_EVENTS = 100000, BATCH = 20 };
const uint64_t kSeed = 0x5eed2026c0ffee01ull;

// xorshift64*: the same sequence on every machine and build.
struct Rng {
    uint64_t s;
};

uint32_t next(Rng *r)
{
    r->s ^= r->s >> 12, r->s ^= r->s << 25, r->s ^= r->s >> 27;
    return (uint32_t)((r->s * 2685821657736338717ull) >> 32);
}

uint32_t below(Rng *r, uint32_t n)
{
    return next(r) % n;
}

// The key table's row of a key, or null for a key the program does not know.
const KeyRow *rowOf(int special, int code)
{
    const ViewerKeyCode key = {special, code};
    return viewerKeyOf(&key);
}

// The codes of the key table by the handler that takes them; Escape is left out (it ends the
// process).
struct KnownKeys {
    std::vector<int> chars, specials;
};
const KnownKeys &knownKeys()
{
    static KnownKeys known;
    if (known.chars.empty())
        for (int i = 0; i < viewerKeyCount; ++i) {
            const KeyRow &k = viewerKeys[i];
            if (k.rule != KEY_RULE_END)
                (k.key.special ? known.specials : known.chars).push_back(k.key.code);
        }
    return known;
}
// Special codes the program ignores: function keys, the modifier codes freeglut reports, codes
// next to the known ones and far from them.
const int kOtherSpecials[] = {1,   2,   3,   4,   5,   6,   7,   8,    9,    10,      11,
                              12,  0,   -1,  13,  99,  109, 110, 111,  112,  113,     114,
                              115, 116, 117, 118, 127, 255, 256, 1000, -100, INT_MIN, INT_MAX};
const int kOtherMenuValues[] = {0, 2, -1, INT_MAX};

bool finite7(const double *a)
{
    for (int k = 0; k < AXE_COUNT; ++k)
        if (!isfinite(a[k])) return false;
    return true;
}

bool inTurn(double a)
{
    return a >= -180 && a <= 180;
}

// What the test itself knows of the state: the selected joint, the gripper value that only 7
// then + or - may change, and whether the help window is open.
struct Model {
    int selAxe;
    double gripper;
    int helpOpen;
};

// Empty when v keeps every invariant, else what broke.
std::string brokenInvariant(const Viewer &v, const Model &m)
{
    if (!inTurn(v.camera.AziCam) || !inTurn(v.camera.SitCam))
        return "camera angle outside [-180, 180]";
    if (!inTurn(v.light.AziSol) || !inTurn(v.light.SitSol))
        return "light angle outside [-180, 180]";
    if (!inTurn(v.camera.savedAziCam) || !inTurn(v.camera.savedSitCam))
        return "saved angle outside [-180, 180]";
    if (!(v.model.dQl >= 0.5)) return "dQl below 0.5 or not a number";
    if (!finite7(v.model.axe)) return "a joint value is not finite";
    if (!isfinite(v.camera.DistCam) || !isfinite(v.light.DistSol) || !isfinite(v.model.dQl))
        return "a distance is not finite";
    for (int k = 0; k < 4; ++k)
        if (!isfinite(v.light.lightPos[k])) return "lightPos is not finite";
    if (v.light.lightPos[3] != 1.0f) return "lightPos w is no longer 1";
    if (!isfinite(v.model.toolAngles.x) || !isfinite(v.model.toolAngles.y) ||
        !isfinite(v.model.toolAngles.z))
        return "toolAngles not finite";
    if (v.model.oki < 0 && v.model.oki != KIN_NO_CONVERGENCE && v.model.oki != KIN_SINGULAR)
        return "oki is neither >= 0, -2 nor -3";
    if (v.model.axe[6] != m.gripper) return "axe[6] changed without 7 then + or -";
    if (v.model.selAxe != m.selAxe) return "selAxe";
    if (v.windows.helpOpen != m.helpOpen) return "helpOpen";
    if (v.camera.perspective != 0 && v.camera.perspective != 1) return "perspective";
    if (v.model.angStep != 0.5 || v.model.linStep != 0.025 || v.camera.fovy != 22.5)
        return "a constant moved";
    return "";
}

// An overlay format as a whole-line pattern: literal text, and for each conversion what printf
// may write for a finite value (optional padding, the sign where forced, the digits).
std::string formatPattern(const char *fmt)
{
    struct Conv {
        const char *conversion, *re;
    };
    static const Conv convs[] = {
        {"%+4.2lf", " *[+-][0-9]+\\.[0-9]{2}"},
        {"%+5.0lf", " *[+-][0-9]+"},
        {"%+4.0lf", " *[+-][0-9]+"},
        {"%4.2lf", " *[0-9]+\\.[0-9]{2}"},
        {"%d", "-?[0-9]+"},
    };
    std::string re = "^";
    for (const char *p = fmt; *p;) {
        bool matched = false;
        for (const Conv &c : convs) {
            size_t n = strlen(c.conversion);
            if (strncmp(p, c.conversion, n) == 0) {
                re += c.re, p += n, matched = true;
                break;
            }
        }
        if (matched) continue;
        if (strchr("\\^$.|?*+()[]{}", *p)) re += '\\';
        re += *p++;
    }
    return re + "$";
}

// The four lines as the user sees them; lines 1 and 3 are two formats written one after the
// other.
const char *const kLineFormats[OVERLAY_LINES][2] = {
    {"    X=%+4.2lf     Y=%+4.2lf     Z=%+4.2lf",
     "   Cap=%+5.0lf   Ass=%+5.0lf   Rol=%+5.0lf  dQl=%4.2lf oki=%d"},
    {" Axe1=%+5.0lf  Axe2=%+5.0lf  Axe3=%+5.0lf  Axe4=%+5.0lf  Axe5=%+5.0lf  Axe6=%+5.0lf"
     "  Axe7=%+5.0lf",
     ""},
    {"  AziCam=%+4.0lf  SitCam=%+4.0lf  DistCam=%+4.0lf",
     "  AziSol=%+4.0lf  SitSol=%+4.0lf  DistSol=%+4.0lf"},
    {" Clic droit pour menu contextuel (Aide)", ""},
};

// The four whole-line patterns, POSIX extended expressions, compiled once.
const regex_t *linePatterns()
{
    static regex_t patterns[OVERLAY_LINES];
    static bool compiled = false;
    for (int i = 0; i < OVERLAY_LINES && !compiled; ++i) {
        std::string re =
            formatPattern((std::string(kLineFormats[i][0]) + kLineFormats[i][1]).c_str());
        if (regcomp(&patterns[i], re.c_str(), REG_EXTENDED | REG_NOSUB) != 0) abort();
    }
    compiled = true;
    return patterns;
}

// Empty when the four lines are well formed, else the first bad one.
std::string badLine(const OverlayText &text)
{
    for (int i = 0; i < OVERLAY_LINES; ++i) {
        std::string line = text.line[i];
        std::string lower = line;
        for (char &c : lower) c = (char)tolower((unsigned char)c);
        if (lower.find("nan") != std::string::npos || lower.find("inf") != std::string::npos ||
            regexec(&linePatterns()[i], line.c_str(), 0, nullptr, 0) != 0)
            return "line " + std::to_string(i + 1) + ": \"" + line + "\"";
    }
    return "";
}

// The overlay that the next frame of v shows.
OverlayText *overlayOf(OverlayText *text, const Viewer &v)
{
    OverlayView view;
    Vec3 angles = v.model.toolAngles;   // a copy: the next frame must start from the real one
    return overlayLines(text, viewerOverlay(&view, &v), &angles);
}

double seconds()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

enum EventKind { EVENT_CHAR, EVENT_SPECIAL, EVENT_MENU };
struct Event {
    EventKind kind;
    int code;   // character code 0-255, special-key code, or menu value
};

// One in 500 a menu choice (mostly the one entry, sometimes a value it lacks); else a character
// or a special key, three in four from those the program knows, the others from every other code
// (characters) or from unknown and modifier codes and any int (special keys).
Event pickEvent(Rng *rng)
{
    const uint32_t kind = below(rng, 1000);
    if (kind < 2)
        return {EVENT_MENU, below(rng, 4) ? (int)HELP_MENU_ENTRY : kOtherMenuValues[below(rng, 4)]};
    if (kind < 501) {
        const std::vector<int> &chars = knownKeys().chars;
        if (below(rng, 4)) return {EVENT_CHAR, chars[below(rng, (uint32_t)chars.size())]};
        uint32_t c = below(rng, 255);   // any code but Escape
        return {EVENT_CHAR, (int)(c >= KEY_ESCAPE ? c + 1 : c)};
    }
    const std::vector<int> &specials = knownKeys().specials;
    if (below(rng, 4)) return {EVENT_SPECIAL, specials[below(rng, (uint32_t)specials.size())]};
    const uint32_t n = sizeof kOtherSpecials / sizeof *kOtherSpecials, pick = below(rng, n + 1);
    return {EVENT_SPECIAL, pick < n ? kOtherSpecials[pick] : (int)next(rng)};
}

// The checks below would pass on anything if they could not tell a broken state from a sound one.
TEST(SoakChecks, InvariantsCatchEachBrokenField)
{
    struct Row {
        const char *name;
        void (*breakIt)(Viewer *v, Model *m);
    };
    const Row rows[] = {
        {"AziCam past 180", [](Viewer *v, Model *) { v->camera.AziCam = 180.5; }},
        {"SitCam below -180", [](Viewer *v, Model *) { v->camera.SitCam = -180.5; }},
        {"AziSol past 180", [](Viewer *v, Model *) { v->light.AziSol = 181; }},
        {"SitSol not a number", [](Viewer *v, Model *) { v->light.SitSol = NAN; }},
        {"saved angle", [](Viewer *v, Model *) { v->camera.savedAziCam = 200; }},
        {"dQl below its floor", [](Viewer *v, Model *) { v->model.dQl = 0.49; }},
        {"dQl not a number", [](Viewer *v, Model *) { v->model.dQl = NAN; }},
        {"joint infinite", [](Viewer *v, Model *) { v->model.axe[2] = INFINITY; }},
        {"gripper moved", [](Viewer *v, Model *) { v->model.axe[6] += 0.5; }},
        {"DistCam not a number", [](Viewer *v, Model *) { v->camera.DistCam = NAN; }},
        {"light infinite", [](Viewer *v, Model *) { v->light.lightPos[1] = (float)INFINITY; }},
        {"tool angle not a number", [](Viewer *v, Model *) { v->model.toolAngles.y = NAN; }},
        {"oki -1", [](Viewer *v, Model *) { v->model.oki = -1; }},
        {"selAxe behind the model", [](Viewer *, Model *m) { m->selAxe = 3; }},
    };
    const Viewer &start = viewerStartRecord();
    EXPECT_EQ("", brokenInvariant(start, Model{start.model.selAxe, start.model.axe[6], 0}));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Viewer v = start;
        Model m = {v.model.selAxe, v.model.axe[6], 0};
        r.breakIt(&v, &m);
        EXPECT_NE("", brokenInvariant(v, m));
    }
}

TEST(SoakChecks, OverlayPatternsTellGoodLinesFromBad)
{
    struct Row {
        const char *name;
        void (*change)(Viewer *v);
        bool good;
    };
    // clang-format off
    const Row rows[] = {
        {"start values",                   [](Viewer *) {},                                                         true},
        {"negative and wide values",       [](Viewer *v) { v->model.axe[1] = -12345.5, v->light.DistSol = -0.2, v->model.oki = KIN_SINGULAR; }, true},
        {"a joint not a number",           [](Viewer *v) { v->model.axe[0] = NAN; },                                      false},
        {"gripper infinite",               [](Viewer *v) { v->model.axe[6] = -INFINITY; },                                false},
        {"light distance infinite",        [](Viewer *v) { v->light.DistSol = INFINITY; },                                false},
        {"a line cut at its buffer's end", [](Viewer *v) { v->camera.DistCam = 1e300; },                                   false},
    };
    // clang-format on
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        Viewer v = viewerStartRecord();
        r.change(&v);
        OverlayText text;
        EXPECT_EQ(r.good, badLine(*overlayOf(&text, v)).empty()) << badLine(text);
    }
    // A blank missing after a label: the pattern holds the format's exact text.
    OverlayText text;
    overlayOf(&text, viewerStartRecord());
    char *at = strstr(text.line[2], "  SitCam=");
    ASSERT_NE(nullptr, at);
    memmove(at, at + 1, strlen(at));
    EXPECT_NE("", badLine(text));
}

TEST(Soak, RandomKeysAndMenuKeepTheInvariants)
{
    const int mainWin = openMainWindow(&gArgc, gArgv);
    for (int i = 0; i < 400 && framesSwapped == 0; ++i) pumpEvents(1);   // mapped, first frame
    ASSERT_GT(framesSwapped, 0) << "the main window was never drawn";
    glutSetWindow(mainWin);

    Rng rng = {kSeed};
    Model model = {viewer.model.selAxe, viewer.model.axe[6], viewer.windows.helpOpen};
    long chars = 0, unknownChars = 0, specials = 0, unknownSpecials = 0, menus = 0, helpOpens = 0;
    long jogs = 0, jogFailures = 0, batches = 0, bursts = 0;
    double dQlMin = viewer.model.dQl, dQlMax = viewer.model.dQl, distMin = viewer.camera.DistCam;
    const long framesBefore = framesSwapped;
    const double t0 = seconds();

    Event held = {};
    int repeats = 0;   // a key held down: the window system repeats it
    for (long e = 0; e < SOAK_EVENTS; ++e) {
        double before[AXE_COUNT];
        memcpy(before, viewer.model.axe, sizeof before);
        Event ev = repeats > 0 ? (--repeats, held) : pickEvent(&rng);
        if (repeats == 0 && ev.kind != EVENT_MENU && below(&rng, 200) == 0)
            held = ev, repeats = 10 + (int)below(&rng, 190), ++bursts;
        bool jog = false, joint = false;
        if (ev.kind == EVENT_MENU) {
            ++menus;
            menuMain(ev.code);
            if (ev.code == HELP_MENU_ENTRY) {
                model.helpOpen = !model.helpOpen;
                helpOpens += model.helpOpen;
            }
            glutSetWindow(mainWin);   // opening the help made the help window current
        } else if (ev.kind == EVENT_CHAR) {
            const unsigned char key = (unsigned char)ev.code;
            ++chars;
            const KeyRow *row = rowOf(0, key);
            unknownChars += !row || row->rule == KEY_RULE_END;
            jog = row && row->rule == KEY_RULE_JOG;
            joint = row && row->rule == KEY_RULE_JOINT_TURN;
            if (row && row->rule == KEY_RULE_JOINT_SELECT) model.selAxe = key - '1';
            if (joint && model.selAxe == 6) model.gripper += key == '+' ? 0.5 : -0.5;
            keyboardMain(key, (int)below(&rng, 720), (int)below(&rng, 576));
            if (jog) ++jogs, jogFailures += viewer.model.oki < 0;
        } else {
            ++specials;
            unknownSpecials += !rowOf(1, ev.code);
            specialMain(ev.code, (int)below(&rng, 720), (int)below(&rng, 576));
        }
        dQlMin = fmin(dQlMin, viewer.model.dQl), dQlMax = fmax(dQlMax, viewer.model.dQl);
        distMin = fmin(distMin, fmin(viewer.camera.DistCam, viewer.light.DistSol));

        std::string broken = brokenInvariant(viewer, model);
        if (broken.empty() && jog && viewer.model.oki >= 0) {
            for (int k = 0; k < 6; ++k)
                if (!(fabs(viewer.model.axe[k] - before[k]) <= viewer.model.dQl * (1 + 1e-12)))
                    broken = "a jog moved joint " + std::to_string(k + 1) + " by more than dQl";
        } else if (broken.empty() && (!jog || viewer.model.oki < 0) && !joint &&
                   memcmp(before, viewer.model.axe, sizeof before) != 0) {
            broken = "axe changed by a key that neither jogs nor turns a joint";
        }
        ASSERT_EQ("", broken) << "after event " << e << " (seed " << kSeed << ")";

        if ((e + 1) % BATCH == 0 || e + 1 == SOAK_EVENTS) {
            ++batches;
            pumpEvents(1);
            glutSetWindow(mainWin);
            ASSERT_EQ(GL_NO_ERROR, glGetError()) << "after event " << e;
            OverlayText text;
            ASSERT_EQ("", badLine(*overlayOf(&text, viewer))) << "after event " << e;
        }
    }
    if (viewer.windows.helpOpen) menuMain(HELP_MENU_ENTRY), model.helpOpen = 0;
    glutSetWindow(mainWin);
    pumpEvents(3);
    const double elapsed = seconds() - t0;
    EXPECT_EQ("", brokenInvariant(viewer, model));

    // The session did what it claims: every kind of event happened and the window was redrawn.
    const long frames = framesSwapped - framesBefore;
    printf("soak: %ld events in %.1f s: %ld character keys (%ld not in the table), %ld special "
           "keys (%ld unknown), %ld menu choices (help opened %ld times), %ld held keys; %ld "
           "Cartesian jogs, %ld refused; dQl %.1f to %.1f, least distance %.2f; %ld batches, %ld "
           "frames\n",
           (long)SOAK_EVENTS, elapsed, chars, unknownChars, specials, unknownSpecials, menus,
           helpOpens, bursts, jogs, jogFailures, dQlMin, dQlMax, distMin, batches, frames);
    EXPECT_GE(chars + specials + menus, (long)SOAK_EVENTS);
    EXPECT_GT(unknownChars, 0);
    EXPECT_GT(unknownSpecials, 0);
    EXPECT_GE(helpOpens, 10);
    EXPECT_GT(jogs - jogFailures, 0);
    EXPECT_EQ(0.5, dQlMin) << "the session never reached the floor of dQl";
    EXPECT_LT(distMin, 0) << "the session never brought the camera or the light through zero";
    EXPECT_GE(frames, batches) << "a batch ended without a redraw";
}

}   // namespace

int main(int argc, char **argv)
{
    testing::InitGoogleTest(&argc, argv);
    gArgc = argc, gArgv = argv;
    return RUN_ALL_TESTS();
}

// SPDX-License-Identifier: MIT
// The application shell. AppViewer, AppKeys, AppSpecial and AppHelp check the pure rules on a
// Viewer record and need no display; AppGl drives the callbacks in a real freeglut window and
// fails without an X server.
#include "app/callbacks.h"
#include "app/help.h"
#include "app/startup.h"
#include "viewer/keys.h"
#include "viewer/keytable.h"
#include "viewer/viewer.h"
#include "kinematics/cartjog.h"
#include "kinematics/kinematics.h"
#include "render/lists.h"
#include "tests/nomemory.h"

#include <gtest/gtest.h>   // before Xlib, whose Bool macro would clash with testing::Bool
#include <GL/freeglut.h>   // glutMainLoopEvent
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <time.h>
#include <unistd.h>

namespace {

// The start record with the robot and the tool frame filled, built once (buildRobot allocates).
const Viewer &startRecord()
{
    // A copy apart from the process-wide viewer, so filling it leaves that record alone. Tests
    // copy it before changing anything. The light position is not computed here: a test that
    // compares it calls viewerUpdateLight on its copies.
    static Viewer v = viewerStart;
    static bool built = false;
    if (!built) viewerSetUp(&v), built = true;
    return v;
}

// Every field; doubles to 4 ulps (the rules add fixed steps), lightPos to float rounding.
void expectViewer(const Viewer &want, const Viewer &got)
{
    EXPECT_EQ(want.model.robot.nq, got.model.robot.nq);
    EXPECT_EQ(want.model.robot.jointType, got.model.robot.jointType);
    EXPECT_EQ(want.model.robot.axisDir, got.model.robot.axisDir);
    EXPECT_EQ(want.model.robot.axisOrigin, got.model.robot.axisOrigin);
    for (int k = 0; k < AXE_COUNT; ++k)
        EXPECT_DOUBLE_EQ(want.model.axe[k], got.model.axe[k]) << "axe " << k;
    EXPECT_EQ(want.model.selAxe, got.model.selAxe);
    EXPECT_DOUBLE_EQ(want.model.angStep, got.model.angStep);
    EXPECT_DOUBLE_EQ(want.model.linStep, got.model.linStep);
    EXPECT_DOUBLE_EQ(want.model.dQl, got.model.dQl);
    EXPECT_EQ(want.model.oki, got.model.oki);
    EXPECT_EQ(want.camera.perspective, got.camera.perspective);
    EXPECT_DOUBLE_EQ(want.camera.fovy, got.camera.fovy);
    EXPECT_DOUBLE_EQ(want.camera.AziCam, got.camera.AziCam);
    EXPECT_DOUBLE_EQ(want.camera.SitCam, got.camera.SitCam);
    EXPECT_DOUBLE_EQ(want.camera.DistCam, got.camera.DistCam);
    EXPECT_DOUBLE_EQ(want.camera.savedAziCam, got.camera.savedAziCam);
    EXPECT_DOUBLE_EQ(want.camera.savedSitCam, got.camera.savedSitCam);
    EXPECT_DOUBLE_EQ(want.light.AziSol, got.light.AziSol);
    EXPECT_DOUBLE_EQ(want.light.SitSol, got.light.SitSol);
    EXPECT_DOUBLE_EQ(want.light.DistSol, got.light.DistSol);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(want.light.lightPos[k], got.light.lightPos[k], 1e-5) << "lightPos " << k;
    EXPECT_EQ(want.windows.winW, got.windows.winW);
    EXPECT_EQ(want.windows.winH, got.windows.winH);
    EXPECT_EQ(want.windows.helpW, got.windows.helpW);
    EXPECT_EQ(want.windows.helpH, got.windows.helpH);
    EXPECT_EQ(want.windows.helpWin, got.windows.helpWin);
    EXPECT_EQ(want.windows.helpOpen, got.windows.helpOpen);
    EXPECT_EQ(0, memcmp(&want.model.toolFrame, &got.model.toolFrame, sizeof want.model.toolFrame));
    EXPECT_EQ(0,
              memcmp(&want.model.toolAngles, &got.model.toolAngles, sizeof want.model.toolAngles));
    EXPECT_DOUBLE_EQ(want.model.baseHeight, got.model.baseHeight);
    EXPECT_DOUBLE_EQ(want.model.linkLength, got.model.linkLength);
    EXPECT_EQ(want.gl.listFirst, got.gl.listFirst);
    EXPECT_EQ(want.gl.listCount, got.gl.listCount);
    EXPECT_EQ(0, memcmp(want.gl.lists, got.gl.lists, sizeof want.gl.lists));
}

// The cast matters for bytes such as 0xE9, which are negative where char is signed. viewerKey's
// answer is dropped, so typing Escape here only shows that the record stays as it was.
void typeKeys(Viewer *v, const char *keys)
{
    for (const char *c = keys; *c; ++c) viewerKey(v, (unsigned char)*c);
}

// A code of the key table, as the character or the special-key handler takes it.
bool isCharKey(int code)
{
    const ViewerKeyCode key = {0, code};
    return viewerKeyOf(&key) != nullptr;
}

bool isSpecialKey(int code)
{
    const ViewerKeyCode key = {1, code};
    return viewerKeyOf(&key) != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start values and the light

TEST(AppViewer, StartValues)
{
    // The process-wide record starts as the start record (no test before this one touches it).
    expectViewer(viewerStart, viewer);
    // Any record built without an initialiser holds the start values.
    expectViewer(viewerStart, Viewer{});

    const Viewer &v = startRecord();
    const double axe[AXE_COUNT] = {0, 60, -120, 0, 60, 0, 40};
    for (int k = 0; k < AXE_COUNT; ++k) EXPECT_EQ(axe[k], v.model.axe[k]) << "axe " << k;
    struct Field {
        const char *name;
        double got, want;
    };
    const Field fields[] = {
        {"selAxe", (double)v.model.selAxe, 0},
        {"angStep", v.model.angStep, 0.5},
        {"linStep", v.model.linStep, 0.025},
        {"dQl", v.model.dQl, 10.0},
        {"oki", (double)v.model.oki, 0},
        {"perspective", (double)v.camera.perspective, 1},
        {"fovy", v.camera.fovy, 22.5},
        {"AziCam", v.camera.AziCam, 55.0},
        {"SitCam", v.camera.SitCam, 23.0},
        {"DistCam", v.camera.DistCam, 10.0},
        {"savedAziCam", v.camera.savedAziCam, 0},
        {"savedSitCam", v.camera.savedSitCam, 0},
        {"AziSol", v.light.AziSol, 90.0},
        {"SitSol", v.light.SitSol, 60.0},
        {"DistSol", v.light.DistSol, 15.0},
        {"lightPos w", v.light.lightPos[3], 1.0},
        {"winW", (double)v.windows.winW, 720},
        {"winH", (double)v.windows.winH, 576},
        {"helpW", (double)v.windows.helpW, 420},
        {"helpH", (double)v.windows.helpH, 335},
        {"helpWin", (double)v.windows.helpWin, 0},
        {"helpOpen", (double)v.windows.helpOpen, 0},
        {"Cap", v.model.toolAngles.x, 0},
        {"Ass", v.model.toolAngles.y, 0},
        {"Rol", v.model.toolAngles.z, 0},
        {"robot nq", (double)v.model.robot.nq, 6},
        {"baseHeight", v.model.baseHeight, 1.5},
        {"linkLength", v.model.linkLength, 1.0},
        {"tool x", v.model.toolFrame.p.x, 0},
        {"tool y", v.model.toolFrame.p.y, 0.371},
        {"tool z", v.model.toolFrame.p.z, 0},
    };
    for (const Field &f : fields) {
        SCOPED_TRACE(f.name);
        EXPECT_EQ(f.want, f.got);
    }
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(k % 4 == 0 ? 1.0 : 0.0, v.model.toolFrame.R.m[k]) << "tool rotation " << k;
}

TEST(AppViewer, UpdateLightAtStart)
{
    updateLight();   // works on the process-wide record
    EXPECT_NEAR(7.5, viewer.light.lightPos[0], 1e-6);
    EXPECT_NEAR(15 * sin(M_PI / 3), viewer.light.lightPos[1], 1e-5);
    // 15 cos 60 deg cos 90 deg in floating point: of the order of 1e-16, not an exact zero.
    EXPECT_NE(0.0f, viewer.light.lightPos[2]);
    EXPECT_LT(fabsf(viewer.light.lightPos[2]), 1e-14f);
    EXPECT_EQ(1.0f, viewer.light.lightPos[3]);
    Viewer v = startRecord();
    viewerUpdateLight(&v);
    EXPECT_EQ(0, memcmp(viewer.light.lightPos, v.light.lightPos, sizeof v.light.lightPos));
}

// ---------------------------------------------------------------------------------------------
// Character keys: each row starts from the start record (changed by `from` when given), types
// `keys` and expects the start record changed by `want`; every other field must stay.

struct KeyCase {
    const char *name;
    // Null leaves the start record as it is.
    void (*from)(Viewer *);
    const char *keys;
    // Sets only the fields the keys should have changed, by hand and not through the rules under
    // test. Null expects no change at all.
    void (*want)(Viewer *);
};

void light(Viewer *v, float x, float y, float z)
{
    v->light.lightPos[0] = x, v->light.lightPos[1] = y, v->light.lightPos[2] = z;
}

// clang-format off
const KeyCase kKeys[] = {
    {"+ turns joint 1",                                              nullptr,                                                         "+",                    [](Viewer *w) { w->model.axe[0] = 0.5; }},
    {"- turns joint 1",                                              nullptr,                                                         "-",                    [](Viewer *w) { w->model.axe[0] = -0.5; }},
    {"3 then + turns joint 3",                                       nullptr,                                                         "3+",                   [](Viewer *w) { w->model.selAxe = 2, w->model.axe[2] = -119.5; }},
    {"6 then -- turns joint 6",                                      nullptr,                                                         "6--",                  [](Viewer *w) { w->model.selAxe = 5, w->model.axe[5] = -1; }},
    {"7 then + opens the gripper",                                   nullptr,                                                         "7+",                   [](Viewer *w) { w->model.selAxe = 6, w->model.axe[6] = 40.5; }},
    {"7 then +++ opens it further",                                  nullptr,                                                         "7+++",                 [](Viewer *w) { w->model.selAxe = 6, w->model.axe[6] = 41.5; }},
    {"2 selects joint 2",                                            nullptr,                                                         "2",                    [](Viewer *w) { w->model.selAxe = 1; }},
    {"4 then 1 selects joint 1 again",                               nullptr,                                                         "41",                   [](Viewer *w) { w->model.selAxe = 0; }},
    {"5 selects joint 5",                                            nullptr,                                                         "5",                    [](Viewer *w) { w->model.selAxe = 4; }},
    {"joints have no bounds",                                        [](Viewer *v) { v->model.axe[0] = 1e6; },                        "+",                    [](Viewer *w) { w->model.axe[0] = 1e6 + 0.5; }},
    {"c: right side",                                                nullptr,                                                         "c",                    [](Viewer *w) { w->camera.AziCam = -90, w->camera.SitCam = 0, w->camera.perspective = 0, w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"C: left side",                                                 nullptr,                                                         "C",                    [](Viewer *w) { w->camera.AziCam = 90, w->camera.SitCam = 0, w->camera.perspective = 0, w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"d: from above",                                                nullptr,                                                         "d",                    [](Viewer *w) { w->camera.AziCam = -90, w->camera.SitCam = 90, w->camera.perspective = 0, w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"D: from below",                                                nullptr,                                                         "D",                    [](Viewer *w) { w->camera.AziCam = -90, w->camera.SitCam = -90, w->camera.perspective = 0, w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"f: front",                                                     nullptr,                                                         "f",                    [](Viewer *w) { w->camera.AziCam = 180, w->camera.SitCam = 0, w->camera.perspective = 0, w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"F: back",                                                      nullptr,                                                         "F",                    [](Viewer *w) { w->camera.AziCam = 0, w->camera.SitCam = 0, w->camera.perspective = 0, w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"d f p: back to the angles before d",                           nullptr,                                                         "dfp",                  [](Viewer *w) { w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"c C D F: the saved angles stay those of the perspective view", nullptr,                                                         "cCDF",                 [](Viewer *w) { w->camera.AziCam = 0, w->camera.SitCam = 0, w->camera.perspective = 0, w->camera.savedAziCam = 55, w->camera.savedSitCam = 23; }},
    {"p at start: angles 0 0, still perspective",                    nullptr,                                                         "p",                    [](Viewer *w) { w->camera.AziCam = 0, w->camera.SitCam = 0; }},
    {"P at start: the same",                                         nullptr,                                                         "P",                    [](Viewer *w) { w->camera.AziCam = 0, w->camera.SitCam = 0; }},
    {"d P d: saves again after perspective",                         [](Viewer *v) { v->camera.AziCam = 10, v->camera.SitCam = 20; }, "dPd",                  [](Viewer *w) { w->camera.AziCam = -90, w->camera.SitCam = 90, w->camera.perspective = 0, w->camera.savedAziCam = 10, w->camera.savedSitCam = 20; }},
    {"e: camera farther",                                            nullptr,                                                         "e",                    [](Viewer *w) { w->camera.DistCam = 10.025; }},
    {"E: camera nearer",                                             nullptr,                                                         "E",                    [](Viewer *w) { w->camera.DistCam = 9.975; }},
    {"E has no floor",                                               [](Viewer *v) { v->camera.DistCam = 0; },                        "E",                    [](Viewer *w) { w->camera.DistCam = -0.025; }},
    {"V raises dQl",                                                 nullptr,                                                         "VV",                   [](Viewer *w) { w->model.dQl = 11; }},
    {"v lowers dQl",                                                 nullptr,                                                         "v",                    [](Viewer *w) { w->model.dQl = 9.5; }},
    {"v from 0.75 stops at 0.5",                                     [](Viewer *v) { v->model.dQl = 0.75; },                          "v",                    [](Viewer *w) { w->model.dQl = 0.5; }},
    {"v from 1.0 reaches 0.5",                                       [](Viewer *v) { v->model.dQl = 1.0; },                           "v",                    [](Viewer *w) { w->model.dQl = 0.5; }},
    {"v at 0.5 keeps 0.5",                                           [](Viewer *v) { v->model.dQl = 0.5; },                           "v",                    [](Viewer *w) { w->model.dQl = 0.5; }},
    {"twenty v from the start value end at 0.5",                     nullptr,                                                         "vvvvvvvvvvvvvvvvvvvv", [](Viewer *w) { w->model.dQl = 0.5; }},
    {"Delete moves the light away",                                  nullptr,                                                         "\x7f",                 [](Viewer *w) { w->light.DistSol = 15.25, light(w, 7.625f, 13.20689f, 0); }},
    {"Delete twice",                                                 nullptr,                                                         "\x7f\x7f",             [](Viewer *w) { w->light.DistSol = 15.5, light(w, 7.75f, 13.42339f, 0); }},
    {"Escape changes nothing",                                       nullptr,                                                         "\x1b",                 nullptr},
    {"8, 9 and 0 select no joint",                                   nullptr,                                                         "890",                  nullptr},
    {"a space, a, q and ? change nothing",                           nullptr,                                                         " aq?",                 nullptr},
    {"accented bytes change nothing",                                nullptr,                                                         "\xE9\xEA\xE0",         nullptr},
};
// clang-format on

TEST(AppKeys, Table)
{
    // The row's keys go to v alone, while want gets its changes as plain assignments. The
    // comparison covers the whole record, so a key that also moves a field the row does not name
    // makes the row fail.
    for (const KeyCase &c : kKeys) {
        SCOPED_TRACE(c.name);
        Viewer v = startRecord(), want = startRecord();
        // Both records get the light of the start angles first. Only the Delete rows then have to
        // state a new position: at distance 15.25, for example, x is 15.25 cos 60 = 7.625.
        viewerUpdateLight(&v);
        viewerUpdateLight(&want);
        // Applied to both records, so that want lists the effect of the keys and not the
        // preparation.
        if (c.from) c.from(&v), c.from(&want);
        typeKeys(&v, c.keys);
        if (c.want) c.want(&want);
        expectViewer(want, v);
    }
}

TEST(AppKeys, OnlyEscapeAsksToEnd)
{
    // A fresh record for each code keeps one key's effect, such as a jog or a changed view, out of
    // the next call.
    for (int code = 0; code < 256; ++code) {
        Viewer v = startRecord();
        EXPECT_EQ(code == KEY_ESCAPE ? 1 : 0, viewerKey(&v, (unsigned char)code)) << code;
    }
}

TEST(AppKeys, UnlistedCodesChangeNothing)
{
    // From a state away from the start, so that a rule fired by mistake shows.
    Viewer base = startRecord();
    // Leaves joint 4 selected and at 0.5, the view orthographic from the right side, and 55 and 23
    // as the saved camera angles. A stray selection, view or p key would then alter at least one
    // field.
    typeKeys(&base, "4+c");
    viewerUpdateLight(&base);
    for (int code = 0; code < 256; ++code) {
        if (isCharKey(code)) continue;
        SCOPED_TRACE(code);
        // Each code starts from the same base, so a failure belongs to the code in the trace and
        // not to an earlier one.
        Viewer v = base;
        viewerKey(&v, (unsigned char)code);
        expectViewer(base, v);
    }
}

// The twelve Cartesian keys: the result of cartJog on the record's own joints, steps, dQl and
// tool frame lands in axe and oki, success or failure; the gripper opening is left alone. The
// solver's numbers are the kinematics tests' business: here only what reaches cartJog and what
// comes back.
struct JogFrom {
    const char *name;
    // Prepares the record before the key is pressed; null jogs from the start pose.
    void (*from)(Viewer *);
    bool fails;   // every key's jog fails from there (oki < 0), else every one succeeds
};
// clang-format off
const JogFrom kJogFrom[] = {
    {"the start",                                  nullptr,                                                                                        false},
    {"joint 2 turned, dQl lowered to 0.5 by keys", [](Viewer *v) { typeKeys(v, "2+++vvvvvvvvvvvvvvvvvvv"); },                                      false},
    {"other steps and another tool frame",         [](Viewer *v) { v->model.linStep = 0.05, v->model.angStep = 1, v->model.toolFrame.p.y = 0.5; }, false},
    {"the zero pose: singular, axe stays",         [](Viewer *v) { memset(v->model.axe, 0, 6 * sizeof v->model.axe[0]); },                         true},
};
// clang-format on

TEST(AppKeys, CartesianKeysRunTheJog)
{
    for (const JogFrom &c : kJogFrom) {
        for (int i = 0; i < viewerKeyCount; ++i) {
            if (viewerKeys[i].rule != KEY_RULE_JOG) continue;
            const unsigned char key = (unsigned char)viewerKeys[i].key.code;
            SCOPED_TRACE(std::string(c.name) + ", key " + viewerKeys[i].name);
            Viewer v = startRecord();
            if (c.from) c.from(&v);
            v.model.oki = 99;   // every jog overwrites it
            Viewer want = v;
            viewerKey(&v, key);
            want.model.oki =
                cartJog(key, &want.model.robot, &want.model.toolFrame, want.model.linStep,
                        want.model.angStep, want.model.dQl, want.model.axe);
            expectViewer(want, v);
            EXPECT_EQ(c.fails, v.model.oki < 0) << "oki " << v.model.oki;
            EXPECT_EQ(40, v.model.axe[6]);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Special keys

struct SpecialCase {
    const char *name;
    void (*from)(Viewer *);
    // The one key is pressed this many times in a row on the same record, which lets a row walk up
    // to a limit and past it.
    int key, presses;
    // As in the character table: only the changed fields, null when the presses must lead back to
    // where they began.
    void (*want)(Viewer *);
};

// clang-format off
const SpecialCase kSpecials[] = {
    {"Left turns the camera",                    nullptr,                                      GLUT_KEY_LEFT,      1,   [](Viewer *w) { w->camera.AziCam = 55.5; }},
    {"Right turns it back",                      nullptr,                                      GLUT_KEY_RIGHT,     1,   [](Viewer *w) { w->camera.AziCam = 54.5; }},
    {"Up raises it",                             nullptr,                                      GLUT_KEY_UP,        1,   [](Viewer *w) { w->camera.SitCam = 23.5; }},
    {"Down lowers it",                           nullptr,                                      GLUT_KEY_DOWN,      1,   [](Viewer *w) { w->camera.SitCam = 22.5; }},
    {"Page Up raises the light",                 nullptr,                                      GLUT_KEY_PAGE_UP,   1,   [](Viewer *w) { w->light.SitSol = 60.5, light(w, 7.386353f, 13.05534f, 0); }},
    {"Page Down lowers it",                      nullptr,                                      GLUT_KEY_PAGE_DOWN, 1,   [](Viewer *w) { w->light.SitSol = 59.5, light(w, 7.613075f, 12.92444f, 0); }},
    {"Home turns the light",                     nullptr,                                      GLUT_KEY_HOME,      1,   [](Viewer *w) { w->light.AziSol = 90.5, light(w, 7.499714f, 12.99038f, -0.06544902f); }},
    {"End turns it back",                        nullptr,                                      GLUT_KEY_END,       1,   [](Viewer *w) { w->light.AziSol = 89.5, light(w, 7.499714f, 12.99038f, 0.06544902f); }},
    {"Insert brings the light nearer",           nullptr,                                      GLUT_KEY_INSERT,    1,   [](Viewer *w) { w->light.DistSol = 14.75, light(w, 7.375f, 12.77387f, 0); }},
    {"Insert 60 times: the light at the origin", nullptr,                                      GLUT_KEY_INSERT,    60,  [](Viewer *w) { w->light.DistSol = 0, light(w, 0, 0, 0); }},
    {"Insert 61 times: the opposite side",       nullptr,                                      GLUT_KEY_INSERT,    61,  [](Viewer *w) { w->light.DistSol = -0.25, light(w, -0.125f, -0.2165064f, 0); }},
    {"Left at 180 wraps",                        [](Viewer *v) { v->camera.AziCam = 180; },    GLUT_KEY_LEFT,      1,   [](Viewer *w) { w->camera.AziCam = -179.5; }},
    {"Right at -180 wraps",                      [](Viewer *v) { v->camera.AziCam = -180; },   GLUT_KEY_RIGHT,     1,   [](Viewer *w) { w->camera.AziCam = 179.5; }},
    {"Left at 179.5 keeps 180",                  [](Viewer *v) { v->camera.AziCam = 179.5; },  GLUT_KEY_LEFT,      1,   [](Viewer *w) { w->camera.AziCam = 180; }},
    {"Right at -179.5 keeps -180",               [](Viewer *v) { v->camera.AziCam = -179.5; }, GLUT_KEY_RIGHT,     1,   [](Viewer *w) { w->camera.AziCam = -180; }},
    {"Up at 180 wraps",                          [](Viewer *v) { v->camera.SitCam = 180; },    GLUT_KEY_UP,        1,   [](Viewer *w) { w->camera.SitCam = -179.5; }},
    {"Down at -180 wraps",                       [](Viewer *v) { v->camera.SitCam = -180; },   GLUT_KEY_DOWN,      1,   [](Viewer *w) { w->camera.SitCam = 179.5; }},
    {"Up passes 90: over the top",               [](Viewer *v) { v->camera.SitCam = 90; },     GLUT_KEY_UP,        1,   [](Viewer *w) { w->camera.SitCam = 90.5; }},
    {"Home at 180 wraps",                        [](Viewer *v) { v->light.AziSol = 180; },     GLUT_KEY_HOME,      1,   [](Viewer *w) { w->light.AziSol = -179.5, light(w, -0.06544902f, 12.99038f, -7.499714f); }},
    {"End at -180 wraps",                        [](Viewer *v) { v->light.AziSol = -180; },    GLUT_KEY_END,       1,   [](Viewer *w) { w->light.AziSol = 179.5, light(w, 0.06544902f, 12.99038f, -7.499714f); }},
    {"Page Up 60 times: the light overhead",     nullptr,                                      GLUT_KEY_PAGE_UP,   60,  [](Viewer *w) { w->light.SitSol = 90, light(w, 0, 15, 0); }},
    {"Page Up 240 times: 180",                   nullptr,                                      GLUT_KEY_PAGE_UP,   240, [](Viewer *w) { w->light.SitSol = 180, light(w, -15, 0, 0); }},
    {"Page Up 241 times: wraps",                 nullptr,                                      GLUT_KEY_PAGE_UP,   241, [](Viewer *w) { w->light.SitSol = -179.5, light(w, -14.99943f, -0.130898f, 0); }},
    {"Page Down at -180 wraps",                  [](Viewer *v) { v->light.SitSol = -180; },    GLUT_KEY_PAGE_DOWN, 1,   [](Viewer *w) { w->light.SitSol = 179.5, light(w, -14.99943f, 0.130898f, 0); }},
    {"720 Left: back to the start",              nullptr,                                      GLUT_KEY_LEFT,      720, nullptr},
    {"720 Right",                                nullptr,                                      GLUT_KEY_RIGHT,     720, nullptr},
    {"720 Up",                                   nullptr,                                      GLUT_KEY_UP,        720, nullptr},
    {"720 Down",                                 nullptr,                                      GLUT_KEY_DOWN,      720, nullptr},
    {"720 Page Up",                              nullptr,                                      GLUT_KEY_PAGE_UP,   720, nullptr},
    {"720 Page Down",                            nullptr,                                      GLUT_KEY_PAGE_DOWN, 720, nullptr},
    {"720 Home",                                 nullptr,                                      GLUT_KEY_HOME,      720, nullptr},
    {"720 End",                                  nullptr,                                      GLUT_KEY_END,       720, nullptr},
};
// clang-format on

// Rows whose `from` moves a light angle must place the light there first: give both records the
// same starting light.
// A Cartesian key on an arm that the solver cannot take ends the program with the solver's
// message on standard output, no line end, and status 1. The built-in rows with another joint
// count: five of them are read; with eleven the jog stops before reading any.
void cartesianKeyOnArmOf(int nq)
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);   // what the death test reads
    viewer = startRecord();
    viewer.model.robot.nq = nq;
    keyboardMain('x', 0, 0);
}

TEST(AppKeysDeathTest, SolverLimitEndsWithItsMessage)
{
    EXPECT_EXIT(cartesianKeyOnArmOf(5), testing::ExitedWithCode(1),
                testing::Matcher<const std::string &>(
                    std::string("L'inversion suppose au moins 6 axes !")));
    EXPECT_EXIT(cartesianKeyOnArmOf(NQMAX + 1), testing::ExitedWithCode(1),
                testing::Matcher<const std::string &>(
                    std::string("NQMAX limit\xE9 \xE0 10. Recompiler pour augmenter sa valeur !")));
}

// Rows whose `from` moves a light angle must place the light there first: give both records the
// same starting light.
TEST(AppSpecial, Table)
{
    for (const SpecialCase &c : kSpecials) {
        SCOPED_TRACE(c.name);
        Viewer v = startRecord(), want = startRecord();
        if (c.from) c.from(&v), c.from(&want);
        viewerUpdateLight(&v);
        viewerUpdateLight(&want);
        // The steps add up: 241 times Page Up takes 60 to 180.5, which wraps to -179.5. Going
        // round needs 720 presses of half a degree, and halves are exact in binary, so the angle
        // returns without drift.
        for (int i = 0; i < c.presses; ++i) viewerSpecial(&v, c.key);
        if (c.want) c.want(&want);
        expectViewer(want, v);
    }
}

// Every camera and light angle stays within [-180, 180] and a multiple of a half degree.
TEST(AppSpecial, AnglesStayInRange)
{
    const int keys[] = {GLUT_KEY_LEFT,      GLUT_KEY_UP,   GLUT_KEY_RIGHT, GLUT_KEY_DOWN,
                        GLUT_KEY_PAGE_DOWN, GLUT_KEY_HOME, GLUT_KEY_END,   GLUT_KEY_PAGE_UP};
    Viewer v = startRecord();
    for (int key : keys) {
        for (int i = 0; i < 1000; ++i) {
            viewerSpecial(&v, key);
            for (double a : {v.camera.AziCam, v.camera.SitCam, v.light.AziSol, v.light.SitSol}) {
                ASSERT_LE(fabs(a), 180) << key << " press " << i;
                ASSERT_EQ(a * 2, floor(a * 2)) << key << " press " << i;
            }
        }
    }
}

TEST(AppSpecial, UnknownCodesChangeNothing)
{
    // Function keys 1-12, Num Lock, Begin, Delete 109-111, the modifiers Shift 112/113, Ctrl
    // 114/115, Alt 116/117, and anything else, from a state where every rule would show.
    Viewer base = startRecord();
    base.camera.AziCam = 180, base.camera.SitCam = -180, base.light.AziSol = 180,
    base.light.SitSol = -180;
    typeKeys(&base, "d");
    viewerUpdateLight(&base);
    for (int code = -1; code < 512; ++code) {
        if (isSpecialKey(code)) continue;
        SCOPED_TRACE(code);
        Viewer v = base;
        viewerSpecial(&v, code);
        expectViewer(base, v);
    }
}

// After a preset view the arrows turn the orthographic camera; p still returns to the angles of
// the last perspective view.
TEST(AppSpecial, ArrowsAfterPresetViewThenP)
{
    Viewer v = startRecord();
    typeKeys(&v, "f");
    for (int i = 0; i < 4; ++i) viewerSpecial(&v, GLUT_KEY_LEFT);
    viewerSpecial(&v, GLUT_KEY_DOWN);
    EXPECT_EQ(-178, v.camera.AziCam);
    EXPECT_EQ(-0.5, v.camera.SitCam);
    EXPECT_EQ(0, v.camera.perspective);
    EXPECT_EQ(55, v.camera.savedAziCam);
    EXPECT_EQ(23, v.camera.savedSitCam);
    typeKeys(&v, "p");
    EXPECT_EQ(55, v.camera.AziCam);
    EXPECT_EQ(23, v.camera.SitCam);
    EXPECT_EQ(1, v.camera.perspective);
}

// ---------------------------------------------------------------------------------------------
// Help text

TEST(AppHelp, LinesByteForByte)
{
    const char *const want[] = {
        "Lorsque la fen\xEAtre principale est active :",
        "ESC pour exit.",
        "Mouvements cart\xE9siens : ",
        "    x, X : +/- Translation en x",
        "    y, Y : +/- Translation en y",
        "    z, Z : +/- Translation en z",
        "    l, L : +/- Rotation en lacet(z)",
        "    t, T : +/- Rotation en tangage(x)",
        "    r, R : +/- Rotation en roulis (y)",
        "Mouvements articulaires : ",
        "    1,2..,7 : choix de l'axe",
        "    +, -    : rotation +/-",
        "Mouvements observateur : ",
        "    e, E         : +/- eloignement",
        "Points de vue",
        "    d, D  : dessus, dessous",
        "    f, F  : face, Dos",
        "    c, C  : cot\xE9 droit, gauche",
        "    p, P  : perspective",
        "ATTENTION : FIN VISU EN FERMANT CETTE FENETRE",
        "   !!! FERMER A L'AIDE DU MENU CONTEXTUEL !!!",
    };
    ASSERT_EQ(sizeof want / sizeof *want, (size_t)helpLineCount);
    for (int k = 0; k < helpLineCount; ++k) {
        SCOPED_TRACE(k + 1);
        EXPECT_EQ(std::string(want[k]), std::string(helpLines[k].text));
    }
    // The accented letters as single Windows-1252 bytes, and the blanks that are easy to lose.
    const char *const last = helpLines[helpLineCount - 1].text;
    EXPECT_EQ(0xEA, (unsigned char)helpLines[0].text[14]);
    EXPECT_EQ(0xE9, (unsigned char)helpLines[2].text[15]);
    EXPECT_EQ(0xE9, (unsigned char)helpLines[17].text[15]);
    EXPECT_EQ(42u, strlen(helpLines[0].text));
    EXPECT_EQ(24u, strlen(helpLines[2].text));
    EXPECT_EQ(26u, strlen(helpLines[9].text));
    EXPECT_EQ(25u, strlen(helpLines[12].text));
    EXPECT_EQ(45u, strlen(last));
    EXPECT_EQ(0, strncmp(last, "   !", 4));
}

TEST(AppHelp, LinesHangFromTheTop)
{
    struct YCase {
        int helpH, k, y;
    };
    const YCase cases[] = {
        {335, 1, 320},  {335, 2, 305},   {335, 20, 35}, {335, 21, 20},   // start height
        {200, 1, 185},  {200, 21, -115},                                 // lower: last lines cut
        {600, 21, 285},
    };
    for (const YCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "helpH " << c.helpH << " line " << c.k);
        EXPECT_EQ(c.y, helpLineY(c.helpH, c.k));
    }
}

// ---------------------------------------------------------------------------------------------
// The callbacks in a real window. Set up once per process as the program does, but with a
// counting display callback around displayMain.

int gArgc;
// Set by main before the tests run; glutInit in the suite's set-up needs them.
char **gArgv;
// gMainWin stays 0 until the window exists, which is how the fixture tells whether its set-up took
// place. gDisplays counts redraws of the main window that come through the event loop.
int gMainWin, gMenu, gDisplays;

// A test that calls displayMain directly goes round this function, so such a frame is not counted.
void countingDisplay()
{
    ++gDisplays;
    displayMain();
}

// Seconds on a clock that setting the system time does not move, so a time limit keeps its length.
double now()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec + 1e-9 * t.tv_nsec;
}

// Runs the event loop until done() holds or the time is up.
bool pumpUntil(bool (*done)(), double seconds)
{
    for (double end = now() + seconds; now() < end;) {
        // Handles what is pending and returns, unlike glutMainLoop, so the test keeps control
        // between passes.
        glutMainLoopEvent();
        if (done()) return true;
        // Two milliseconds between passes keep the wait from using a whole processor.
        struct timespec pause = {0, 2000000};
        nanosleep(&pause, nullptr);
    }
    return false;
}

// Lets pending window-system events and redraws run out, then clears the count.
void settle()
{
    // Several passes, because handling one event can bring up another, such as a resize followed
    // by a redraw.
    for (int i = 0; i < 20; ++i) glutMainLoopEvent();
    gDisplays = 0;
}

// Pixels of the X window behind the current GL context as the window system shows them, rows
// from the top: the pixel at (x, y), or how many of the w x h block at (x, y) are black. The
// block must lie on the screen: with no window manager freeglut's windows sit at (-1, -1), so
// column and row 0 are off it.
XImage *grab(int x, int y, int w, int h)
{
    // The display and the drawable come from the current GL context, so glutSetWindow decides
    // which window is read. XSync makes the server finish the requests already sent before the
    // pixels are fetched.
    Display *dpy = glXGetCurrentDisplay();
    XSync(dpy, False);
    // The caller must release the image with XDestroyImage; null means the fetch failed.
    return XGetImage(dpy, glXGetCurrentDrawable(), x, y, w, h, AllPlanes, ZPixmap);
}

unsigned long windowPixel(int x, int y)
{
    XImage *img = grab(x, y, 1, 1);
    // A failed read gives a value wider than 24 bits, which no masked pixel can equal.
    if (!img) return ~0ul;
    // Keeps 8 bits each of red, green and blue. The scene's background 0.85, 0.95, 0.95 becomes
    // 217, 242, 242, which is 0xD9F2F2.
    unsigned long p = XGetPixel(img, 0, 0) & 0xFFFFFF;
    XDestroyImage(img);
    return p;
}

int countBlack(int x, int y, int w, int h)
{
    XImage *img = grab(x, y, w, h);
    // -1 cannot pass a test that asks for more than 100 black pixels.
    if (!img) return -1;
    int n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) n += (XGetPixel(img, i, j) & 0xFFFFFF) == 0;
    XDestroyImage(img);
    return n;
}

// Start-up without the memory for the robot's description ends before any window, with its
// message and status 1. The allocation really fails: the child's address space is limited to
// what it maps already.
void startWithoutMemory()
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
    if (!exhaustMemory()) _exit(2);
    openMainWindow(&gArgc, gArgv, displayMain, nullptr);
    _exit(0);
}

TEST(AppStartDeathTest, NoMemoryForTheRobotEnds)
{
#ifdef NOMEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator ends the process instead of returning null";
#endif
    EXPECT_EXIT(startWithoutMemory(), testing::ExitedWithCode(1),
                testing::Matcher<const std::string &>(
                    std::string("M\xE9moire insuffisante pour la description du robot !\n")));
}

class AppGl : public testing::Test {
  protected:
    static void SetUpTestSuite()
    {
        if (gMainWin || !getenv("DISPLAY")) return;
        viewerSetUp(&viewer);
        glutInit(&gArgc, gArgv);
        glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
        glutInitWindowSize(viewer.windows.winW, viewer.windows.winH);
        gMainWin = glutCreateWindow("KVO_Visu ZB47");
        glutDisplayFunc(countingDisplay);
        glutKeyboardFunc(keyboardMain);
        glutSpecialFunc(specialMain);
        glutReshapeFunc(reshapeMain);
        gMenu = glutCreateMenu(menuMain);
        glutAddMenuEntry("Aide Visu", HELP_MENU_ENTRY);
        glutAttachMenu(GLUT_RIGHT_BUTTON);
        if (buildLists(viewer.model.linkLength, viewer.model.baseHeight, &viewer.gl.listFirst,
                       &viewer.gl.listCount, viewer.gl.lists) != LISTS_BUILT) {
            gMainWin = 0;   // every SetUp fails: the window has no lists to draw
            return;
        }
        updateLight();
        pumpUntil([] { return gDisplays > 0; }, 10);
    }

    void SetUp() override
    {
        // A fatal failure in SetUp makes googletest skip the test body, so no GL call is made
        // without a window.
        ASSERT_NE(nullptr, getenv("DISPLAY")) << "these tests need an X display";
        ASSERT_NE(0, gMainWin);
        // An earlier test may have left the help window current, and both the callbacks and the
        // pixel reads depend on the current window.
        glutSetWindow(gMainWin);
        glutSetMenu(gMenu);   // as GLUT sets it before calling the menu callback
        // Comes last, so that each test starts with no redraw pending and the count at 0.
        settle();
    }
};

TEST_F(AppGl, FirstFrameWasDrawn)
{
    EXPECT_EQ(gMainWin, glutGetWindow());
    EXPECT_EQ(720, viewer.windows.winW);
    EXPECT_EQ(576, viewer.windows.winH);
    EXPECT_EQ(0xD9F2F2ul, windowPixel(700, 300));   // the background, right of the arm
}

TEST_F(AppGl, EscapeEndsWithStatusZero)
{
    // The exit happens in a child process, so this one keeps its window and goes on. The empty
    // pattern accepts any error output.
    EXPECT_EXIT(keyboardMain(KEY_ESCAPE, 0, 0), testing::ExitedWithCode(0), "");
}

TEST_F(AppGl, NothingPostedNothingDrawn)
{
    glutMainLoopEvent();
    EXPECT_EQ(0, gDisplays);
    reshapeMain(viewer.windows.winW, viewer.windows.winH);   // stores the size only
    glutMainLoopEvent();
    EXPECT_EQ(0, gDisplays);
}

// Every call but Escape asks for exactly one redraw, listed key or not.
TEST_F(AppGl, EveryOtherCallRedisplaysOnce)
{
    const Viewer saved = viewer;
    for (int code = 0; code < 256; ++code) {
        if (code == KEY_ESCAPE) continue;
        keyboardMain((unsigned char)code, 10, 10);
        glutMainLoopEvent();
        EXPECT_EQ(1, gDisplays) << "character " << code;
        gDisplays = 0;
        viewer = saved;   // keep the arm where every jog converges
    }
    for (int code = 0; code < 256; ++code) {
        specialMain(code, 10, 10);
        glutMainLoopEvent();
        EXPECT_EQ(1, gDisplays) << "special " << code;
        gDisplays = 0;
    }
    viewer = saved;
    menuMain(HELP_MENU_ENTRY + 1);   // not an entry: no window, a redraw all the same
    glutMainLoopEvent();
    EXPECT_EQ(1, gDisplays);
    EXPECT_EQ(0, viewer.windows.helpOpen);
}

TEST_F(AppGl, ZeroHeightDrawsNothingAndDoesNotSwap)
{
    // The window shows red, the back buffer holds green; a frame at height 0 must leave both.
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glutSwapBuffers();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glFinish();
    ASSERT_EQ(0xFF0000ul, windowPixel(700, 300));
    const int winH = viewer.windows.winH;
    viewer.windows.winH = 0;
    displayMain();
    glFinish();
    viewer.windows.winH = winH;
    EXPECT_EQ(0xFF0000ul, windowPixel(700, 300)) << "swapped";
    unsigned char back[4] = {};
    glReadBuffer(GL_BACK);
    glReadPixels(700, 300, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, back);
    EXPECT_EQ(0, back[0]) << "drawn";
    EXPECT_EQ(255, back[1]) << "drawn";
    EXPECT_EQ(GL_NO_ERROR, glGetError());
    // The same frame at the real height draws the scene and shows it.
    displayMain();
    glFinish();
    EXPECT_EQ(0xD9F2F2ul, windowPixel(700, 300));
}

// The overlay's tool angles come back into the record (matToAngles needs them next frame).
TEST_F(AppGl, DisplayKeepsToolAngles)
{
    const Viewer saved = viewer;
    viewer.model.axe[0] = 30;   // joint 1 turns the tool about the vertical: Cap 30 degrees
    displayMain();
    EXPECT_NEAR(30 * DEG_TO_RAD, viewer.model.toolAngles.x, 1e-9);
    EXPECT_NEAR(0, viewer.model.toolAngles.y, 1e-9);
    EXPECT_NEAR(0, viewer.model.toolAngles.z, 1e-9);
    viewer = saved;
    displayMain();
}

// The help window is on the screen with its background (current afterwards).
bool helpDrawn()
{
    glutSetWindow(viewer.windows.helpWin);
    XWindowAttributes a;
    if (!XGetWindowAttributes(glXGetCurrentDisplay(), glXGetCurrentDrawable(), &a)) return false;
    return a.map_state == IsViewable && windowPixel(a.width - 5, a.height / 2) == 0xD9F2F2ul;
}

bool helpShown()
{
    return viewer.windows.helpW == 300 && viewer.windows.helpH == 200;
}

TEST_F(AppGl, MenuOpensAndClosesTheHelp)
{
    const int helpW = viewer.windows.helpW, helpH = viewer.windows.helpH;
    menuMain(HELP_MENU_ENTRY);
    ASSERT_EQ(1, viewer.windows.helpOpen);
    EXPECT_NE(gMainWin, viewer.windows.helpWin);
    EXPECT_EQ(viewer.windows.helpWin, glutGetWindow());   // the new window is current
    EXPECT_EQ(helpW, glutGet(GLUT_WINDOW_WIDTH));
    EXPECT_EQ(helpH, glutGet(GLUT_WINDOW_HEIGHT));
    EXPECT_EQ(0, glutGet(GLUT_WINDOW_DOUBLEBUFFER));
    // Its redisplay: the text is drawn, black on the background.
    ASSERT_TRUE(pumpUntil(helpDrawn, 10)) << "the help window was never drawn";
    EXPECT_GT(countBlack(1, 2, 42 * 8 - 1, 15), 100) << "no text on the first line";
    EXPECT_GT(countBlack(1, helpH - 30, 45 * 8 - 1, 15), 100) << "no text on the last line";

    // A resize is kept after closing and reopening.
    glutReshapeWindow(300, 200);
    EXPECT_TRUE(pumpUntil(helpShown, 5));
    glutSetWindow(gMainWin);   // the menu belongs to the main window
    settle();
    menuMain(HELP_MENU_ENTRY);
    EXPECT_EQ(0, viewer.windows.helpOpen);
    EXPECT_EQ(gMainWin, glutGetWindow());
    glutMainLoopEvent();
    EXPECT_EQ(1, gDisplays) << "the main window is redrawn after closing";
    EXPECT_EQ(300, viewer.windows.helpW);
    EXPECT_EQ(200, viewer.windows.helpH);
    menuMain(HELP_MENU_ENTRY);
    EXPECT_EQ(300, glutGet(GLUT_WINDOW_WIDTH));
    EXPECT_EQ(200, glutGet(GLUT_WINDOW_HEIGHT));
    glutSetWindow(gMainWin);
    menuMain(HELP_MENU_ENTRY);
    EXPECT_EQ(0, viewer.windows.helpOpen);
    viewer.windows.helpW = helpW, viewer.windows.helpH = helpH;
}

// An arm whose tool pose the overlay cannot hold ends the program at its frame: NQMAX_MESSAGE and
// a line end on standard output, status 1. The last of the window's tests: the child's window
// opens over this one and freeglut may take a while to see it uncovered again.
void frameOfArmOf(int nq)
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);   // what the death test reads
    viewer.model.robot.nq = nq;
    displayMain();
    _exit(0);   // the frame was drawn
}

TEST_F(AppGl, TooLongArmEndsAtItsFrame)
{
    EXPECT_EXIT(frameOfArmOf(NQMAX + 1), testing::ExitedWithCode(1),
                testing::Matcher<const std::string &>(std::string(
                    "NQMAX limit\xE9 \xE0 10. Recompiler pour augmenter sa valeur !\n")));
    EXPECT_EXIT(frameOfArmOf(6), testing::ExitedWithCode(0),
                testing::Matcher<const std::string &>(std::string()));
}

}   // namespace

int main(int argc, char **argv)
{
    // Takes googletest's own options out of argc and argv, so that glutInit later sees only what
    // remains.
    testing::InitGoogleTest(&argc, argv);
    // A death test re-runs this binary for its one test, so the child has a window of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Stored before RUN_ALL_TESTS, which runs the suite's set-up and with it glutInit.
    gArgc = argc, gArgv = argv;
    return RUN_ALL_TESTS();
}

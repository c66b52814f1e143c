// SPDX-License-Identifier: MIT
// viewer/viewer.h -- the process-wide viewer state, the light placement and the records the two
// drawing passes read from it. No GL here: the state and its rules build and test without a
// display. Of the modules above kinematics it takes only the status lines' record
// (overlaytext/overlaytext.h); the scene pass's record is viewer/sceneview.h (tests/layering.sh
// checks that viewer/ includes no GL and nothing of render/ or app/). Angles in
// degrees, lengths in the robot description's units.
#ifndef VIEWER_VIEWER_H
#define VIEWER_VIEWER_H

#include "viewer/sceneview.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"

enum { AXE_COUNT = 7 };   // six joints and the gripper opening

// The arm, its jog settings and the tool: what the keys 1-7, + - V v and the Cartesian keys
// change and what the kinematics and the scene read of it.
struct ViewerModel {
    Robot robot = {};   // filled once by viewerSetUp, arrays never freed
    // Joints 1-6 in degrees; axe[6] is the gripper opening, not an angle.
    double axe[AXE_COUNT] = {0, 60, -120, 0, 60, 0, 40};
    int selAxe = 0;           // index into axe moved by + and -
    double angStep = 0.5;     // degrees per key press
    double linStep = 0.025;   // length per key press
    double dQl = 10.0;        // largest joint change of one Cartesian jog, degrees, >= 0.5
    int oki = 0;              // result code of the last kinInverse run
    Frame toolFrame = {};     // the tool in flange axes, set by viewerSetUp
    // Cap, Ass, Rol in radians, kept from frame to frame for matToAngles.
    Vec3 toolAngles = {0, 0, 0};
    double baseHeight = 0, linkLength = 0;   // drawing dimensions, set by viewerSetUp
};

// Where the camera looks from, on the same spherical convention as the light.
struct ViewerCamera {
    int perspective = 1;   // 1 perspective, 0 orthographic (preset views)
    double fovy = 22.5;
    double AziCam = 55.0, SitCam = 23.0, DistCam = 10.0;
    double savedAziCam = 0.0, savedSitCam = 0.0;   // camera angles of the last perspective view
};

struct ViewerLight {
    double AziSol = 90.0, SitSol = 60.0, DistSol = 15.0;
    // x, y, z from updateLight, in the frame after the camera (y up); w 1.
    float lightPos[4] = {0, 0, 0, 1.0f};
};

struct ViewerWindows {
    int winW = 720, winH = 576;     // main window, pixels
    int helpW = 420, helpH = 335;   // help window, pixels; kept while the window is closed
    int helpWin = 0;                // GLUT id of the help window while helpOpen
    int helpOpen = 0;
};

// The block of display lists from buildLists, in the main window's GL context.
struct ViewerLists {
    unsigned listFirst = 0;
    int listCount = 0;
    unsigned lists[ROBOT_LIST_COUNT] = {};
};

// GLUT callbacks carry no user pointer: they all reach the one instance `viewer`. Every value that
// must survive from one callback to the next lives here, by concern. A Viewer built with no
// initialiser holds the start values.
struct Viewer {
    ViewerModel model;
    ViewerCamera camera;
    ViewerLight light;
    ViewerWindows windows;
    ViewerLists gl;
};

// Every field at its start value (a Viewer{}); the robot, the tool frame, the drawing dimensions
// and the lists are zero until viewerSetUp and buildLists fill them.
extern const Viewer viewerStart;
extern Viewer viewer;

// Start-up before any window: the robot from its built-in rows, the two drawing dimensions
// (lengths of the first and third axis origins) and the tool frame (0.371 along flange y).
// Returns buildRobot's result: ROBOT_BUILT, or ROBOT_NO_MEMORY with nothing else set (robotText
// is then the program's message before it ends).
int viewerSetUp(Viewer *v);

// lightPos[0..2] from AziSol, SitSol, DistSol (computed in double, stored as float); lightPos[3]
// is left alone.
void viewerUpdateLight(Viewer *v);
void updateLight();   // on `viewer`

// The record as the program has it before its first frame, for the programs and tests that work
// on copies of it: viewerStart set up and its light placed (no lists). Built at the first call
// (buildRobot reads its rows under the calling thread's locale) and kept for the process, the
// robot's arrays with it; a copy shares them, read only. result, unless null, receives the set-up's
// result, the same at every call: ROBOT_BUILT, or ROBOT_NO_MEMORY with a robot of no joints.
const Viewer &viewerStartRecord(int *result = nullptr);

// The records the scene pass and the status lines read, pointing into v (valid while v lives).
SceneView *viewerScene(SceneView *dst, const Viewer *v);
OverlayView *viewerOverlay(OverlayView *dst, const Viewer *v);

#endif

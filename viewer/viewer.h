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

// GLUT callbacks carry no user pointer: they all reach the one instance `viewer`. Every value that
// must survive from one callback to the next lives here.
struct Viewer {
    Robot robot;             // filled once by viewerSetUp, arrays never freed
    double axe[AXE_COUNT];   // joints 1-6 in degrees; axe[6] is the gripper opening, not an angle
    int selAxe;              // index into axe moved by + and -
    double angStep;          // degrees per key press
    double linStep;          // length per key press
    double dQl;              // largest joint change of one Cartesian jog, degrees, >= 0.5
    int oki;                 // result code of the last kinInverse run
    int perspective;         // 1 perspective, 0 orthographic (preset views)
    double fovy;
    double AziCam, SitCam, DistCam;
    double savedAziCam, savedSitCam;   // camera angles of the last perspective view
    double AziSol, SitSol, DistSol;
    float lightPos[4];   // x, y, z from updateLight, in the frame after the camera (y up); w 1
    int winW, winH;      // main window, pixels
    int helpW, helpH;    // help window, pixels; kept while the window is closed
    int helpWin;         // GLUT id of the help window while helpOpen
    int helpOpen;
    Frame toolFrame;   // the tool in flange axes
    Vec3 toolAngles;   // Cap, Ass, Rol in radians, kept from frame to frame for matToAngles
    double baseHeight, linkLength;
    unsigned listFirst;   // the block of display lists from buildLists
    int listCount;
    unsigned lists[ROBOT_LIST_COUNT];
};

// Every field at its start value; the robot, the tool frame, the drawing dimensions and the lists
// are zero until viewerSetUp and buildLists fill them.
extern const Viewer viewerStart;
extern Viewer viewer;

// Start-up before any window: the robot from its built-in rows, the two drawing dimensions
// (lengths of the first and third axis origins) and the tool frame (0.371 along flange y).
void viewerSetUp(Viewer *v);

// lightPos[0..2] from AziSol, SitSol, DistSol (computed in double, stored as float); lightPos[3]
// is left alone.
void viewerUpdateLight(Viewer *v);
void updateLight();   // on `viewer`

// The record as the program has it before its first frame, for the programs and tests that work
// on copies of it: viewerStart set up and its light placed (no lists). Built at the first call
// (buildRobot reads its rows under the calling thread's locale) and kept for the process, the
// robot's arrays with it; a copy shares them, read only.
const Viewer &viewerStartRecord();

// The records the scene pass and the status lines read, pointing into v (valid while v lives).
SceneView *viewerScene(SceneView *dst, const Viewer *v);
OverlayView *viewerOverlay(OverlayView *dst, const Viewer *v);

#endif

// SPDX-License-Identifier: MIT
#include "viewer/keys.h"

#include "viewer/viewer.h"
#include "kinematics/cartjog.h"

#include <stdlib.h>

// Strict tests, one correction: 180 and -180 stay, and a value within [-180, 180] stays within it.
static double wrapUp(double a)
{
    return a > 180 ? a - 360 : a;
}

static double wrapDown(double a)
{
    return a < -180 ? a + 360 : a;
}

// Preset views are orthographic; the first one after a perspective view keeps its angles for p.
static void presetView(Viewer *v, double AziCam, double SitCam)
{
    if (v->perspective == 1) {
        v->savedAziCam = v->AziCam;
        v->savedSitCam = v->SitCam;
        v->perspective = 0;
    }
    v->AziCam = AziCam;
    v->SitCam = SitCam;
}

int viewerKey(Viewer *v, unsigned char key)
{
    // clang-format off
    switch (key) {
    case KEY_ESCAPE: return 1;
    case '+': v->axe[v->selAxe] += v->angStep; break;
    case '-': v->axe[v->selAxe] -= v->angStep; break;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        v->selAxe = key - '1';
        break;
    case 'c': presetView(v, -90, 0); break;     // right side
    case 'C': presetView(v, 90, 0); break;      // left side
    case 'd': presetView(v, -90, 90); break;    // from above
    case 'D': presetView(v, -90, -90); break;   // from below
    case 'f': presetView(v, 180, 0); break;     // front
    case 'F': presetView(v, 0, 0); break;       // back
    case 'p': case 'P':   // also before any preset view: the saved angles start at 0, 0
        v->AziCam = v->savedAziCam;
        v->SitCam = v->savedSitCam;
        v->perspective = 1;
        break;
    case 'e': v->DistCam += v->linStep; break;   // no floor: E may bring the camera to 0 or past
    case 'E': v->DistCam -= v->linStep; break;
    case 'V': v->dQl += 0.5; break;
    case 'v': v->dQl = v->dQl - 0.5 < 0.5 ? 0.5 : v->dQl - 0.5; break;
    case KEY_DELETE:
        v->DistSol += 10 * v->linStep;
        viewerUpdateLight(v);
        break;
    case 'x': case 'X': case 'y': case 'Y': case 'z': case 'Z':
    case 'l': case 'L': case 't': case 'T': case 'r': case 'R':
        v->oki = cartJog(key, &v->robot, &v->toolFrame, v->linStep, v->angStep, v->dQl, v->axe);
        break;
    }
    // clang-format on
    return 0;
}

void viewerSpecial(Viewer *v, int key)
{
    // clang-format off
    switch (key) {
    case SPECIAL_LEFT: v->AziCam = wrapUp(v->AziCam + v->angStep); return;
    case SPECIAL_UP: v->SitCam = wrapUp(v->SitCam + v->angStep); return;
    case SPECIAL_RIGHT: v->AziCam = wrapDown(v->AziCam - v->angStep); return;
    case SPECIAL_DOWN: v->SitCam = wrapDown(v->SitCam - v->angStep); return;
    case SPECIAL_PAGE_UP: v->SitSol = wrapUp(v->SitSol + v->angStep); break;
    case SPECIAL_PAGE_DOWN: v->SitSol = wrapDown(v->SitSol - v->angStep); break;
    case SPECIAL_HOME: v->AziSol = wrapUp(v->AziSol + v->angStep); break;
    case SPECIAL_END: v->AziSol = wrapDown(v->AziSol - v->angStep); break;
    case SPECIAL_INSERT: v->DistSol -= 10 * v->linStep; break;   // no floor: 0 or past it
    default: return;   // function keys, and the modifier codes freeglut also reports
    }
    // clang-format on
    viewerUpdateLight(v);   // the five light keys end here, the camera keys returned
}

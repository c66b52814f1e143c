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
static void presetView(ViewerCamera *c, double AziCam, double SitCam)
{
    if (c->perspective == 1) {
        c->savedAziCam = c->AziCam;
        c->savedSitCam = c->SitCam;
        c->perspective = 0;
    }
    c->AziCam = AziCam;
    c->SitCam = SitCam;
}

int viewerKey(Viewer *v, unsigned char key)
{
    ViewerModel &m = v->model;
    ViewerCamera &c = v->camera;
    // clang-format off
    switch (key) {
    case KEY_ESCAPE: return 1;
    case '+': m.axe[m.selAxe] += m.angStep; break;
    case '-': m.axe[m.selAxe] -= m.angStep; break;
    case '1': case '2': case '3': case '4': case '5': case '6': case '7':
        m.selAxe = key - '1';
        break;
    case 'c': presetView(&c, -90, 0); break;     // right side
    case 'C': presetView(&c, 90, 0); break;      // left side
    case 'd': presetView(&c, -90, 90); break;    // from above
    case 'D': presetView(&c, -90, -90); break;   // from below
    case 'f': presetView(&c, 180, 0); break;     // front
    case 'F': presetView(&c, 0, 0); break;       // back
    case 'p': case 'P':   // also before any preset view: the saved angles start at 0, 0
        c.AziCam = c.savedAziCam;
        c.SitCam = c.savedSitCam;
        c.perspective = 1;
        break;
    case 'e': c.DistCam += m.linStep; break;   // no floor: E may bring the camera to 0 or past
    case 'E': c.DistCam -= m.linStep; break;
    case 'V': m.dQl += 0.5; break;
    case 'v': m.dQl = m.dQl - 0.5 < 0.5 ? 0.5 : m.dQl - 0.5; break;
    case KEY_DELETE:
        v->light.DistSol += 10 * m.linStep;
        viewerUpdateLight(v);
        break;
    case 'x': case 'X': case 'y': case 'Y': case 'z': case 'Z':
    case 'l': case 'L': case 't': case 'T': case 'r': case 'R':
        m.oki = cartJog(key, &m.robot, &m.toolFrame, m.linStep, m.angStep, m.dQl, m.axe);
        break;
    }
    // clang-format on
    return 0;
}

void viewerSpecial(Viewer *v, int key)
{
    ViewerCamera &c = v->camera;
    ViewerLight &l = v->light;
    const double step = v->model.angStep;
    // clang-format off
    switch (key) {
    case SPECIAL_LEFT: c.AziCam = wrapUp(c.AziCam + step); return;
    case SPECIAL_UP: c.SitCam = wrapUp(c.SitCam + step); return;
    case SPECIAL_RIGHT: c.AziCam = wrapDown(c.AziCam - step); return;
    case SPECIAL_DOWN: c.SitCam = wrapDown(c.SitCam - step); return;
    case SPECIAL_PAGE_UP: l.SitSol = wrapUp(l.SitSol + step); break;
    case SPECIAL_PAGE_DOWN: l.SitSol = wrapDown(l.SitSol - step); break;
    case SPECIAL_HOME: l.AziSol = wrapUp(l.AziSol + step); break;
    case SPECIAL_END: l.AziSol = wrapDown(l.AziSol - step); break;
    case SPECIAL_INSERT: l.DistSol -= 10 * v->model.linStep; break;   // no floor: 0 or past it
    default: return;   // function keys, and the modifier codes freeglut also reports
    }
    // clang-format on
    viewerUpdateLight(v);   // the five light keys end here, the camera keys returned
}

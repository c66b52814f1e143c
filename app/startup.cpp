// SPDX-License-Identifier: MIT
#include "app/startup.h"

#include "app/callbacks.h"
#include "app/help.h"
#include "app/keys.h"
#include "app/viewer.h"
#include "render/lists.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xutil.h>

// The class hint ties the running window to the desktop entry (StartupWMClass) and names it to
// the window manager. GLUT has no call for it, so it goes to the X window behind the current GLX
// drawable, which is the window glutCreateWindow has just made current. Without a GLX context
// (another window system under GLUT) the window simply keeps no class.
static void setClassHint()
{
    Display *dpy = glXGetCurrentDisplay();
    GLXDrawable win = glXGetCurrentDrawable();
    if (!dpy || !win) return;
    static char name[] = "kvo_visu", cls[] = "Kvo_visu";   // XClassHint takes char *
    XClassHint hint = {name, cls};
    XSetClassHint(dpy, win, &hint);
}

int openMainWindow(int *argc, char **argv, void (*display)(), void (*stepDone)(const char *step))
{
    viewerSetUp(&viewer);   // robot, drawing dimensions, tool frame
    glutInit(argc, argv);   // the command line belongs to GLUT alone
    if (stepDone) stepDone("glutInit");
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(viewer.winW, viewer.winH);
    int win = glutCreateWindow("KVO_Visu ZB47");   // stays the current window below
    setClassHint();
    if (stepDone) stepDone("window");
    glutDisplayFunc(display);
    glutKeyboardFunc(keyboardMain);
    glutSpecialFunc(specialMain);
    glutReshapeFunc(reshapeMain);
    glutCreateMenu(menuMain);
    glutAddMenuEntry("Aide Visu", HELP_MENU_ENTRY);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    if (stepDone) stepDone("menu");
    // The lists belong to the main window's context, which exists from here on.
    buildLists(viewer.linkLength, viewer.baseHeight, &viewer.listFirst, &viewer.listCount,
               viewer.lists);
    if (stepDone) stepDone("lists");
    updateLight();   // lightPos must be valid before the first frame
    return win;
}

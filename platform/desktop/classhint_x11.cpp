// SPDX-License-Identifier: MIT
// The one piece of the shell that only a desktop X11 build has: GLUT has no call for a class
// hint, so it goes to the X window behind the current GLX drawable, which is the window
// glutCreateWindow has just made current.
#include "platform/platform.h"

#include <GL/glx.h>
#include <X11/Xutil.h>

void setMainWindowClass()
{
    Display *dpy = glXGetCurrentDisplay();
    GLXDrawable win = glXGetCurrentDrawable();
    if (!dpy || !win) return;   // no GLX context: the window simply keeps no class
    static char name[] = "kvo_visu", cls[] = "Kvo_visu";   // XClassHint takes char *
    XClassHint hint = {name, cls};
    XSetClassHint(dpy, win, &hint);
}

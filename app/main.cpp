// SPDX-License-Identifier: MIT
// app/main.cpp -- start-up, then the GLUT main loop. Closing a window through the window system
// ends the process with status 0 (freeglut's default action, left as it is).
#include "app/callbacks.h"
#include "app/startup.h"
#include "viewer/viewer.h"

#include "platform/platform.h"

int main(int argc, char **argv)
{
    openMainWindow(&argc, argv, displayMain, nullptr);
    glutMainLoop();
    glDeleteLists(viewer.gl.listFirst, viewer.gl.listCount);   // only where the main loop returns
    return 0;
}

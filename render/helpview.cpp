// SPDX-License-Identifier: MIT
#include "render/helpview.h"

#include "render/overlay.h"
#include "viewer/keytable.h"

#include "platform/platform.h"

int helpLineY(int helpH, int k)
{
    return helpH - HELP_LINE_STEP * k;
}

void helpSetUp()
{
    glClearColor(0.85f, 0.95f, 0.95f, 1);
}

void drawHelp(int helpW, int helpH)
{
    glViewport(0, 0, helpW, helpH);
    glClear(GL_COLOR_BUFFER_BIT);
    // 2D pass: one unit = one pixel, origin bottom-left.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, helpW, 0, helpH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3d(0, 0, 0);
    for (int k = 1; k <= helpLineCount; ++k)
        drawText(0, helpLineY(helpH, k), helpLines[k - 1].text);
    glFlush();   // single-buffered: nothing to swap
}

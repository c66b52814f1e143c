// SPDX-License-Identifier: MIT
#include "app/help.h"

#include "viewer/viewer.h"
#include "render/overlay.h"

#include <GL/glut.h>

// Blanks are part of the text: the indents line the entries up in the 8-pixel font.
const char *const helpLines[HELP_LINES] = {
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

int helpLineY(int helpH, int k)
{
    return helpH - HELP_LINE_STEP * k;
}

void menuMain(int value)
{
    if (value == HELP_MENU_ENTRY && !viewer.helpOpen) {
        // Applies to windows created from now on; the main window keeps its double buffer and
        // depth buffer.
        glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE);
        glutInitWindowSize(viewer.helpW, viewer.helpH);
        viewer.helpWin = glutCreateWindow("Aide Robot");   // now the current window
        // The clear colour and the two callbacks below go to the current window, so they must
        // follow its creation.
        glClearColor(0.85f, 0.95f, 0.95f, 1);
        glutDisplayFunc(displayHelp);
        glutReshapeFunc(reshapeHelp);
        viewer.helpOpen = 1;
        glutChangeToMenuEntry(HELP_MENU_ENTRY, "Fermer Aide", HELP_MENU_ENTRY);
    } else if (value == HELP_MENU_ENTRY) {
        glutDestroyWindow(viewer.helpWin);
        glutChangeToMenuEntry(HELP_MENU_ENTRY, "Aide Visu", HELP_MENU_ENTRY);
        viewer.helpOpen = 0;
    }
    // After opening, the current window is the new help window, so the request goes there.
    glutPostRedisplay();
}

void displayHelp()
{
    // Set from the stored size at each redraw, because reshapeHelp makes no GL call and replaces
    // GLUT's default reshape, which would set the viewport.
    glViewport(0, 0, viewer.helpW, viewer.helpH);
    glClear(GL_COLOR_BUFFER_BIT);
    // 2D pass: one unit = one pixel, origin bottom-left.
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, viewer.helpW, 0, viewer.helpH, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor3d(0, 0, 0);
    for (int k = 1; k <= HELP_LINES; ++k) drawText(0, helpLineY(viewer.helpH, k), helpLines[k - 1]);
    glFlush();   // single-buffered: nothing to swap
}

void reshapeHelp(int w, int h)
{
    // Kept for the next opening too, when menuMain passes it to glutInitWindowSize.
    viewer.helpW = w;
    viewer.helpH = h;
}

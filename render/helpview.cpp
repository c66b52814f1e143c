// SPDX-License-Identifier: MIT
#include "render/helpview.h"

#include "render/overlay.h"

#include <GL/gl.h>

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
    for (int k = 1; k <= HELP_LINES; ++k) drawText(0, helpLineY(helpH, k), helpLines[k - 1]);
    glFlush();   // single-buffered: nothing to swap
}

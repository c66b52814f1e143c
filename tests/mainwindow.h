// tests/mainwindow.h -- the program's start-up for the in-process reliability tests: main()'s
// steps up to the main loop, in main()'s order, on the process-wide `viewer`. Keep it in step with
// app/main.cpp. Without an X server glutInit prints its error and ends the process with status 1.
#ifndef TESTS_MAINWINDOW_H
#define TESTS_MAINWINDOW_H

#include "app/callbacks.h"
#include "app/help.h"
#include "app/keys.h"
#include "app/viewer.h"
#include "render/lists.h"

#include <GL/freeglut.h>

// Returns the main window's GLUT id; it is the current window on return.
inline int openMainWindow(int *argc, char **argv)
{
    viewerSetUp(&viewer);
    glutInit(argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutInitWindowSize(viewer.winW, viewer.winH);
    int win = glutCreateWindow("KVO_Visu ZB47");
    glutDisplayFunc(displayMain);
    glutKeyboardFunc(keyboardMain);
    glutSpecialFunc(specialMain);
    glutReshapeFunc(reshapeMain);
    glutCreateMenu(menuMain);
    glutAddMenuEntry("Aide Visu", HELP_MENU_ENTRY);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
    buildLists(viewer.linkLength, viewer.baseHeight, &viewer.listFirst, &viewer.listCount,
               viewer.lists);
    updateLight();
    return win;
}

// Hands control to GLUT for a moment: pending X events (map, reshape, expose, a destroyed help
// window) and every requested redisplay, as the main loop would, then returns.
inline void pumpEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) glutMainLoopEvent();
}

#endif

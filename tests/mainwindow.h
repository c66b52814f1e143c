// SPDX-License-Identifier: MIT
// tests/mainwindow.h -- the program's own start-up for the in-process reliability tests, up to the
// main loop, on the process-wide `viewer`. Without an X server glutInit prints its error and ends
// the process with status 1.
#ifndef TESTS_MAINWINDOW_H
#define TESTS_MAINWINDOW_H

#include "app/callbacks.h"
#include "app/startup.h"
#include "viewer/viewer.h"

#include <GL/freeglut.h>

// Returns the main window's GLUT id; it is the current window on return.
inline int openMainWindow(int *argc, char **argv)
{
    return openMainWindow(argc, argv, displayMain, nullptr);
}

// Hands control to GLUT for a moment: pending X events (map, reshape, expose, a destroyed help
// window) and every requested redisplay, as the main loop would, then returns.
inline void pumpEvents(int rounds)
{
    for (int i = 0; i < rounds; ++i) glutMainLoopEvent();
}

#endif

// SPDX-License-Identifier: MIT
// app/startup.h -- the program's start-up up to the main loop, on the process-wide `viewer`.
#ifndef APP_STARTUP_H
#define APP_STARTUP_H

// In this order: the robot, drawing dimensions and tool frame; glutInit with the command line
// (GLUT's alone); the main window "KVO_Visu ZB47" with display (the given callback), keyboard,
// special and reshape callbacks; the one-entry menu on the right button; the display lists in the
// window's context; the light. Returns the main window's GLUT id, the current window on return.
// Without an X server glutInit prints its error and ends the process with status 1; so does
// start-up, with listsText's line on standard output, when the lists cannot be built.
// stepDone, unless null, is called after the steps "glutInit", "window", "menu" and "lists" (the
// start-up benchmark times them).
int openMainWindow(int *argc, char **argv, void (*display)(), void (*stepDone)(const char *step));

#endif

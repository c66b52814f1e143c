// SPDX-License-Identifier: MIT
// app/callbacks.h -- the main window's GLUT callbacks, on the process-wide `viewer`.
#ifndef APP_CALLBACKS_H
#define APP_CALLBACKS_H

// Main window callbacks. reshapeMain only stores the size (no GL call, no redisplay);
// displayMain draws nothing and does not swap while winH is 0, and writes toolAngles. On a frame
// drawFrame cannot finish it writes NQMAX_MESSAGE and a line end on standard output and ends the
// program with status 1.
void reshapeMain(int w, int h);
void displayMain();
// displayMain's frame; passDone, unless null, is called after the scene pass ("scene") and after
// the status lines ("overlay"), before the swap (the start-up benchmark times them). Returns 1
// (also while winH is 0), or 0 before the status lines' passDone and the swap when the overlay
// has no lines for the arm (drawOverlay).
int drawFrame(void (*passDone)(const char *pass));

// How the program ends where the viewer cannot go on, as the callbacks end it (and the page's
// replay of a link, which stands for them): a frame whose overlay has no lines for the arm
// writes NQMAX_MESSAGE and a line end on standard output; a key whose oki is a limit of the
// solver (kinLimit) writes kinResultText's message; both then end the program with status 1.
// endAtLimit returns when oki is no limit.
[[noreturn]] void endWithoutFrame();
void endAtLimit(int oki);

// Character and special keys: the rules of viewer/keys.h on `viewer`, then exit(0) for Escape,
// kinResultText's message and exit(1) for a Cartesian key whose oki is a limit (kinLimit), or
// one redisplay request for every other key, listed or not. The pointer position is ignored.
void keyboardMain(unsigned char key, int x, int y);
void specialMain(int key, int x, int y);

#endif

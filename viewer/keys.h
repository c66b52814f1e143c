// SPDX-License-Identifier: MIT
// viewer/keys.h -- the rules of the main window's character and special keys.
// They change a Viewer and call no GLUT routine; keyboardMain and specialMain (app/callbacks.h)
// apply them to `viewer`. Which keys they act on, and by which rule, is viewer/keytable.h.
#ifndef VIEWER_KEYS_H
#define VIEWER_KEYS_H

#include "viewer/viewer.h"

enum { KEY_ESCAPE = 27, KEY_DELETE = 127 };

// GLUT's special-key codes (GLUT_KEY_LEFT ... GLUT_KEY_INSERT), fixed by the GLUT interface; spelt
// out here so the rules need no GLUT header. app/callbacks.cpp checks them against GLUT's.
enum {
    SPECIAL_LEFT = 100,
    SPECIAL_UP = 101,
    SPECIAL_RIGHT = 102,
    SPECIAL_DOWN = 103,
    SPECIAL_PAGE_UP = 104,
    SPECIAL_PAGE_DOWN = 105,
    SPECIAL_HOME = 106,
    SPECIAL_END = 107,
    SPECIAL_INSERT = 108
};

// One character key (8-bit code). Returns 1 for Escape, which changes nothing, else 0. The twelve
// Cartesian keys x X y Y z Z l L t T r R run cartJog and store its result in oki.
int viewerKey(Viewer *v, unsigned char key);
// One GLUT special-key code: arrows turn the camera, page keys, Home and End the light, Insert
// brings the light nearer. Angles wrap once into [-180, 180]; any other code changes nothing.
void viewerSpecial(Viewer *v, int key);

#endif

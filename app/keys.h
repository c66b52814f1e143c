// app/keys.h -- the main window's character and special keys.
// The rules change a Viewer and call no GLUT routine; the callbacks apply them to `viewer` and
// then end the process (Escape) or request one redisplay (every other key, listed or not).
#ifndef APP_KEYS_H
#define APP_KEYS_H

#include "app/viewer.h"

enum { KEY_ESCAPE = 27, KEY_DELETE = 127 };

// One character key (8-bit code). Returns 1 for Escape, which changes nothing, else 0. The twelve
// Cartesian keys x X y Y z Z l L t T r R run cartJog and store its result in oki.
int viewerKey(Viewer *v, unsigned char key);
// One GLUT special-key code: arrows turn the camera, page keys, Home and End the light, Insert
// brings the light nearer. Angles wrap once into [-180, 180]; any other code changes nothing.
void viewerSpecial(Viewer *v, int key);

// GLUT callbacks of the main window; the pointer position is ignored.
void keyboardMain(unsigned char key, int x, int y);
void specialMain(int key, int x, int y);

#endif

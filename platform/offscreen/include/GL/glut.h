// SPDX-License-Identifier: MIT
// platform/offscreen/include/GL/glut.h -- the part of GLUT that render/ calls, for the display-free
// build (platform/offscreen/): the 8x13 bitmap font, drawn by platform/bitmapfont.cpp. GL and GLU
// are the system's (Mesa's, reached through EGL). The values are GLUT's own. platform/platform.h
// includes it by its path: it is on no include path, so freeglut's <GL/glut.h> stays freeglut's.
#ifndef KVO_OFFSCREEN_GLUT_H
#define KVO_OFFSCREEN_GLUT_H

#include <GL/gl.h>
#include <GL/glu.h>

// The one font: X's fixed 8x13, the glyphs freeglut draws (font/glyphs8x13.inc).
#define GLUT_BITMAP_8_BY_13 ((void *)3)

#ifdef __cplusplus
extern "C" {
#endif

void glutBitmapCharacter(void *font, int character);

#ifdef __cplusplus
}
#endif

#endif

// SPDX-License-Identifier: MIT
// platform/platform.h -- what a platform gives render/ and app/, and the one header through which
// they reach GL, GLU and GLUT. Three platforms implement it, side by side:
//   platform/desktop/    freeglut's windows on X11, with the system's GL and GLU (kvo_visu);
//   platform/browser/    canvases on a web page, its own GL 1.1 and GLU subset on WebGL;
//   platform/offscreen/  no window: EGL contexts, the system's GL and GLU (kvo_shot, kvo.picture).
// The build names the platform: each platform's library defines KVO_PLATFORM_DESKTOP,
// KVO_PLATFORM_BROWSER or KVO_PLATFORM_OFFSCREEN for the code compiled on it, and this header takes
// that platform's GLUT header by its path, so that no include path decides which GLUT a file sees.
// The declarations below are the contract: each platform's header must declare the same calls
// with the same types (a platform that differs fails to compile here), and its <GL/glut.h> gives
// GLUT's own values for the names used with them (GLUT_RGB, GLUT_DOUBLE, GLUT_DEPTH,
// GLUT_RIGHT_BUTTON, the GLUT_KEY_ codes of the special keys, GLUT_BITMAP_8_BY_13).
#ifndef PLATFORM_PLATFORM_H
#define PLATFORM_PLATFORM_H

#if defined(KVO_PLATFORM_DESKTOP)
#include <GL/freeglut_std.h>   // freeglut's GLUT, which includes the system's GL and GLU
#elif defined(KVO_PLATFORM_BROWSER)
#include "platform/browser/include/GL/glut.h"
#elif defined(KVO_PLATFORM_OFFSCREEN)
#include "platform/offscreen/include/GL/glut.h"
#else
#error "no platform named: the target links none of platform/'s libraries"
#endif

#ifdef __cplusplus
extern "C" {
#endif

// What render/ calls, on every platform: one character of the 8x13 bitmap font at the raster
// position, which moves on by its width. GLUT_BITMAP_8_BY_13 is the one font: X's fixed 8x13, the
// glyphs freeglut draws. The desktop's is freeglut's; the other two draw the same glyphs from
// font/ (platform/bitmapfont.cpp).
void glutBitmapCharacter(void *font, int character);

// What app/ calls besides, on the two platforms with windows (the display-free one never compiles
// app/): the windows, their callbacks, the right-button menu, redisplays and the main loop.
void glutInit(int *argcp, char **argv);
void glutInitDisplayMode(unsigned int mode);
void glutInitWindowSize(int width, int height);
int glutCreateWindow(const char *title);
void glutDestroyWindow(int win);
void glutDisplayFunc(void (*func)(void));
void glutReshapeFunc(void (*func)(int width, int height));
void glutKeyboardFunc(void (*func)(unsigned char key, int x, int y));
void glutSpecialFunc(void (*func)(int key, int x, int y));
int glutCreateMenu(void (*func)(int value));
void glutAddMenuEntry(const char *label, int value);
void glutChangeToMenuEntry(int item, const char *label, int value);
void glutAttachMenu(int button);
void glutPostRedisplay(void);
void glutSwapBuffers(void);
void glutMainLoop(void);

#ifdef __cplusplus
}
#endif

// Names the current window "kvo_visu" / "Kvo_visu" to the window system, which ties it to the
// desktop entry (StartupWMClass). Called right after glutCreateWindow, while that window is
// current. Each platform with windows defines it: the desktop's on X11
// (platform/desktop/classhint_x11.cpp), the browser's as a no-op, since a page's canvases carry no
// class.
void setMainWindowClass();

#endif

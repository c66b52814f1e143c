// SPDX-License-Identifier: MIT
// platform/browser/include/GL/glut.h -- the part of GLUT that the viewer uses, for the browser
// build (platform/browser/glut/, and platform/bitmapfont.cpp for the font): windows are canvases on
// the page, the menu a page element. The values are GLUT's own. platform/platform.h includes it by
// its path, and the page's own code (web/page/) as <GL/glut.h>.
#ifndef KVO_BROWSER_GLUT_H
#define KVO_BROWSER_GLUT_H

#include "gl.h"   // this folder's, whatever the include path holds
#include "glu.h"

#define GLUT_RGB 0
#define GLUT_RGBA 0
#define GLUT_SINGLE 0
#define GLUT_DOUBLE 2
#define GLUT_DEPTH 16

#define GLUT_LEFT_BUTTON 0
#define GLUT_MIDDLE_BUTTON 1
#define GLUT_RIGHT_BUTTON 2
#define GLUT_DOWN 0
#define GLUT_UP 1

#define GLUT_KEY_F1 1
#define GLUT_KEY_F2 2
#define GLUT_KEY_F3 3
#define GLUT_KEY_F4 4
#define GLUT_KEY_F5 5
#define GLUT_KEY_F6 6
#define GLUT_KEY_F7 7
#define GLUT_KEY_F8 8
#define GLUT_KEY_F9 9
#define GLUT_KEY_F10 10
#define GLUT_KEY_F11 11
#define GLUT_KEY_F12 12
#define GLUT_KEY_LEFT 100
#define GLUT_KEY_UP 101
#define GLUT_KEY_RIGHT 102
#define GLUT_KEY_DOWN 103
#define GLUT_KEY_PAGE_UP 104
#define GLUT_KEY_PAGE_DOWN 105
#define GLUT_KEY_HOME 106
#define GLUT_KEY_END 107
#define GLUT_KEY_INSERT 108

// The one font: X's fixed 8x13, the glyphs freeglut draws (font/glyphs8x13.inc).
#define GLUT_BITMAP_8_BY_13 ((void *)3)

#ifdef __cplusplus
extern "C" {
#endif

void glutInit(int *argcp, char **argv);
void glutInitDisplayMode(unsigned int mode);
void glutInitWindowSize(int width, int height);
int glutCreateWindow(const char *title);
void glutDestroyWindow(int win);
int glutGetWindow(void);
void glutSetWindow(int win);
void glutPostRedisplay(void);
void glutSwapBuffers(void);
void glutMainLoop(void);

void glutDisplayFunc(void (*func)(void));
void glutReshapeFunc(void (*func)(int width, int height));
void glutKeyboardFunc(void (*func)(unsigned char key, int x, int y));
void glutSpecialFunc(void (*func)(int key, int x, int y));
void glutMouseFunc(void (*func)(int button, int state, int x, int y));

int glutCreateMenu(void (*func)(int value));
void glutAddMenuEntry(const char *label, int value);
void glutChangeToMenuEntry(int item, const char *label, int value);
void glutAttachMenu(int button);

void glutBitmapCharacter(void *font, int character);

#ifdef __cplusplus
}
#endif

#endif

// SPDX-License-Identifier: MIT
// platform/browser/include/GL/glu.h -- the part of GLU that the viewer draws with, for the browser
// build (platform/browser/gl/glu.cpp). Quadrics are always filled with smooth normals, as GLU's
// defaults have them; their orientation is the one setting. The values are GLU's own.
#ifndef KVO_BROWSER_GLU_H
#define KVO_BROWSER_GLU_H

#include "gl.h"   // this folder's, whatever the include path holds

#define GLU_SMOOTH 100000
#define GLU_FLAT 100001
#define GLU_NONE 100002
#define GLU_POINT 100010
#define GLU_LINE 100011
#define GLU_FILL 100012
#define GLU_SILHOUETTE 100013
#define GLU_OUTSIDE 100020
#define GLU_INSIDE 100021

#ifdef __cplusplus
extern "C" {
#endif

typedef struct GLUquadric GLUquadric;
typedef GLUquadric GLUquadricObj;

GLUquadric *gluNewQuadric(void);
void gluDeleteQuadric(GLUquadric *quad);
void gluQuadricOrientation(GLUquadric *quad, GLenum orientation);
void gluCylinder(GLUquadric *quad, GLdouble base, GLdouble top, GLdouble height, GLint slices,
                 GLint stacks);
void gluDisk(GLUquadric *quad, GLdouble inner, GLdouble outer, GLint slices, GLint loops);
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);

#ifdef __cplusplus
}
#endif

#endif

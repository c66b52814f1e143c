// SPDX-License-Identifier: MIT
// platform/browser/include/GL/gl.h -- the part of OpenGL 1.1 that the viewer draws with, for the
// browser build (platform/browser/gl/ implements it on WebGL). Only what is declared here exists: a
// call outside this subset fails at compile time, a declared call the layer lacks fails at link
// time. The values are OpenGL's own.
#ifndef KVO_BROWSER_GL_H
#define KVO_BROWSER_GL_H

// Declares the types, constants and C-linkage functions through which drawing code reaches the GL
// layer. The calls share state held in a current context: matrix calls act on the stack chosen by
// glMatrixMode, and vertices are given between glBegin and glEnd. Calls made between glNewList and
// glEndList are compiled into a list that glCallList replays.
typedef unsigned int GLenum;
typedef unsigned char GLboolean;
typedef unsigned int GLbitfield;
typedef int GLint;
typedef int GLsizei;
typedef unsigned int GLuint;
typedef unsigned char GLubyte;
typedef float GLfloat;
typedef double GLdouble;
typedef void GLvoid;

#define GL_FALSE 0
#define GL_TRUE 1

// Primitives.
#define GL_POINTS 0x0000
#define GL_LINES 0x0001
#define GL_LINE_LOOP 0x0002
#define GL_LINE_STRIP 0x0003
#define GL_TRIANGLES 0x0004
#define GL_TRIANGLE_STRIP 0x0005
#define GL_TRIANGLE_FAN 0x0006
#define GL_QUADS 0x0007
#define GL_QUAD_STRIP 0x0008
#define GL_POLYGON 0x0009

// Capabilities.
#define GL_CULL_FACE 0x0B44
#define GL_LIGHTING 0x0B50
#define GL_COLOR_MATERIAL 0x0B57
#define GL_DEPTH_TEST 0x0B71
#define GL_NORMALIZE 0x0BA1
#define GL_BLEND 0x0BE2
#define GL_LIGHT0 0x4000
// The light names are consecutive, so light i is GL_LIGHT0 + i for i from 0 to 7.
#define GL_LIGHT1 0x4001
#define GL_LIGHT2 0x4002
#define GL_LIGHT3 0x4003
#define GL_LIGHT4 0x4004
#define GL_LIGHT5 0x4005
#define GL_LIGHT6 0x4006
#define GL_LIGHT7 0x4007

// Lights and the light model.
#define GL_AMBIENT 0x1200
#define GL_DIFFUSE 0x1201
#define GL_SPECULAR 0x1202
#define GL_POSITION 0x1203
#define GL_SPOT_DIRECTION 0x1204
#define GL_SPOT_EXPONENT 0x1205
#define GL_SPOT_CUTOFF 0x1206
#define GL_CONSTANT_ATTENUATION 0x1207
#define GL_LINEAR_ATTENUATION 0x1208
#define GL_QUADRATIC_ATTENUATION 0x1209
#define GL_LIGHT_MODEL_AMBIENT 0x0B53

// Blending.
#define GL_ZERO 0
// Small values are shared between groups: 0 is also GL_FALSE and GL_POINTS, 1 also GL_TRUE and
// GL_LINES. The parameter a value is passed to decides its meaning.
#define GL_ONE 1
#define GL_SRC_ALPHA 0x0302
#define GL_ONE_MINUS_SRC_ALPHA 0x0303

// Matrices, lists, buffers.
#define GL_MODELVIEW 0x1700
#define GL_PROJECTION 0x1701
#define GL_COMPILE 0x1300
#define GL_COMPILE_AND_EXECUTE 0x1301
// These are separate bits to be joined with |, so clearing both buffers takes the mask 0x4100.
#define GL_DEPTH_BUFFER_BIT 0x00000100
#define GL_COLOR_BUFFER_BIT 0x00004000

#ifdef __cplusplus
extern "C" {
#endif

void glEnable(GLenum cap);
void glDisable(GLenum cap);
void glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glClear(GLbitfield mask);
void glBlendFunc(GLenum sfactor, GLenum dfactor);
void glDepthMask(GLboolean flag);
void glFlush(void);

// Modes other than GL_MODELVIEW and GL_PROJECTION leave the current one in place.
void glMatrixMode(GLenum mode);
void glLoadIdentity(void);
// A push on a full stack and a pop at the bottom level do nothing and report nothing.
void glPushMatrix(void);
void glPopMatrix(void);
// Takes 16 values column by column, with the translation in m[12] to m[14]; they are narrowed to
// float.
void glMultMatrixd(const GLdouble *m);
void glMultMatrixf(const GLfloat *m);
void glTranslated(GLdouble x, GLdouble y, GLdouble z);
void glTranslatef(GLfloat x, GLfloat y, GLfloat z);
// The angle is in degrees, and the axis need not have unit length.
void glRotated(GLdouble angle, GLdouble x, GLdouble y, GLdouble z);
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z);
// If the two bounds of any pair are equal, the call has no effect.
void glOrtho(GLdouble left, GLdouble right, GLdouble bottom, GLdouble top, GLdouble zNear,
             GLdouble zFar);

void glBegin(GLenum mode);
void glEnd(void);
void glVertex2f(GLfloat x, GLfloat y);
void glVertex3f(GLfloat x, GLfloat y, GLfloat z);
void glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz);
void glColor3f(GLfloat red, GLfloat green, GLfloat blue);
void glColor3fv(const GLfloat *v);
void glColor3d(GLdouble red, GLdouble green, GLdouble blue);
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha);
void glColor4fv(const GLfloat *v);
void glTexCoord2f(GLfloat s, GLfloat t);
void glTexCoord2fv(const GLfloat *v);

void glLightf(GLenum light, GLenum pname, GLfloat param);
void glLightfv(GLenum light, GLenum pname, const GLfloat *params);
void glLightModelfv(GLenum pname, const GLfloat *params);

GLuint glGenLists(GLsizei range);
void glNewList(GLuint list, GLenum mode);
void glEndList(void);
void glCallList(GLuint list);
void glDeleteLists(GLuint list, GLsizei range);

// A position outside the clip volume becomes invalid, and bitmaps are then dropped without moving
// it.
void glRasterPos2i(GLint x, GLint y);
// A null bitmap draws nothing but still moves a valid raster position by xmove and ymove; a
// negative width or height makes the call do nothing.
void glBitmap(GLsizei width, GLsizei height, GLfloat xorig, GLfloat yorig, GLfloat xmove,
              GLfloat ymove, const GLubyte *bitmap);

#ifdef __cplusplus
}
#endif

#endif

// SPDX-License-Identifier: MIT
// The GLU subset of platform/browser/include/GL/glu.h. The quadrics follow SGI's GLU (the desktop's
// libGLU) call for call: the same loops, the same single-precision sine and cosine tables built the
// same way, the same vertex order and normals, so that every edge falls where the desktop's
// does. Only the fill style with smooth normals exists; texture coordinates are not generated.
#include <GL/glu.h>

#include <math.h>
#include <stdlib.h>

// Draws cylinders and disks and builds a perspective matrix out of ordinary GL calls, so the
// results go to the current context under its current matrices and state. A quadric carries
// nothing but its orientation, which picks the normals' direction and the order of vertices. Both
// shapes first fill sine and cosine tables for one turn, then emit one strip per stack or ring
// from them. The tables are local, so no state is kept between calls.
struct GLUquadric {
    GLenum orientation;
};

enum { CACHE_SIZE = 240 };   // GLU's limit: more slices are drawn as 239
static const double Pi = 3.14159265358979323846;

GLUquadric *gluNewQuadric(void)
{
    // The caller owns the result and frees it with gluDeleteQuadric; it is null when memory is
    // out.
    GLUquadric *q = (GLUquadric *)malloc(sizeof(GLUquadric));
    if (q) q->orientation = GLU_OUTSIDE;
    return q;
}

void gluDeleteQuadric(GLUquadric *quad)
{
    free(quad);
}

void gluQuadricOrientation(GLUquadric *quad, GLenum orientation)
{
    // Other values are ignored and the previous orientation stays.
    if (orientation == GLU_OUTSIDE || orientation == GLU_INSIDE) quad->orientation = orientation;
}

void gluCylinder(GLUquadric *quad, GLdouble baseRadius, GLdouble topRadius, GLdouble height,
                 GLint slices, GLint stacks)
{
    GLfloat sinCache[CACHE_SIZE], cosCache[CACHE_SIZE];
    GLfloat sinCache2[CACHE_SIZE], cosCache2[CACHE_SIZE];
    // The tables are indexed from 0 to slices inclusive, so 239 slices fill all 240 entries.
    if (slices >= CACHE_SIZE) slices = CACHE_SIZE - 1;
    if (slices < 2 || stacks < 1 || baseRadius < 0.0 || topRadius < 0.0 || height < 0.0) return;

    // The normals' slope along z and their length in x-y, from the side's profile.
    const GLfloat deltaRadius = (GLfloat)(baseRadius - topRadius);
    const GLfloat length = (GLfloat)sqrt(deltaRadius * deltaRadius + height * height);
    // Happens when the radii are equal and the height is 0; the divisions below would otherwise be
    // by zero.
    if (length == 0.0f) return;
    // For an outside cone with base radius 3, top radius 0 and height 4, length is 5, zNormal 0.6
    // and xyNormalRatio 0.8, which together make a unit normal.
    const GLfloat zNormal = deltaRadius / length;
    const GLfloat xyNormalRatio = (GLfloat)(height / length);
    const bool outside = quad->orientation == GLU_OUTSIDE;

    for (int i = 0; i < slices; ++i) {
        const GLfloat angle = (GLfloat)(2 * Pi * i / slices);
        sinCache2[i] = (GLfloat)((outside ? xyNormalRatio : -xyNormalRatio) * sin(angle));
        cosCache2[i] = (GLfloat)((outside ? xyNormalRatio : -xyNormalRatio) * cos(angle));
        sinCache[i] = (GLfloat)sin(angle);
        cosCache[i] = (GLfloat)cos(angle);
    }
    // The last entry is copied, not computed: the sine of a rounded full turn is not exactly 0,
    // and the seam would show a crack.
    sinCache[slices] = sinCache[0];
    cosCache[slices] = cosCache[0];
    sinCache2[slices] = sinCache2[0];
    cosCache2[slices] = cosCache2[0];

    for (int j = 0; j < stacks; ++j) {
        // One stack's upper ring uses the same expressions as the next stack's lower ring, so the
        // two meet exactly. With base radius 2, top radius 1 and 4 stacks, the first stack runs
        // from radius 2 to 1.75.
        const GLfloat zLow = (GLfloat)(j * height / stacks);
        const GLfloat zHigh = (GLfloat)((j + 1) * height / stacks);
        const GLfloat radiusLow = (GLfloat)(baseRadius - deltaRadius * ((float)j / stacks));
        const GLfloat radiusHigh = (GLfloat)(baseRadius - deltaRadius * ((float)(j + 1) / stacks));
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; ++i) {
            glNormal3f(sinCache2[i], cosCache2[i], zNormal);
            // Angles start on +y and turn towards +x. Low before high makes the quads
            // counter-clockwise seen from outside; swapping each pair reverses that, which decides
            // what back-face culling removes.
            if (outside) {
                glVertex3f(radiusLow * sinCache[i], radiusLow * cosCache[i], zLow);
                glVertex3f(radiusHigh * sinCache[i], radiusHigh * cosCache[i], zHigh);
            } else {
                glVertex3f(radiusHigh * sinCache[i], radiusHigh * cosCache[i], zHigh);
                glVertex3f(radiusLow * sinCache[i], radiusLow * cosCache[i], zLow);
            }
        }
        glEnd();
    }
}

// gluPartialDisk over the full turn, as GLU's gluDisk is.
void gluDisk(GLUquadric *quad, GLdouble innerRadius, GLdouble outerRadius, GLint slices,
             GLint loops)
{
    const double startAngle = 0.0, sweepAngle = 360.0;
    GLfloat sinCache[CACHE_SIZE], cosCache[CACHE_SIZE];
    if (slices >= CACHE_SIZE) slices = CACHE_SIZE - 1;
    if (slices < 2 || loops < 1 || outerRadius <= 0.0 || innerRadius < 0.0 ||
        innerRadius > outerRadius)
        return;

    const GLfloat deltaRadius = (GLfloat)(outerRadius - innerRadius);
    const GLfloat angleOffset = (GLfloat)(startAngle / 180.0 * Pi);
    for (int i = 0; i <= slices; ++i) {
        const GLfloat angle = (GLfloat)(angleOffset + ((Pi * sweepAngle) / 180.0) * i / slices);
        sinCache[i] = (GLfloat)sin(angle);
        cosCache[i] = (GLfloat)cos(angle);
    }
    sinCache[slices] = sinCache[0];   // the full turn closes exactly
    cosCache[slices] = cosCache[0];

    const bool outside = quad->orientation == GLU_OUTSIDE;
    // The disk is flat in z = 0, so one normal serves all its vertices.
    glNormal3f(0.0f, 0.0f, outside ? 1.0f : -1.0f);

    int finish = loops;
    if (innerRadius == 0.0) {
        // The innermost ring is a fan round the centre.
        finish = loops - 1;
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0.0f, 0.0f, 0.0f);
        const GLfloat radiusLow =
            (GLfloat)(outerRadius - deltaRadius * ((float)(loops - 1) / loops));
        for (int k = 0; k <= slices; ++k) {
            // The table runs clockwise seen from +z, so the outside case walks it backwards to get
            // a counter-clockwise fan.
            const int i = outside ? slices - k : k;
            glVertex3f(radiusLow * sinCache[i], radiusLow * cosCache[i], 0.0f);
        }
        glEnd();
    }
    for (int j = 0; j < finish; ++j) {
        // Rings are counted inwards from the rim, so radiusLow is the larger of the two radii.
        const GLfloat radiusLow = (GLfloat)(outerRadius - deltaRadius * ((float)j / loops));
        const GLfloat radiusHigh = (GLfloat)(outerRadius - deltaRadius * ((float)(j + 1) / loops));
        glBegin(GL_QUAD_STRIP);
        for (int i = 0; i <= slices; ++i) {
            if (outside) {
                glVertex3f(radiusLow * sinCache[i], radiusLow * cosCache[i], 0.0f);
                glVertex3f(radiusHigh * sinCache[i], radiusHigh * cosCache[i], 0.0f);
            } else {
                glVertex3f(radiusHigh * sinCache[i], radiusHigh * cosCache[i], 0.0f);
                glVertex3f(radiusLow * sinCache[i], radiusLow * cosCache[i], 0.0f);
            }
        }
        glEnd();
    }
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2 * Pi / 180;
    const double deltaZ = zFar - zNear, sine = sin(radians);
    // These values would divide by zero; the current matrix is then left as it was.
    if (deltaZ == 0 || sine == 0 || aspect == 0) return;
    const double cotangent = cos(radians) / sine;
    // Column-major: m[11] puts -z into w, and m[10] and m[14] map the near plane to -1 and the far
    // plane to 1 after the divide. For zNear 1 and zFar 3 they are -2 and -3: z = -1 gives -1 / 1,
    // and z = -3 gives 3 / 3.
    double m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -(zFar + zNear) / deltaZ;
    m[11] = -1;
    m[14] = -2 * zNear * zFar / deltaZ;
    m[15] = 0;
    // Multiplies onto the current matrix, so the caller selects the projection stack and loads the
    // identity first if it wants this matrix alone.
    glMultMatrixd(m);
}

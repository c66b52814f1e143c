// SPDX-License-Identifier: MIT
// tests/axislights.h -- lights that turn a lit colour into the normal it was lit with: lights 0-2
// along sign * x, y, z, each of one colour (red, green, blue), diffuse only. With a white diffuse
// material and no other light, the colour's channel i is max(0, sign * n[i]) for the unit
// normal n in eye coordinates. The desktop's feedback capture (tests/glcapture.cpp) and the
// browser build's GL layer test (tests/webgl/) place them alike; each sets its material itself.
// Header only, on whichever GL the includer compiles against. Leaves the modelview matrix as it
// was.
#ifndef TESTS_AXISLIGHTS_H
#define TESTS_AXISLIGHTS_H

#include <GL/gl.h>

inline void placeAxisLights(float sign)
{
    const float black[4] = {0, 0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();   // directions in eye coordinates: the object's, under a uniform scale
    for (int i = 0; i < 3; ++i) {
        float pos[4] = {0, 0, 0, 0}, colour[4] = {0, 0, 0, 1};
        pos[i] = sign;
        colour[i] = 1;
        glEnable(GL_LIGHT0 + i);
        glLightfv(GL_LIGHT0 + i, GL_POSITION, pos);
        glLightfv(GL_LIGHT0 + i, GL_DIFFUSE, colour);
        glLightfv(GL_LIGHT0 + i, GL_AMBIENT, black);
        glLightfv(GL_LIGHT0 + i, GL_SPECULAR, black);
    }
    glPopMatrix();
}

#endif

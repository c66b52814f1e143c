// SPDX-License-Identifier: MIT
// glutBitmapCharacter: freeglut's call on the GL subset, with freeglut's own 8x13 glyphs.
#include <GL/glut.h>

#include "font/glyphs8x13.inc"

#ifndef KVO_WEB_GLUT_H
#error "<GL/glut.h> must be platform/browser/include's: Emscripten's own GLUT is not for this layer"
#endif

void glutBitmapCharacter(void *font, int character)
{
    // Like freeglut: code 0 and anything outside the font draw nothing and do not advance.
    if (font != GLUT_BITMAP_8_BY_13 || character < 1 || character >= GLYPH_COUNT) return;
    const unsigned char *face = glyphs[character];
    glBitmap(face[0], GLYPH_HEIGHT, glyphXorig, glyphYorig, (float)face[0], 0.0f, face + 1);
}

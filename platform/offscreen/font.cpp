// SPDX-License-Identifier: MIT
// glutBitmapCharacter with freeglut's own 8x13 glyphs, drawn as freeglut draws them: its pixel
// store settings around glBitmap, saved and restored, so that text lands on the same pixels
// whatever unpack state the caller has left.
#include <GL/glut.h>

#include "font/glyphs8x13.inc"

#ifndef KVO_OFFSCREEN_GLUT_H
#error "<GL/glut.h> must be platform/offscreen/include's: the display-free build has no freeglut"
#endif

void glutBitmapCharacter(void *font, int character)
{
    // Like freeglut: code 0 and anything outside the font draw nothing and do not advance.
    if (font != GLUT_BITMAP_8_BY_13 || character < 1 || character >= GLYPH_COUNT) return;
    const unsigned char *face = glyphs[character];
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBitmap(face[0], GLYPH_HEIGHT, glyphXorig, glyphYorig, (float)face[0], 0.0f, face + 1);
    glPopClientAttrib();
}

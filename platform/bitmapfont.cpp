// SPDX-License-Identifier: MIT
// glutBitmapCharacter of the two platforms without freeglut (platform/browser, platform/offscreen):
// freeglut's own 8x13 glyphs (font/glyphs8x13.inc), drawn as freeglut draws them.
#include "platform/platform.h"

#include "font/glyphs8x13.inc"

void glutBitmapCharacter(void *font, int character)
{
    // Like freeglut: code 0 and anything outside the font draw nothing and do not advance.
    if (font != GLUT_BITMAP_8_BY_13 || character < 1 || character >= GLYPH_COUNT) return;
    const unsigned char *face = glyphs[character];
#ifdef GL_CLIENT_PIXEL_STORE_BIT
    // The system's GL has pixel store state: freeglut's settings around glBitmap, saved and
    // restored, so that text lands on the same pixels whatever unpack state the caller has left.
    // The browser's GL subset has none; its glBitmap reads the rows as these settings do.
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_UNPACK_SWAP_BYTES, GL_FALSE);
    glPixelStorei(GL_UNPACK_LSB_FIRST, GL_FALSE);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
    glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
#endif
    glBitmap(face[0], GLYPH_HEIGHT, glyphXorig, glyphYorig, (float)face[0], 0.0f, face + 1);
#ifdef GL_CLIENT_PIXEL_STORE_BIT
    glPopClientAttrib();
#endif
}

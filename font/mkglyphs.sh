#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Writes font/glyphs8x13.inc, the 8x13 bitmap font of the browser build and of the display-free
# build, from the freeglut installed here (freeglut3-dev): its libglut.so exports the font record
# that glutBitmapCharacter draws GLUT_BITMAP_8_BY_13 from, and a small program reads that record
# through dlopen. The output is committed, so neither build needs freeglut or this script.
# Usage: font/mkglyphs.sh [output]   (default: glyphs8x13.inc beside this script)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-$here/glyphs8x13.inc}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/dump.c" <<'C'
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

/* freeglut's SFG_Font (fg_internal.h). */
struct Font {
    const char *name;
    int quantity, height;
    const unsigned char **characters;
    float xorig, yorig;
};

int main(void)
{
    void *lib = dlopen("libglut.so", RTLD_NOW);
    if (!lib) { fprintf(stderr, "mkglyphs: %s\n", dlerror()); return 1; }
    const struct Font *font = (const struct Font *)dlsym(lib, "fgFontFixed8x13");
    if (!font) { fprintf(stderr, "mkglyphs: no fgFontFixed8x13 in libglut\n"); return 1; }
    if (strncmp(font->name, "-misc-fixed-medium-r-normal--13-", 32) != 0 ||
        font->quantity != 256 || font->height < 1 || font->height > 32) {
        fprintf(stderr, "mkglyphs: unexpected font record (%s)\n", font->name);
        return 1;
    }
    printf("// SPDX-License-Identifier: X11\n");
    printf("// font/glyphs8x13.inc -- written by font/mkglyphs.sh; do not edit.\n");
    printf("// freeglut's GLUT_BITMAP_8_BY_13, the glyphs glutBitmapCharacter draws, from\n");
    printf("// %s.\n", font->name);
    printf("// Per code: the advance (the bitmap's width), then GLYPH_HEIGHT rows of one byte,\n");
    printf("// bottom row first, leftmost pixel in the top bit.\n");
    printf("// Font data from freeglut: Copyright (C) 1999-2000 Pawel W. Olszta, X11 licence\n");
    printf("// (packaging/copyright quotes it).\n");
    printf("enum { GLYPH_HEIGHT = %d, GLYPH_COUNT = %d };\n", font->height, font->quantity);
    printf("static const float glyphXorig = %.9g, glyphYorig = %.9g;\n", font->xorig,
           font->yorig);
    printf("static const unsigned char glyphs[GLYPH_COUNT][1 + GLYPH_HEIGHT] = {\n");
    for (int c = 0; c < font->quantity; ++c) {
        const unsigned char *face = font->characters[c];
        if (face[0] > 8) { fprintf(stderr, "mkglyphs: glyph %d wider than 8\n", c); return 1; }
        printf("    {%u", face[0]);
        for (int j = 0; j < font->height; ++j) printf(", 0x%02x", face[1 + j]);
        printf("},\n");
    }
    printf("};\n");
    return 0;
}
C
cc -O0 -o "$work/dump" "$work/dump.c" -ldl
"$work/dump" >"$work/out"
mv "$work/out" "$out"
echo "wrote $out"

// SPDX-License-Identifier: MIT
#include "pose/jsonvalue.h"

#include "pose/overlaylines.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

#include <math.h>
#include <stdio.h>

// Writes single JSON values and arrays straight to a stream. The array writers put commas only
// between elements, so n = 0 gives "[]", and they pass each element to jsonNumber or jsonString,
// which keep the output valid.
void jsonNumber(FILE *out, double x)
{
    if (isfinite(x))
        fprintf(out, "%.17g", x);
    else
        fputs("null", out);
}

void jsonString(FILE *out, const char *s)
{
    fputc('"', out);
    for (const unsigned char *p = (const unsigned char *)s; *p; ++p) {
        if (*p == '"' || *p == '\\')
            fprintf(out, "\\%c", *p);
        else if (*p < 0x20 || *p >= 0x7F)
            fprintf(out, "\\u%04x", *p);   // the overlay's bytes above 0x7F are Latin letters
        else
            fputc(*p, out);
    }
    fputc('"', out);
}

void jsonNumbers(FILE *out, const double *x, int n)
{
    fputc('[', out);
    for (int i = 0; i < n; ++i) {
        if (i) fputc(',', out);
        jsonNumber(out, x[i]);
    }
    fputc(']', out);
}

void jsonLines(FILE *out, const OverlayText *text, int n)
{
    fputc('[', out);
    for (int i = 0; i < n; ++i) {
        if (i) fputc(',', out);
        jsonString(out, text->line[i]);
    }
    fputc(']', out);
}

void jsonTool(FILE *out, const Viewer *v)
{
    const ToolPose t = toolPose(v);
    const char *names[6] = {"x", "y", "z", "cap", "ass", "rol"};
    // Walks the six doubles of ToolPose from x on, so its fields must stay in the order of names.
    const double *x = &t.x;
    fputs(",\"tool\":{", out);
    for (int i = 0; i < 6; ++i) {
        fprintf(out, "%s\"%s\":", i ? "," : "", names[i]);
        jsonNumber(out, x[i]);
    }
    fputc('}', out);
}

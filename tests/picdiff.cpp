// SPDX-License-Identifier: MIT
// tests/picdiff.cpp -- compares two pictures of the viewer (binary PPM, 8 bits per channel) so
// that another Mesa or llvmpipe build still passes while a fault in the drawing does not.
//
// A pixel that differs counts only when the edge-shift reading fails: no pixel in the 3x3
// neighbourhood of the same place in B holds its value in A, or none in A its value in B, where
// "holds" allows LEVELS of difference per channel. Rasterisers that place an edge one pixel off
// or round a lit shade one level the other way move pixels that way; a wrong colour, a missing
// part or a part of the wrong size leaves pixels that no neighbour explains.
//
// The limit is measured by tests/picture_tolerance.sh on seven views of the arm (720x576, 414,720
// pixels): the same scene through other, equal GL calls (gluLookAt, glFrustum, frames composed on
// the CPU and loaded) and through other triangles (every quad cut on its other diagonal) moved up
// to 2,565 pixels, of which at most 4 count; each visible fault (the orange collar yellow, one
// finger missing, the forearm 5% too long) made at least 163 count. The limit of 20 lies five
// times above the first and eight times below the second. Without the LEVELS allowance the equal
// drawings made up to 454 count (their shades differ by one level over whole faces), more than
// the smallest fault: the allowance is what separates the two.
//
// Usage: picdiff [--exact | --limit N] A.ppm B.ppm
//   Prints how many pixels differ and how many of them count; exit status 0 when the count is
//   within the limit, 1 when it is above, 2 when a file cannot be read or the sizes differ.
//   --exact counts every differing pixel against a limit of 0: the pictures made on the machine
//   that made the references must be equal.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

enum { DEFAULT_LIMIT = 20, LEVELS = 2 };

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;   // row after row from the top, 3 bytes a pixel
    unsigned pixel(int x, int y) const
    {
        const unsigned char *p = &rgb[3 * ((size_t)y * w + x)];
        return (unsigned)p[0] << 16 | (unsigned)p[1] << 8 | p[2];
    }
};

// Reads the header's next number, skipping white space and # comments.
static bool headerNumber(FILE *f, int *n)
{
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c == '#')
            while ((c = fgetc(f)) != EOF && c != '\n') {}
        else if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
            break;
    }
    if (c < '0' || c > '9') return false;
    *n = 0;
    for (; c >= '0' && c <= '9'; c = fgetc(f)) {
        if (*n > 100000) return false;
        *n = 10 * *n + (c - '0');
    }
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';   // one white space before the data
}

static bool readPpm(const char *path, Picture *pic)
{
    FILE *f = fopen(path, "rb");
    if (!f) return false;
    int maxval = 0;
    bool ok = fgetc(f) == 'P' && fgetc(f) == '6' && headerNumber(f, &pic->w) &&
              headerNumber(f, &pic->h) && headerNumber(f, &maxval) && maxval == 255 && pic->w > 0 &&
              pic->h > 0;
    if (ok) {
        pic->rgb.resize(3 * (size_t)pic->w * pic->h);
        ok = fread(pic->rgb.data(), 1, pic->rgb.size(), f) == pic->rgb.size();
    }
    fclose(f);
    return ok;
}

// Whether (x, y) of p or one of its up to eight neighbours holds v, each channel within `levels`.
static bool nearby(const Picture &p, int x, int y, unsigned v, int levels)
{
    for (int j = y - 1; j <= y + 1; ++j)
        for (int i = x - 1; i <= x + 1; ++i) {
            if (i < 0 || j < 0 || i >= p.w || j >= p.h) continue;
            const unsigned u = p.pixel(i, j);
            bool close = true;
            for (int shift = 0; shift <= 16; shift += 8)
                close = close && abs((int)(u >> shift & 255) - (int)(v >> shift & 255)) <= levels;
            if (close) return true;
        }
    return false;
}

int main(int argc, char **argv)
{
    long limit = DEFAULT_LIMIT;
    bool exact = false;
    int arg = 1;
    for (; arg < argc && argv[arg][0] == '-'; ++arg) {
        if (strcmp(argv[arg], "--exact") == 0) {
            exact = true;
            limit = 0;
        } else if (strcmp(argv[arg], "--limit") == 0 && arg + 1 < argc) {
            char *end;
            limit = strtol(argv[++arg], &end, 10);
            if (*end || limit < 0) arg = argc;
        } else {
            arg = argc;   // unknown option: usage
        }
    }
    if (argc - arg != 2) {
        fprintf(stderr, "usage: picdiff [--exact | --limit N] A.ppm B.ppm\n");
        return 2;
    }
    Picture a, b;
    for (int k = 0; k < 2; ++k)
        if (!readPpm(argv[arg + k], k ? &b : &a)) {
            fprintf(stderr, "picdiff: %s is not a binary 8-bit PPM picture\n", argv[arg + k]);
            return 2;
        }
    if (a.w != b.w || a.h != b.h) {
        printf("sizes differ: %dx%d and %dx%d\n", a.w, a.h, b.w, b.h);
        return 2;
    }
    long differing = 0, unexplained = 0;
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x) {
            unsigned va = a.pixel(x, y), vb = b.pixel(x, y);
            if (va == vb) continue;
            ++differing;
            if (!nearby(b, x, y, va, LEVELS) || !nearby(a, x, y, vb, LEVELS)) ++unexplained;
        }
    long counted = exact ? differing : unexplained;
    printf("%ld of %ld pixels differ, %ld not explained by a one-pixel shift; %s %ld, limit %ld\n",
           differing, (long)a.w * a.h, unexplained, exact ? "exact, counted" : "counted", counted,
           limit);
    return counted <= limit ? 0 : 1;
}

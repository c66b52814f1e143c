// SPDX-License-Identifier: MIT
// shot/encode.h -- the pictures kvo_shot writes: a frame as PNG (libpng), a sequence of frames as
// an animated GIF (giflib). Both write through a caller's function, to a file or to memory.
#ifndef SHOT_ENCODE_H
#define SHOT_ENCODE_H

#include <stddef.h>

// Writes n bytes; 0, or -1 (the encoder then stops and fails).
typedef int (*ShotWrite)(void *user, const void *data, size_t n);

// rgb (w x h, 3 bytes a pixel, top row first) as an 8-bit RGB PNG, zlib level 0-9 (-1: zlib's
// default). 0, or -1 with a one-line reason.
int pngEncode(const unsigned char *rgb, int w, int h, int level, ShotWrite write, void *user,
              char *msg, size_t size);
// The same with 4 bytes a pixel: an 8-bit RGBA PNG.
int pngEncodeAlpha(const unsigned char *rgba, int w, int h, int level, ShotWrite write, void *user,
                   char *msg, size_t size);

// An animation of w x h frames shown delayCs hundredths of a second each, looping. One palette
// of 256 colours for all frames: the first frame's colours as giflib's quantizer picks them, with
// every colour that covers at least a few pixels of it kept exactly (the background, the text's
// black, the flat parts), so that the overlay's text is exact in every frame. Each frame after
// the first stores only the rectangle that changed.
struct ShotGif;
struct GifStats {
    long frames;
    long long bytes;                 // of the whole file
    double rmsError;                 // per channel over every pixel of every frame, levels 0-255
    int maxError;                    // the largest error of one channel of one pixel
    long long exactPixels, pixels;   // pixels shown in their own colour, of all
};
ShotGif *gifBegin(int w, int h, int delayCs, ShotWrite write, void *user, char *msg, size_t size);
int gifFrame(ShotGif *g, const unsigned char *rgb, char *msg, size_t size);
// Ends the file and frees g (also after a failure); stats, unless null, receives the figures.
int gifEnd(ShotGif *g, GifStats *stats, char *msg, size_t size);

#endif

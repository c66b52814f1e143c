// SPDX-License-Identifier: MIT
// The PNG of shot/encode.h on libpng: 8-bit RGB or RGBA, no gamma or other chunk, rows written one
// by one from the caller's buffer (nothing copied).
#include "shot/encode.h"

#include <png.h>

#include <setjmp.h>
#include <stdio.h>

namespace {

// Both entry points run through encode, which drives libpng and passes the compressed bytes to the
// caller's write callback as they come. One Sink on encode's stack is both libpng's I/O pointer
// and its error pointer. A failure in libpng or the callback jumps back into encode, which frees
// the structs and returns -1.
struct Sink {
    ShotWrite write;
    void *user;
    char *msg;
    size_t size;
};

void writeData(png_structp png, png_bytep data, png_size_t n)
{
    Sink *s = (Sink *)png_get_io_ptr(png);
    if (s->write(s->user, data, n)) png_error(png, "write error");
}

// Given a null flush function, libpng would use its own, which takes the I/O pointer for a FILE.
void flushData(png_structp) {}

void onError(png_structp png, png_const_charp why)
{
    Sink *s = (Sink *)png_get_error_ptr(png);
    snprintf(s->msg, s->size, "the PNG could not be written: %s", why);
    // libpng requires that its error handler never return.
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

}   // namespace

// PNG_COLOR_TYPE_RGB or PNG_COLOR_TYPE_RGB_ALPHA, of 3 or 4 bytes a pixel.
static int encode(const unsigned char *rgb, int w, int h, int type, int level, ShotWrite write,
                  void *user, char *msg, size_t size)
{
    const size_t bytes = type == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 3;
    Sink sink = {write, user, msg, size};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onError, onWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        snprintf(msg, size, "the PNG could not be written: out of memory");
        png_destroy_write_struct(&png, nullptr);
        return -1;
    }
    // Set before the calls below, which can fail; png and info do not change afterwards, so both
    // are still valid after the jump.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return -1;
    }
    png_set_write_fn(png, &sink, writeData, flushData);
    if (level >= 0) png_set_compression_level(png, level);
    png_set_IHDR(png, info, (png_uint_32)w, (png_uint_32)h, 8, type, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding; size_t comes first because 20000 x 40000 x 4 bytes
    // overflows an int.
    for (int y = 0; y < h; ++y) png_write_row(png, (png_const_bytep)(rgb + (size_t)y * w * bytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return 0;
}

int pngEncode(const unsigned char *rgb, int w, int h, int level, ShotWrite write, void *user,
              char *msg, size_t size)
{
    return encode(rgb, w, h, PNG_COLOR_TYPE_RGB, level, write, user, msg, size);
}

int pngEncodeAlpha(const unsigned char *rgba, int w, int h, int level, ShotWrite write, void *user,
                   char *msg, size_t size)
{
    return encode(rgba, w, h, PNG_COLOR_TYPE_RGB_ALPHA, level, write, user, msg, size);
}

// SPDX-License-Identifier: MIT
#include "shot/capi.h"

#include "shot/encode.h"
#include "shot/windows.h"
#include "shot/outfile.h"
#include "shot/shot.h"

#include <errno.h>
#include <mutex>
#include <new>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

std::mutex turn;      // one call at a time: the contexts and the frames are shared
ShotFrames *frames;   // made by the first call, kept for the process

// A child forked while its parent had frames, or while another thread drew, makes its own: the
// parent's windows are contexts it may not touch (platform/offscreen/egl.cpp), and the turn may
// have been taken by a thread the fork did not copy.
void forgetFrames()
{
    frames = nullptr;
    new (&turn) std::mutex;
}

// The frames, made by the first call (the turn held).
ShotFrames *theFrames()
{
    static const int forks = pthread_atfork(nullptr, nullptr, forgetFrames);
    (void)forks;
    if (!frames) frames = shotFramesNew();
    return frames;
}

// A request of this library's layout; else the reason.
int ours(const KvoShotRequest *r, char *msg, size_t size)
{
    if (r->size == sizeof *r) return 0;
    snprintf(msg, size,
             "a request of %zu bytes, not this library's %zu: a module and a library "
             "of two builds",
             r->size, sizeof *r);
    return -1;
}

struct Memory {
    unsigned char *data;
    size_t n, cap;
};

int toMemory(void *user, const void *data, size_t n)
{
    Memory *m = (Memory *)user;
    if (m->n + n > m->cap) {
        size_t cap = m->cap ? m->cap : 65536;
        while (cap < m->n + n) cap *= 2;
        unsigned char *grown = (unsigned char *)realloc(m->data, cap);
        if (!grown) return -1;
        m->data = grown, m->cap = cap;
    }
    memcpy(m->data + m->n, data, n);
    m->n += n;
    return 0;
}

}   // namespace

extern "C" {

void kvoShotSize(const KvoShotRequest *r, int *w, int *h)
{
    if (r->size == sizeof *r)
        shotSize(r, w, h);
    else
        *w = *h = 0;
}

int kvoShotChannels(const KvoShotRequest *r)
{
    return r->size == sizeof *r ? shotChannels(r) : 0;
}

// The C interface's failures are -1 with a one-line reason in UTF-8 (a stopped call's is
// "stopped"). A frame the viewer would not draw (SHOT_VIEWER_ENDS) brings the viewer's message,
// Windows-1252 with its line end: its accented letters (those of Latin-1) are recoded, the line end
// dropped.
static int oneLine(int status, char *msg, size_t size)
{
    if (status == SHOT_STOPPED) {
        snprintf(msg, size, "stopped");
        return -1;
    }
    if (status != SHOT_VIEWER_ENDS) return status;
    char said[512];
    snprintf(said, sizeof said, "%s", msg);
    size_t n = 0;
    for (const unsigned char *c = (const unsigned char *)said; *c && *c != '\n' && n + 3 <= size;
         ++c) {
        if (*c < 0x80) {
            msg[n++] = (char)*c;
        } else {
            msg[n++] = (char)(0xC0 | *c >> 6);
            msg[n++] = (char)(0x80 | (*c & 0x3F));
        }
    }
    if (size) msg[n < size ? n : size - 1] = '\0';
    return -1;
}

int kvoShotPicture(const KvoShotRequest *r, unsigned char *rgb, char *msg, size_t size)
{
    if (ours(r, msg, size)) return -1;
    std::lock_guard<std::mutex> lock(turn);
    ShotFrames *f = theFrames();
    const int status = shotPicture(f, r, rgb, nullptr, msg, size);
    shotFramesRelease(f);   // the next call may come from another thread
    return oneLine(status, msg, size);
}

// The PNG of pixels of 3 or 4 bytes into memory.
static int pngInMemory(const unsigned char *pixels, int w, int h, int alpha, unsigned char **png,
                       size_t *n, char *msg, size_t size)
{
    Memory m = {nullptr, 0, 0};
    // zlib's level 6: a notebook's picture shown once, not kept.
    if ((alpha ? pngEncodeAlpha : pngEncode)(pixels, w, h, -1, toMemory, &m, msg, size)) {
        free(m.data);
        return -1;
    }
    *png = m.data;
    *n = m.n;
    return 0;
}

int kvoShotPng(const unsigned char *rgb, int w, int h, unsigned char **png, size_t *n, char *msg,
               size_t size)
{
    return pngInMemory(rgb, w, h, 0, png, n, msg, size);
}

int kvoShotPngAlpha(const unsigned char *rgba, int w, int h, unsigned char **png, size_t *n,
                    char *msg, size_t size)
{
    return pngInMemory(rgba, w, h, 1, png, n, msg, size);
}

int kvoShotMovie(const KvoShotRequest *r, const char *path, const double *poses, long rows,
                 int cols, char *msg, size_t size)
{
    if (ours(r, msg, size)) return -1;
    std::lock_guard<std::mutex> lock(turn);
    ShotFrames *f = theFrames();
    OutFile out;
    errno = 0;
    if (outOpen(&out, path, msg, size, r->stop)) return errno = out.failure, -1;
    int status = shotMovie(f, r, poses, rows, cols, outWrite, &out, nullptr, msg, size);
    shotFramesRelease(f);
    if (status) {
        outDiscard(&out, msg, size);
        status = oneLine(status, msg, size);
    } else {
        status = outCommit(&out, msg, size);
    }
    errno = status ? out.failure : 0;
    return status;
}

void kvoShotFree(void *p)
{
    free(p);
}
}

// SPDX-License-Identifier: MIT
// shot/capi.h -- kvo_shot's work as a plain C interface, for a caller that loads it on first use
// (the Python module's kvo.picture and kvo.movie load _kvo_shot.so, so that importing the module
// never needs EGL). Every call may come from any thread: the calls take turns, each with the
// offscreen contexts current on its own thread for its duration.
#ifndef SHOT_CAPI_H
#define SHOT_CAPI_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The state as kvo_pose's --keys, --from and --dql give it (keys: names separated by blanks,
// each one checked by the caller, or null), the window (0 main, 1 help) and its size (0 0: the
// window's start size; else 1 to 8192 each).
struct KvoShotRequest {
    const char *keys;
    int fromCount;   // 0, 6 or 7
    double from[7];
    int dqlGiven;
    double dql;   // >= 0.5
    int window;
    int w, h;
};

// The picture's size.
void kvoShotSize(const struct KvoShotRequest *r, int *w, int *h);
// The window's frame after the keys into rgb (w * h * 3 bytes, top row first). 0, or -1 with a
// one-line reason in msg.
int kvoShotPicture(const struct KvoShotRequest *r, unsigned char *rgb, char *msg, size_t size);
// rgb as PNG bytes in *png (*n of them; free them with kvoShotFree). 0, or -1.
int kvoShotPng(const unsigned char *rgb, int w, int h, unsigned char **png, size_t *n, char *msg,
               size_t size);
// The animation of the main window as a GIF file at path (written beside it, then renamed):
// the start frame and one per key, or, with poses (rows of cols values, 6 or 7, degrees), one
// frame per row from the state after the keys. 0, or -1 with the reason (nothing left at path).
int kvoShotMovie(const struct KvoShotRequest *r, const char *path, const double *poses, long rows,
                 int cols, int delayMs, char *msg, size_t size);
void kvoShotFree(void *p);

#ifdef __cplusplus
}
#endif

#endif

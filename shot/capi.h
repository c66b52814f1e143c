// SPDX-License-Identifier: MIT
// shot/capi.h -- kvo_shot's work as functions of C linkage over plain data, for a caller that
// loads it on first use (the Python module's kvo.picture and kvo.movie load _kvo_shot.so, so that
// importing the module never needs EGL). Every call may come from any thread: the calls take
// turns, each with the offscreen contexts current on its own thread for its duration.
#ifndef SHOT_CAPI_H
#define SHOT_CAPI_H

#include "pose/options.h"

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

// The limits of a request, which kvo_shot, this interface and the Python module refuse beyond.
enum {
    KVO_SHOT_SIZE_MAX = 8192,         // width and height, pixels
    KVO_SHOT_DELAY_MS = 100,          // a movie frame's time when none is given
    KVO_SHOT_DELAY_MAX_MS = 655350,   // GIF keeps hundredths of a second in 16 bits
};
enum KvoShotWindow { KVO_SHOT_MAIN, KVO_SHOT_HELP };

// A picture or movie request, the one record that kvo_shot's command line, this interface and
// the Python module fill and the work reads. Plain data; size is sizeof(struct KvoShotRequest)
// as the caller was built, and the calls refuse a request of another size (a module and a
// library of two builds).
struct KvoShotRequest {
    size_t size;
    struct PoseStart start;   // keys (null: none, each name checked by the caller), from, dQl
    int window;               // KvoShotWindow; a movie is always the main window's
    int w, h;                 // the window's size after a resize (1 to KVO_SHOT_SIZE_MAX each),
                              // or 0 0 for its start size
    int delayMs;              // a movie's time per frame, 0 to KVO_SHOT_DELAY_MAX_MS
    int solutions;            // 1: the picture is the grid of every configuration that puts
    Frame solutionsTool;      // the tool on this frame (base coordinates), 4 columns x 2 rows of
                              // main-window frames of the size above, a branch per cell
};

// The picture's size (0 0 for a request of another size).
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
                 int cols, char *msg, size_t size);
void kvoShotFree(void *p);

#ifdef __cplusplus
}
#endif

#endif

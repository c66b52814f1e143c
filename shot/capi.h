// SPDX-License-Identifier: MIT
// shot/capi.h -- kvo_shot's work as functions of C linkage over plain data, for a caller that
// loads it on first use (the Python module's kvo.picture and kvo.movie load _kvo_shot.so, so that
// importing the module never needs EGL). Every call may come from any thread: the calls take
// turns, each with the offscreen contexts current on its own thread for its duration.
#ifndef SHOT_CAPI_H
#define SHOT_CAPI_H

#include "pose/options.h"

#include <stddef.h>

// A flag another thread sets to stop a call: one layout in C++ and in C11.
#ifdef __cplusplus
#include <atomic>
typedef std::atomic<bool> KvoShotStop;
extern "C" {
#else
#include <stdatomic.h>
typedef atomic_bool KvoShotStop;
#endif

// The limits of a request, which kvo_shot, this interface and the Python module refuse beyond.
enum {
    KVO_SHOT_SIZE_MAX = 8192,         // width and height, pixels
    KVO_SHOT_DELAY_MS = 100,          // a movie frame's time when none is given
    KVO_SHOT_DELAY_MAX_MS = 655350,   // GIF keeps hundredths of a second in 16 bits
};
enum KvoShotWindow { KVO_SHOT_MAIN, KVO_SHOT_HELP };
// A movie's encoding: as a file's extension names it (.gif, .mp4, .webm, .webp).
enum KvoShotFormat { KVO_SHOT_GIF, KVO_SHOT_MP4, KVO_SHOT_WEBM, KVO_SHOT_WEBP };
// The viewer's preset views (its keys f F c C d D), and the perspective one the p key returns to.
enum KvoShotView {
    KVO_SHOT_VIEW_KEPT,   // the state's own projection and angles
    KVO_SHOT_VIEW_FRONT,
    KVO_SHOT_VIEW_BACK,
    KVO_SHOT_VIEW_RIGHT,
    KVO_SHOT_VIEW_LEFT,
    KVO_SHOT_VIEW_ABOVE,
    KVO_SHOT_VIEW_BELOW,
    KVO_SHOT_VIEW_PERSPECTIVE,
};
// The status lines drawn: all four, none, the joints' line, the tool's line.
enum KvoShotOverlay {
    KVO_SHOT_OVERLAY_ALL,
    KVO_SHOT_OVERLAY_NONE,
    KVO_SHOT_OVERLAY_JOINTS,
    KVO_SHOT_OVERLAY_TOOL
};
// The main window's background: the viewer's pale cyan, a colour of the request, or none (the
// picture then has an alpha channel, 0 where the background shows, 255 on the arm and the text).
enum KvoShotBackground {
    KVO_SHOT_BACKGROUND_VIEWER,
    KVO_SHOT_BACKGROUND_RGB,
    KVO_SHOT_BACKGROUND_NONE
};
enum { KVO_SHOT_SCALE_MAX = 4 };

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
    int format;               // a movie's KvoShotFormat
    // Drawn beyond the viewer's frame, off by default: the arm in each of ghostCount other poses
    // (rows of ghostCols values, 6 or 7, degrees; a seventh the gripper opening, else the
    // state's), paler, behind the arm; and, with trace 1, the tool point's path through the
    // frames (the keys', or a movie's up to each frame) as a line.
    const double *ghosts;
    long ghostCount;
    int ghostCols;
    int trace;
    // The camera and the light as values, after the keys' start state is set and before the
    // keys: AziCam, SitCam, DistCam and AziSol, SitSol, DistSol (degrees, lengths), each triple
    // taken when its flag is set. view (KvoShotView) is applied first, as its key would be.
    int cameraGiven, lightGiven;
    double camera[3], light[3];
    int view;
    int fit;          // non-zero: DistCam set so that the arm is clear of the border and the text
    int scale;        // device pixels per window pixel, 1 to KVO_SHOT_SCALE_MAX (0: 1); w and h
                      // are then the picture's size and multiples of it
    int overlay;      // KvoShotOverlay
    int background;   // KvoShotBackground
    unsigned char backgroundRgb[3];   // with KVO_SHOT_BACKGROUND_RGB
    int solutions;         // 1: the picture is the grid of every configuration that puts the
    Frame solutionsTool;   // tool on this frame (base coordinates), 4 columns x 2 rows of
                           // main-window frames of the size above, a branch per cell
    // Null, or a flag another thread sets: the call then ends before its next key or frame with
    // -1, nothing left at the path.
    const KvoShotStop *stop;
    // Drawings over the main window's arm, each frame's for its own pose; all 0 (the default):
    // the viewer's picture as it is (viewer/annotations.h).
    int ellipsoid;   // KVO_SHOT_ELLIPSOID_NONE, _VELOCITY or _FORCE
    int singular;    // non-zero: the lines of the singular configurations, the lost motion
    int axes;        // non-zero: the frames of the base, the joints and the tool
};
enum KvoShotEllipsoid {
    KVO_SHOT_ELLIPSOID_NONE,
    KVO_SHOT_ELLIPSOID_VELOCITY,
    KVO_SHOT_ELLIPSOID_FORCE
};

// Whether the request asks for something only the main window has (a camera, a light, a view,
// --fit, status lines, a background): the help window refuses those.
static inline int kvoShotMainOnly(const struct KvoShotRequest *r)
{
    return r->cameraGiven || r->lightGiven || r->view || r->fit || r->overlay || r->background;
}
// The help window's refusal of them, the same words everywhere.
#define KVO_SHOT_MAIN_ONLY                                                                         \
    "the help window has no camera, light, view, status lines or background: those are the "       \
    "main window's"
// Ghosts are drawn halfway to the background: with none there is nothing to mix them with.
#define KVO_SHOT_GHOSTS_NEED_BACKGROUND                                                            \
    "ghosts are drawn halfway to the background: give the background a colour, not none"

// The picture's size (0 0 for a request of another size).
void kvoShotSize(const struct KvoShotRequest *r, int *w, int *h);
// Bytes a pixel of the picture: 3 (RGB), 4 (RGBA) with KVO_SHOT_BACKGROUND_NONE; 0 for a request
// of another size.
int kvoShotChannels(const struct KvoShotRequest *r);
// The window's frame after the keys into rgb (w * h * kvoShotChannels bytes, top row first). 0, or
// -1 with a one-line reason in msg.
int kvoShotPicture(const struct KvoShotRequest *r, unsigned char *rgb, char *msg, size_t size);
// rgb as PNG bytes in *png (*n of them; free them with kvoShotFree). 0, or -1.
int kvoShotPng(const unsigned char *rgb, int w, int h, unsigned char **png, size_t *n, char *msg,
               size_t size);
// The same for rgba, 4 bytes a pixel: an 8-bit RGBA PNG.
int kvoShotPngAlpha(const unsigned char *rgba, int w, int h, unsigned char **png, size_t *n,
                    char *msg, size_t size);
// The animation of the main window in r->format's encoding (no KVO_SHOT_BACKGROUND_NONE: no
// format here has alpha) as a file at path (written beside it, then renamed): the start frame and
// one per key, or, with poses (rows of cols values, 6 or 7, degrees), one frame per row from the
// state after the keys. 0, or -1 with the reason (nothing left at path); a failure of the file
// itself (it cannot be made, written or put at path) leaves its errno in errno, any other failure
// 0.
int kvoShotMovie(const struct KvoShotRequest *r, const char *path, const double *poses, long rows,
                 int cols, char *msg, size_t size);
// The same movie's bytes in *data (*n of them; free them with kvoShotFree), its frame count in
// *count. 0, or -1 with the reason.
int kvoShotMovieBytes(const struct KvoShotRequest *r, const double *poses, long rows, int cols,
                      unsigned char **data, size_t *n, long *count, char *msg, size_t size);
// The KvoShotFormat that path's extension names, or -1 with the reason.
int kvoShotFormatOf(const char *path, char *msg, size_t size);
// n bytes as the file at path, as a movie is written. 0, or -1 with the reason.
int kvoShotSave(const char *path, const void *data, size_t n, char *msg, size_t size);
void kvoShotFree(void *p);

#ifdef __cplusplus
}
#endif

#endif

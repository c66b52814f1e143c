// SPDX-License-Identifier: MIT
// shot/shot.h -- what kvo_shot makes, for the program and the Python module alike: the picture
// of a window after a key sequence, and the animation of the keys or of a list of poses. The
// state comes from kvo_pose's key options (pose/options.h: --keys, --from, --dql), replayed by
// kvo_pose's own replay, so that the frames are the ones the viewer draws after the same keys.
#ifndef SHOT_SHOT_H
#define SHOT_SHOT_H

#include "shot/capi.h"
#include "shot/encode.h"
#include "shot/windows.h"

#include <stddef.h>

// The request is the C interface's (shot/capi.h); its size field is not read here.

// The request's stop was set: the work ended before its next key or frame.
enum { SHOT_STOPPED = -3 };

// The grid of a request's solutions: its columns and rows of frames, a branch per cell.
enum { SHOT_GRID_COLUMNS = 4, SHOT_GRID_ROWS = 2 };

// The picture's size: the window's times the request's scale, unless the request gives it; for
// solutions, a grid of SHOT_GRID_COLUMNS x SHOT_GRID_ROWS of them.
void shotSize(const KvoShotRequest *r, int *w, int *h);
// Bytes a pixel of the picture: 4 (RGBA) for the main window with no background, else 3.
int shotChannels(const KvoShotRequest *r);
// The request's lecture fields as the work takes them (scale, size, view, overlay, background,
// camera, light): 0, or -1 with a one-line reason. shotPicture and shotMovie check it first.
int shotCheck(const KvoShotRequest *r, char *msg, size_t size);

// The window's frame after the keys into rgb (shotSize's w * h * shotChannels bytes, top row
// first), drawn as the request's view, camera, light, fit, scale, overlay and background ask.
// escape, unless null, receives the position of the Escape that ended the keys, or 0.
// 0, or -1 with a one-line reason, or SHOT_VIEWER_ENDS with the viewer's message, or SHOT_STOPPED.
int shotPicture(ShotFrames *f, const KvoShotRequest *r, unsigned char *rgb, int *escape, char *msg,
                size_t size);

// The main window's frames in r->format's encoding (shot/video.h) through write, each shown
// r->delayMs (a GIF keeps hundredths): the start frame and one after every key; or, with poses
// (rows of cols values, 6 or 7, degrees, row after row), the state after the keys with each row's
// joint values in turn (a seventh the gripper opening), one frame a row. r->window is not read: a
// movie is the main window's. 0, -1 with a one-line reason, or SHOT_VIEWER_ENDS with the viewer's
// message, or SHOT_STOPPED.
int shotMovie(ShotFrames *f, const KvoShotRequest *r, const double *poses, long rows, int cols,
              ShotWrite write, void *user, GifStats *stats, char *msg, size_t size);

#endif

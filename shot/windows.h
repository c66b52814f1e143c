// SPDX-License-Identifier: MIT
// shot/windows.h -- the viewer's two windows drawn with no display: the main window's frame (the
// scene, then the status lines, as the program's display callback draws them) and the help
// window, each in an offscreen context of its own (platform/offscreen/offscreen.h), read back as
// RGB. Not thread-safe: a caller that draws from several threads serialises its calls.
#ifndef SHOT_WINDOWS_H
#define SHOT_WINDOWS_H

#include "viewer/annotations.h"
#include "viewer/viewer.h"
#include "numeric/geom3.h"

#include <stddef.h>

// A frame the viewer itself would never draw, for it would end first (display lists it cannot
// get, a limit of the solver): msg holds its French message, as the viewer writes it on standard
// output before it ends with status 1.
enum { SHOT_VIEWER_ENDS = -2 };

struct ShotFrames;

// What a frame may show beyond the viewer's (render/extras.h), off when null or empty: the arm in
// ghostCount other poses, paler (rows of AXE_COUNT values, degrees), and the tool point's path
// through tracePoints points (x, y, z in the base frame).
struct ShotExtras {
    const double *ghosts;
    long ghostCount;
    const double *trace;
    long tracePoints;
};

// How a picture differs from the window the viewer shows (kvo_shot's lecture options).
struct ShotLook {
    const float *background;   // RGBA the scene is cleared to; null: the viewer's
    int transparent;           // RGBA out, alpha 0 where the background shows, 255 elsewhere
    unsigned lines;            // the status lines drawn (drawOverlayLines' bits)
    int scale;                 // device pixels per window pixel, 1 to KVO_SHOT_SCALE_MAX
    // The drawings over the arm for the frame's pose, between the scene and the lines; null or
    // nothing asked for: none.
    const AnnotateOptions *annotate;
    // What the frame shows beyond the viewer's, drawn with the scene at its size; null: nothing.
    const ShotExtras *extras;
    // Lines more of text (Windows-1252, the status lines' black font) under the status lines'
    // first two (null: none); with blank, no scene and no status lines: the label alone on
    // white, for a frame that has nothing else to show (kvo_shot --solutions' cells).
    const char *const *label;
    int labelLines, blank;
};
// The window itself: its background, RGB, the four lines, one device pixel a pixel.
extern const ShotLook shotWindowLook;

// Nothing opened yet: each window's context is made by its first picture.
ShotFrames *shotFramesNew();
void shotFramesFree(ShotFrames *f);

// The frame the viewer draws in its main window for v, winW x winH pixels of v->windows, into rgb
// (winW * winH * 3 bytes, top row first). toolAngles holds the angles the previous frame left
// and receives this frame's, as the viewer carries them over. The display lists are the main
// context's own (built with its first frame); v's are not read. 0, or -1 with a one-line reason,
// or SHOT_VIEWER_ENDS (above) when the lists cannot be built or the overlay has no lines for the
// arm (drawOverlay): msg then holds listsText's line as the viewer's start-up prints it, or
// NQMAX_MESSAGE and a line end as its display callback does.
//
// look changes the frame: its background and lines; with a scale K, rgb receives the frame of
// that window on a screen of K device pixels a pixel, K winW x K winH pixels: the scene drawn at
// that size with the window's camera and projection, each pixel of the lines a K x K block; with
// transparent, 4 bytes a pixel.
int shotDrawMain(ShotFrames *f, const Viewer *v, Vec3 *toolAngles, unsigned char *rgb, char *msg,
                 size_t size, const ShotLook *look = &shotWindowLook);
// The help window at helpW x helpH pixels, into rgb (helpW * helpH * 3 bytes); with a scale K,
// K helpW x K helpH pixels, each of the window's a K x K block.
int shotDrawHelp(ShotFrames *f, int helpW, int helpH, int scale, unsigned char *rgb, char *msg,
                 size_t size);

// No context current on the calling thread (before another thread draws), and the memory of a
// window drawn larger than SHOT_KEEP_PIXELS given back: a process that drew one big picture does
// not keep its hundreds of megabytes for the small ones that follow.
enum { SHOT_KEEP_PIXELS = 1920 * 1080 };
void shotFramesRelease(ShotFrames *f);

#endif

// SPDX-License-Identifier: MIT
// pose/replay.h -- what the viewer shows frame by frame: the overlay's lines, the tool pose as
// numbers, and the replay of a key sequence through the viewer's own rules.
#ifndef POSE_REPLAY_H
#define POSE_REPLAY_H

#include "pose/trace.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

// The overlay's lines of the frame the viewer draws for v; the frame carries v->toolAngles over.
void overlayOf(OverlayText *text, Viewer *v);

// The tool pose the overlay's first line shows, as numbers: the position, and Cap, Ass, Rol in
// degrees from the angles the last overlay left in v (they carry over from frame to frame).
struct ToolPose {
    double x, y, z, cap, ass, rol;
};
ToolPose toolPose(const Viewer *v);

struct Replay {
    int keys;      // names in the sequence
    int applied;   // keys applied before Escape or the end
    int escape;    // 1-based position of the Escape that ended it, or 0
};

// Applies the keys (words checked by keysCheck; NAME*N is N presses) to v as the viewer takes
// them, up to an Escape: the viewer draws a frame at start and after every key, and text holds the
// last one. With trace->out, a record follows every frame after a key. Linear in the number of
// presses; nothing is allocated.
void replayKeys(Replay *r, Viewer *v, OverlayText *text, const char *keys, const Trace *trace);

#endif

// SPDX-License-Identifier: MIT
// pose/replay.h -- the replay of a key sequence through the viewer's own rules, frame by frame
// (pose/overlaylines.h).
#ifndef POSE_REPLAY_H
#define POSE_REPLAY_H

#include "pose/overlaylines.h"   // the frames it draws
#include "pose/trace.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

struct Replay {
    int keys;      // names in the sequence
    int applied;   // keys applied before Escape or the end
    int escape;    // 1-based position of the Escape that ended it, or 0
    int limit;     // the kinInverse limit (kinLimit) of the key that ended it, or 0
    int noFrame;   // 1 when the start frame could not be drawn (overlayOf): no key applied; or 0
    int stopped = 0;   // 1 when trace->stop ended it before its last key, or 0
};

// Applies the keys (words checked by keysCheck; NAME*N is N presses) to v as the viewer takes
// them, up to an Escape or a Cartesian key whose oki is a limit, or none when overlayOf cannot draw
// the start frame (the viewer ends at each), or until trace->stop is set: the viewer draws a frame
// at start and after every other key, and text holds the last one. With
// trace->out, a record follows every frame after a key, and trace->frame is called there too.
// Linear in the number of presses; nothing is allocated.
void replayKeys(Replay *r, Viewer *v, OverlayText *text, const char *keys, const Trace *trace);

#endif

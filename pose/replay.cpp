// SPDX-License-Identifier: MIT
#include "pose/replay.h"

#include "pose/keyseq.h"
#include "pose/poseinfo.h"
#include "pose/trace.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "numeric/geom3.h"

void replayKeys(Replay *r, Viewer *v, OverlayText *text, const char *keys, const Trace *trace)
{
    KeyRun run;
    *r = Replay{0, 0, 0};
    overlayOf(text, v);
    while (keyRunNext(&keys, &run)) {
        if (r->escape) {   // the viewer has ended: the presses are only counted
            r->keys += run.count;
            continue;
        }
        for (int i = 0; i < run.count; ++i) {
            ++r->keys;
            if (poseKeyApply(v, &run.key)) {
                r->escape = r->keys;
                r->keys += run.count - 1 - i;
                break;
            }
            ++r->applied;
            overlayOf(text, v);
            if (trace->out) traceRecord(trace, r->keys, run.name, v);
            if (trace->frame) trace->frame(trace->user, v);
        }
    }
}

// SPDX-License-Identifier: MIT
#include "pose/replay.h"

#include "pose/keyseq.h"
#include "pose/poseinfo.h"
#include "pose/trace.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/kinematics.h"
#include "numeric/geom3.h"

void replayKeys(Replay *r, Viewer *v, OverlayText *text, const char *keys, const Trace *trace)
{
    KeyRun run;
    *r = Replay{0, 0, 0, 0, 0};
    r->noFrame = !overlayOf(text, v);   // the viewer ends at its first frame
    while (keyRunNext(&keys, &run)) {
        if (r->escape || r->limit || r->noFrame) {   // the viewer has ended: presses only counted
            r->keys += run.count;
            continue;
        }
        for (int i = 0; i < run.count; ++i) {
            if (trace->stop && trace->stop->load(std::memory_order_relaxed)) {
                r->stopped = 1;
                return;
            }
            ++r->keys;
            const int escape = poseKeyApply(v, &run.key);
            if (escape || kinLimit(v->model.oki)) {
                if (escape)
                    r->escape = r->keys;
                else
                    r->limit = v->model.oki;
                r->keys += run.count - 1 - i;
                break;
            }
            ++r->applied;
            overlayOf(text, v);   // no key changes the arm: the start frame was drawn, so is this
            if (trace->out) traceRecord(trace, r->keys, run.name, v);
            if (trace->frame) trace->frame(trace->user, v);
        }
    }
}

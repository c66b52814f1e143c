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
    char name[KEY_NAME_SIZE];
    PoseKey key;
    *r = Replay{0, 0, 0};
    overlayOf(text, v);
    while (keyWord(&keys, name)) {
        poseKeyNamed(&key, name);
        ++r->keys;
        if (r->escape) continue;
        if (poseKeyApply(v, &key)) {
            r->escape = r->keys;
            continue;
        }
        ++r->applied;
        overlayOf(text, v);
        if (trace->out) traceRecord(trace, r->keys, name, v);
        if (trace->frame) trace->frame(trace->user, v);
    }
}

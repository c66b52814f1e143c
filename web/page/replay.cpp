// SPDX-License-Identifier: MIT
// A link's keys replayed before the first frame, one frame per key as kvo_pose --keys replays
// them: the overlay's carried angles move on after every key as the viewer's frames move them.
#include "web/page/page.h"

#include "app/callbacks.h"
#include "pose/overlaylines.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

long long replayLink(const char *keys)
{
    KeyRun run;
    long long n = 0;
    OverlayText text;
    if (!overlayOf(&text, &viewer)) endWithoutFrame();   // as the first frame would end it
    while (keyRunNext(&keys, &run)) {
        for (int i = 0; i < run.count; ++i) {
            ++n;
            if (poseKeyApply(&viewer, &run.key)) return n;
            endAtLimit(viewer.model.oki);   // as the key would end the viewer (keyboardMain)
            recordKey(&run.key);
            overlayOf(&text, &viewer);
        }
    }
    return 0;
}

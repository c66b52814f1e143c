// SPDX-License-Identifier: MIT
// A link's keys replayed before the first frame, one frame per key as kvo_pose --keys replays
// them: the overlay's carried angles move on after every key as the viewer's frames move them.
#include "web/page/page.h"

#include "pose/overlaylines.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/kinematics.h"

#include <stdio.h>
#include <stdlib.h>

long long replayLink(const char *keys)
{
    KeyRun run;
    long long n = 0;
    OverlayText text;
    if (!overlayOf(&text, &viewer)) {   // as the first frame would end the viewer (displayMain)
        printf("%s\n", NQMAX_MESSAGE);
        exit(1);
    }
    while (keyRunNext(&keys, &run)) {
        for (int i = 0; i < run.count; ++i) {
            ++n;
            if (poseKeyApply(&viewer, &run.key)) return n;
            if (kinLimit(viewer.model.oki)) {   // as the key would end the viewer (keyboardMain)
                fputs(kinResultText(viewer.model.oki), stdout);
                exit(1);
            }
            recordKey(&run.key);
            overlayOf(&text, &viewer);
        }
    }
    return 0;
}

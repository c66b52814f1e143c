// SPDX-License-Identifier: MIT
// The drawings over the arm in the main window, as the page's controls ask for them: kvo_pose's
// analysis of the pose (pose/annotate.h) drawn by render/ as kvo_shot draws it, between the scene
// and the status lines. Nothing asked for: the viewer's own frame, call for call.
#include "web/page/page.h"

#include "app/callbacks.h"
#include "pose/annotate.h"
#include "render/annotate.h"
#include "viewer/viewer.h"

#include <stdio.h>
#include <string.h>

AnnotateOptions pageDrawings = {0, 0, 0};

namespace {

// drawFrame's hook after the scene pass: the drawings over it, before the status lines.
void drawAfterScene(const char *pass)
{
    if (strcmp(pass, "scene") != 0) return;
    SceneView scene;
    Annotations a;
    drawAnnotations(viewerScene(&scene, &viewer), annotate(&a, &pageDrawings, &viewer));
}

}   // namespace

void drawingsFrame()
{
    if (annotateNothing(&pageDrawings))
        displayMain();
    else if (!drawFrame(drawAfterScene))
        endWithoutFrame();
}

int drawRead(char *value, AnnotateOptions *draw)
{
    char q[QUOTED_SIZE];
    for (char *p = value;;) {
        char *comma = strchr(p, ',');
        if (comma) *comma = '\0';
        if (strcmp(p, "velocity") == 0 && draw->ellipsoid != ELLIPSOID_FORCE)
            draw->ellipsoid = ELLIPSOID_VELOCITY;
        else if (strcmp(p, "force") == 0 && draw->ellipsoid != ELLIPSOID_VELOCITY)
            draw->ellipsoid = ELLIPSOID_FORCE;
        else if (strcmp(p, "singular") == 0)
            draw->singular = 1;
        else if (strcmp(p, "axes") == 0)
            draw->axes = 1;
        else
            return messageSay(MESSAGE_BAD_DRAW, messageQuoted(q, p));
        if (!comma) return 0;
        p = comma + 1;
    }
}

const char *drawText(char out[DRAW_TEXT_SIZE], const AnnotateOptions *draw)
{
    snprintf(out, DRAW_TEXT_SIZE, "%s%s%s",
             draw->ellipsoid == ELLIPSOID_VELOCITY ? ",velocity"
             : draw->ellipsoid == ELLIPSOID_FORCE  ? ",force"
                                                   : "",
             draw->singular ? ",singular" : "", draw->axes ? ",axes" : "");
    if (out[0] == ',') memmove(out, out + 1, strlen(out));
    return out;
}

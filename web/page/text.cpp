// SPDX-License-Identifier: MIT
// The overlay's lines as page text: after every frame the page reads the four lines the frame
// drew, from the same state and the same carried angles, and is told when they changed.
#include "web/page/page.h"

#include "app/callbacks.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "numeric/geom3.h"

#include <string.h>

extern "C" {
void kvoPageTextChanged(void);   // web/page/page.js
}

namespace {

// The overlay's lines of the last frame, Windows-1252, '\n' between them.
char pageText[OVERLAY_LINES * OVERLAY_LINE_SIZE];

// The overlay's lines as drawOverlay draws them from the same state and the same carried angles.
void textOf(char *out, const Vec3 *angles)
{
    OverlayView view;
    OverlayText text;
    Vec3 a = *angles;
    overlayLines(&text, viewerOverlay(&view, &viewer), &a);
    out[0] = '\0';
    for (int i = 0; i < OVERLAY_LINES; ++i) {
        if (i) strcat(out, "\n");
        strcat(out, text.line[i]);
    }
}

}   // namespace

void textDisplay()
{
    const Vec3 before = viewer.model.toolAngles;
    drawingsFrame();
    if (viewer.windows.winH == 0) return;
    explainFrame();
    static char now[sizeof pageText];
    textOf(now, &before);
    if (strcmp(now, pageText) == 0) return;
    strcpy(pageText, now);
    kvoPageTextChanged();
}

const char *textLines()
{
    return pageText;
}

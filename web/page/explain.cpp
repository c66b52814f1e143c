// SPDX-License-Identifier: MIT
// The panel "Pourquoi ?": while it is shown, kvo_pose --explain's lines for the present state,
// from the same analysis (pose/explain.h) on `viewer`, after every frame whose joints or dQl
// changed; the page is told when they did.
#include "web/page/page.h"

#include "pose/explain.h"
#include "pose/poseinfo.h"
#include "viewer/viewer.h"

#include <string.h>

extern "C" {
void kvoPageExplainChanged(void);   // web/page/page.js
}

namespace {

int shown;
// What the lines were made from: the joints and dQl, the only state the way out reads besides the
// steps, which no key changes. valid: 0 until the first lines are made.
double from[AXE_COUNT + 1];
int valid;
char lines[EXPLAIN_LINES * EXPLAIN_LINE_SIZE];   // '\n' between them

void explainNow()
{
    double now[AXE_COUNT + 1];
    memcpy(now, viewer.model.axe, sizeof viewer.model.axe);
    now[AXE_COUNT] = viewer.model.dQl;
    if (valid && memcmp(now, from, sizeof now) == 0) return;
    memcpy(from, now, sizeof now);
    valid = 1;
    PoseInfo info;
    PoseWays ways;
    ExplainText text;
    poseAnalyse(&info, &viewer.model.robot, viewer.model.axe);
    explainText(&text, &info, poseWays(&ways, &viewer));
    lines[0] = '\0';
    for (int i = 0; i < EXPLAIN_LINES; ++i) {
        if (i) strcat(lines, "\n");
        strcat(lines, text.line[i]);
    }
    kvoPageExplainChanged();
}

}   // namespace

void explainShow(int on)
{
    shown = on != 0;
    if (shown) explainNow();
}

int explainShown()
{
    return shown;
}

void explainFrame()
{
    if (shown) explainNow();
}

const char *explainLines()
{
    return lines;
}

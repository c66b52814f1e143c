// SPDX-License-Identifier: MIT
// The keys since the start, as runs of one key, so that the page can give the link to the present
// state: its keys as a key sequence, then the start options the page opened with.
#include "web/page/page.h"

#include "viewer/keytable.h"

#include <stdio.h>

namespace {

// A run holds up to KEY_REPEAT_MAX presses, the most one word of a key sequence can say. When
// RECORD_RUNS runs are used the link can no longer follow.
struct Run {
    unsigned char key;   // index into viewerKeys
    int count;
};
Run runs[RECORD_RUNS];
int runCount, runsFull;

int keyIndex(const PoseKey *key)
{
    const KeyRow *row = viewerKeyOf(key);
    return row ? (int)(row - viewerKeys) : -1;
}

}   // namespace

void recordKey(const PoseKey *key)
{
    const int k = keyIndex(key);
    if (k < 0 || runsFull) return;   // a key the rules do not act on changes nothing
    Run *last = runCount ? &runs[runCount - 1] : nullptr;
    if (last && last->key == k && last->count < KEY_REPEAT_MAX) {
        ++last->count;
        return;
    }
    if (runCount == RECORD_RUNS) {
        runsFull = 1;
        return;
    }
    runs[runCount++] = Run{(unsigned char)k, 1};
}

const char *recordLink(char out[LINK_SIZE], const PoseStart *start)
{
    if (runsFull) return "";
    char *p = out, *end = out + LINK_SIZE;
    p += snprintf(p, (size_t)(end - p), "keys=");
    for (int i = 0; i < runCount; ++i) {
        const char *name = viewerKeys[runs[i].key].name;
        p += snprintf(p, (size_t)(end - p), i ? "%%20%s" : "%s", name);
        if (runs[i].count > 1) p += snprintf(p, (size_t)(end - p), "*%d", runs[i].count);
    }
    char x[NUMBER_TEXT_SIZE];   // 15 digits when they read back exactly, else 17
    if (start->fromCount) {
        p += snprintf(p, (size_t)(end - p), "&from=");
        for (int i = 0; i < start->fromCount; ++i)
            p += snprintf(p, (size_t)(end - p), i ? ",%s" : "%s",
                          numberText(x, start->from[i], 15, 2));
    }
    if (start->dqlGiven)
        p += snprintf(p, (size_t)(end - p), "&dql=%s", numberText(x, start->dQl, 15, 2));
    if (explainShown()) p += snprintf(p, (size_t)(end - p), "&why=1");
    char d[DRAW_TEXT_SIZE];
    if (!annotateNothing(&pageDrawings))
        snprintf(p, (size_t)(end - p), "&draw=%s", drawText(d, &pageDrawings));
    return out;
}

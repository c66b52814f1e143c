// SPDX-License-Identifier: MIT
#include "shot/shot.h"

#include "shot/encode.h"
#include "shot/frames.h"
#include "platform/offscreen/offscreen.h"
#include "pose/frame.h"
#include "pose/options.h"
#include "pose/replay.h"
#include "pose/trace.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"

#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

static_assert((int)KVO_SHOT_SIZE_MAX <= (int)OFFSCREEN_SIZE_MAX,
              "every size a request may ask for is one the platform opens");

// The state the keys start from, window's size the request's.
Viewer startOf(const KvoShotRequest *r, int window)
{
    Viewer v = viewerStartRecord();   // a copy: nothing of one picture reaches the next
    optionsStart(&v, &r->start);
    if (window == KVO_SHOT_MAIN && r->w > 0) v.winW = r->w, v.winH = r->h;
    if (window == KVO_SHOT_HELP && r->w > 0) v.helpW = r->w, v.helpH = r->h;
    return v;
}

// The angles each frame leaves for the next, as the viewer carries them: before holds the ones the
// last frame started from, so that drawing it again gives the same frame.
struct Angles {
    Vec3 before, last;
};

void angleFrame(void *user, const Viewer *v)
{
    Angles *a = (Angles *)user;
    a->before = a->last;
    a->last = v->toolAngles;
}

// Replays keys on v with their frames counted, not drawn: the angles the last two frames left.
Angles replayAngles(Viewer *v, const char *keys, int *escape)
{
    Angles a = {v->toolAngles, v->toolAngles};
    Viewer start = *v;
    OverlayText text;
    overlayOf(&text, &start);
    a.last = start.toolAngles;
    Replay r;
    const Trace trace = {nullptr, 0, angleFrame, &a};
    replayKeys(&r, v, &text, keys, &trace);
    if (escape) *escape = r.escape;
    return a;
}

// The movie's frames, drawn as the replay reaches them.
struct Movie {
    ShotFrames *f;
    ShotGif *gif;
    Vec3 angles;
    std::vector<unsigned char> rgb;
    int failed;
    char *msg;
    size_t size;
};

int movieFrame(Movie *m, const Viewer *v)
{
    if (m->failed) return -1;
    if (shotDrawMain(m->f, v, &m->angles, m->rgb.data(), m->msg, m->size) ||
        gifFrame(m->gif, m->rgb.data(), m->msg, m->size))
        m->failed = 1;
    return m->failed ? -1 : 0;
}

void movieKey(void *user, const Viewer *v)
{
    movieFrame((Movie *)user, v);
}

}   // namespace

void shotSize(const KvoShotRequest *r, int *w, int *h)
{
    const Viewer &s = viewerStartRecord();
    *w = r->w > 0 ? r->w : r->window == KVO_SHOT_HELP ? s.helpW : s.winW;
    *h = r->h > 0 ? r->h : r->window == KVO_SHOT_HELP ? s.helpH : s.winH;
}

int shotPicture(ShotFrames *f, const KvoShotRequest *r, unsigned char *rgb, int *escape, char *msg,
                size_t size)
{
    Viewer v = startOf(r, r->window);
    const char *keys = r->start.keys;
    if (escape) *escape = 0;
    if (r->window == KVO_SHOT_HELP) return shotDrawHelp(f, v.helpW, v.helpH, rgb, msg, size);
    // The last frame draws from the angles the one before left (no keys: the start's).
    if (keys) v.toolAngles = replayAngles(&v, keys, escape).before;
    return shotDrawMain(f, &v, &v.toolAngles, rgb, msg, size);
}

int shotMovie(ShotFrames *f, const KvoShotRequest *r, const double *poses, long rows, int cols,
              ShotWrite write, void *user, GifStats *stats, char *msg, size_t size)
{
    Viewer v = startOf(r, KVO_SHOT_MAIN);
    const char *keys = r->start.keys;
    Movie m = {f, nullptr, v.toolAngles, {}, 0, msg, size};
    m.rgb.resize((size_t)v.winW * v.winH * 3);
    const int delayCs = (r->delayMs + 5) / 10;
    m.gif = gifBegin(v.winW, v.winH, delayCs, write, user, msg, size);
    if (!m.gif) return -1;
    if (!poses) {
        movieFrame(&m, &v);   // the start frame
        if (keys) {
            OverlayText text;
            Replay replay;
            const Trace trace = {nullptr, 0, movieKey, &m};
            replayKeys(&replay, &v, &text, keys, &trace);
        }
    } else {
        // The keys set the scene (camera, light, selection); their frames are not drawn, but
        // the angles they carry over are.
        if (keys) m.angles = replayAngles(&v, keys, nullptr).last;
        for (long i = 0; i < rows && !m.failed; ++i) {
            memcpy(v.axe, poses + i * cols, cols * sizeof *poses);
            movieFrame(&m, &v);
        }
    }
    const int ended = gifEnd(m.gif, stats, m.failed ? nullptr : msg, m.failed ? 0 : size);
    return m.failed || ended ? -1 : 0;
}

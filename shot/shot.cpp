// SPDX-License-Identifier: MIT
#include "shot/shot.h"

#include "shot/encode.h"
#include "shot/windows.h"
#include "platform/offscreen/offscreen.h"
#include "pose/overlaylines.h"
#include "pose/options.h"
#include "pose/replay.h"
#include "pose/solutions.h"
#include "pose/trace.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

static_assert((int)KVO_SHOT_SIZE_MAX <= (int)OFFSCREEN_SIZE_MAX,
              "every size a request may ask for is one the platform opens");

// The state the keys start from, window's size the request's. *robot receives
// viewerStartRecord's result.
Viewer startOf(const KvoShotRequest *r, int window, int *robot)
{
    Viewer v = viewerStartRecord(robot);   // a copy: nothing of one picture reaches the next
    optionsStart(&v, &r->start);
    if (window == KVO_SHOT_MAIN && r->w > 0) v.windows.winW = r->w, v.windows.winH = r->h;
    if (window == KVO_SHOT_HELP && r->w > 0) v.windows.helpW = r->w, v.windows.helpH = r->h;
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
    a->last = v->model.toolAngles;
}

// A robot that could not be built: the viewer's start-up ends with robotText's message.
// SHOT_VIEWER_ENDS with that message then, else 0.
int robotEnds(int robot, char *msg, size_t size)
{
    if (robot == ROBOT_BUILT) return 0;
    snprintf(msg, size, "%s", robotText(robot));
    return SHOT_VIEWER_ENDS;
}

// A replay ended by the solver's limit, or by a start frame it could not draw: the viewer ends
// there with kinResultText's message, or NQMAX_MESSAGE and a line end. SHOT_VIEWER_ENDS with that
// message then, else 0.
int limitEnds(const Replay *r, char *msg, size_t size)
{
    if (r->noFrame)
        snprintf(msg, size, "%s\n", NQMAX_MESSAGE);
    else if (r->limit)
        snprintf(msg, size, "%s", kinResultText(r->limit));
    else
        return 0;
    return SHOT_VIEWER_ENDS;
}

// Replays keys on v with their frames counted, not drawn: the angles the last two frames left.
// *ended receives the replay's ends (Replay::limit, Replay::noFrame).
Angles replayAngles(Viewer *v, const char *keys, int *escape, Replay *ended)
{
    Angles a = {v->model.toolAngles, v->model.toolAngles};
    Viewer start = *v;
    OverlayText text;
    overlayOf(&text, &start);
    a.last = start.model.toolAngles;
    Replay r;
    const Trace trace = {nullptr, 0, angleFrame, &a};
    replayKeys(&r, v, &text, keys, &trace);
    if (escape) *escape = r.escape;
    ended->limit = r.limit;
    ended->noFrame = r.noFrame;
    return a;
}

// The movie's frames, drawn as the replay reaches them.
struct Movie {
    ShotFrames *f;
    ShotGif *gif;
    Vec3 angles;
    std::vector<unsigned char> rgb;
    int failed;   // 0, or the first failure's result (-1, SHOT_VIEWER_ENDS)
    char *msg;
    size_t size;
};

int movieFrame(Movie *m, const Viewer *v)
{
    if (m->failed) return m->failed;
    m->failed = shotDrawMain(m->f, v, &m->angles, m->rgb.data(), m->msg, m->size);
    if (!m->failed && gifFrame(m->gif, m->rgb.data(), m->msg, m->size)) m->failed = -1;
    return m->failed;
}

void movieKey(void *user, const Viewer *v)
{
    movieFrame((Movie *)user, v);
}

}   // namespace

void shotSize(const KvoShotRequest *r, int *w, int *h)
{
    const Viewer &s = viewerStartRecord();
    *w = r->w > 0 ? r->w : r->window == KVO_SHOT_HELP ? s.windows.helpW : s.windows.winW;
    *h = r->h > 0 ? r->h : r->window == KVO_SHOT_HELP ? s.windows.helpH : s.windows.winH;
    if (r->solutions) *w *= SHOT_GRID_COLUMNS, *h *= SHOT_GRID_ROWS;
}

namespace {

// The grid of r->solutionsTool's configurations: branch b's frame, labelled, in column b % 4 of
// row b / 4; a branch without a configuration of its own is its label on white. v holds the
// scene the keys left.
int solutionsGrid(ShotFrames *f, const KvoShotRequest *r, Viewer *v, unsigned char *rgb, char *msg,
                  size_t size)
{
    SolutionsInfo s;
    if (solutionsOfTool(&s, v, &r->solutionsTool, nullptr) != CLOSED_ARM_DERIVED) {
        snprintf(msg, size, "%s", closedArmText(s.derived));
        return -1;
    }
    const int cw = v->windows.winW, ch = v->windows.winH, gw = cw * SHOT_GRID_COLUMNS;
    std::vector<unsigned char> cell((size_t)cw * ch * 3);
    for (int b = 0; b < CLOSED_BRANCHES; ++b) {
        char title[96], flags[96];
        snprintf(title, sizeof title, "Branche %d : %s", b,
                 s.all.valid[b] ? (s.all.freeJoints[b] ? "famille singuli\xE8re" : "solution")
                 : s.all.verdict == CLOSED_UNREACHABLE ? "hors d'atteinte"
                                                       : "aucune configuration propre");
        snprintf(flags, sizeof flags, "\xE9paule %s, coude %s, poignet %s",
                 b & CLOSED_BACK ? "arri\xE8re" : "avant", b & CLOSED_DOWN ? "bas" : "haut",
                 b & CLOSED_FLIP ? "retourn\xE9" : "normal");
        const char *label[2] = {title, flags};
        Viewer w = *v;
        if (s.all.valid[b]) memcpy(w.model.axe, s.axe[b], sizeof s.axe[b]);   // the gripper stays
        Vec3 angles = w.model.toolAngles;
        const int drawn =
            shotDrawLabelled(f, &w, &angles, label, 2, !s.all.valid[b], cell.data(), msg, size);
        if (drawn) return drawn;
        const int x0 = (b % SHOT_GRID_COLUMNS) * cw, y0 = (b / SHOT_GRID_COLUMNS) * ch;
        for (int y = 0; y < ch; ++y)
            memcpy(rgb + ((size_t)(y0 + y) * gw + x0) * 3, cell.data() + (size_t)y * cw * 3,
                   (size_t)cw * 3);
    }
    return 0;
}

}   // namespace

int shotPicture(ShotFrames *f, const KvoShotRequest *r, unsigned char *rgb, int *escape, char *msg,
                size_t size)
{
    int robot;
    Viewer v = startOf(r, r->window, &robot);
    const char *keys = r->start.keys;
    if (escape) *escape = 0;
    if (robotEnds(robot, msg, size)) return SHOT_VIEWER_ENDS;
    if (r->window == KVO_SHOT_HELP)
        return shotDrawHelp(f, v.windows.helpW, v.windows.helpH, rgb, msg, size);
    // The last frame draws from the angles the one before left (no keys: the start's).
    Replay replay = {0, 0, 0, 0, 0};
    if (keys) v.model.toolAngles = replayAngles(&v, keys, escape, &replay).before;
    if (limitEnds(&replay, msg, size)) return SHOT_VIEWER_ENDS;
    if (r->solutions) return solutionsGrid(f, r, &v, rgb, msg, size);
    return shotDrawMain(f, &v, &v.model.toolAngles, rgb, msg, size);
}

int shotMovie(ShotFrames *f, const KvoShotRequest *r, const double *poses, long rows, int cols,
              ShotWrite write, void *user, GifStats *stats, char *msg, size_t size)
{
    int robot;
    Viewer v = startOf(r, KVO_SHOT_MAIN, &robot);
    if (robotEnds(robot, msg, size)) return SHOT_VIEWER_ENDS;
    const char *keys = r->start.keys;
    Movie m = {f, nullptr, v.model.toolAngles, {}, 0, msg, size};
    m.rgb.resize((size_t)v.windows.winW * v.windows.winH * 3);
    const int delayCs = (r->delayMs + 5) / 10;
    m.gif = gifBegin(v.windows.winW, v.windows.winH, delayCs, write, user, msg, size);
    if (!m.gif) return -1;
    Replay replay = {0, 0, 0, 0, 0};
    if (!poses) {
        movieFrame(&m, &v);   // the start frame
        if (keys) {
            OverlayText text;
            const Trace trace = {nullptr, 0, movieKey, &m};
            replayKeys(&replay, &v, &text, keys, &trace);
            if (!m.failed) m.failed = limitEnds(&replay, msg, size);
        }
    } else {
        // The keys set the scene (camera, light, selection); their frames are not drawn, but
        // the angles they carry over are.
        if (keys) m.angles = replayAngles(&v, keys, nullptr, &replay).last;
        m.failed = limitEnds(&replay, msg, size);
        for (long i = 0; i < rows && !m.failed; ++i) {
            memcpy(v.model.axe, poses + i * cols, cols * sizeof *poses);
            movieFrame(&m, &v);
        }
    }
    const int ended = gifEnd(m.gif, stats, m.failed ? nullptr : msg, m.failed ? 0 : size);
    return m.failed ? m.failed : ended ? -1 : 0;
}

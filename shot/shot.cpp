// SPDX-License-Identifier: MIT
#include "shot/shot.h"

#include "shot/encode.h"
#include "shot/video.h"
#include "shot/fit.h"
#include "shot/windows.h"
#include "platform/offscreen/offscreen.h"
#include "pose/overlaylines.h"
#include "pose/options.h"
#include "pose/replay.h"
#include "pose/solutions.h"
#include "pose/trace.h"

#include "render/overlay.h"
#include "viewer/keys.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <vector>

namespace {

static_assert((int)KVO_SHOT_SIZE_MAX <= (int)OFFSCREEN_SIZE_MAX,
              "every size a request may ask for is one the platform opens");

int scaleOf(const KvoShotRequest *r)
{
    return r->scale > 1 ? r->scale : 1;
}

// The view's key, as the viewer's keyboard takes it; 0 for none.
unsigned char viewKey(int view)
{
    static const unsigned char keys[] = {0, 'f', 'F', 'c', 'C', 'd', 'D', 'p'};
    return view > 0 && view < (int)sizeof keys ? keys[view] : 0;
}

// The state the keys start from, window's size the request's (divided by its scale), the view,
// camera and light of the request set on it as values. *robot receives viewerStartRecord's
// result.
Viewer startOf(const KvoShotRequest *r, int window, int *robot)
{
    Viewer v = viewerStartRecord(robot);   // a copy: nothing of one picture reaches the next
    optionsStart(&v, &r->start);
    const int k = scaleOf(r);
    if (window == KVO_SHOT_MAIN && r->w > 0) v.windows.winW = r->w / k, v.windows.winH = r->h / k;
    if (window == KVO_SHOT_HELP && r->w > 0) v.windows.helpW = r->w / k, v.windows.helpH = r->h / k;
    // p only brings a perspective back: the start state has one, with its own angles.
    const unsigned char key = viewKey(r->view);
    if (key && (key != 'p' || !v.camera.perspective)) viewerKey(&v, key);
    if (r->cameraGiven) {
        v.camera.AziCam = r->camera[0];
        v.camera.SitCam = r->camera[1];
        v.camera.DistCam = r->camera[2];
    }
    if (r->lightGiven) {
        v.light.AziSol = r->light[0];
        v.light.SitSol = r->light[1];
        v.light.DistSol = r->light[2];
        viewerUpdateLight(&v);
    }
    return v;
}

// The tool point of v's frame (base frame) appended to a trace's points.
void tracePoint(std::vector<double> *points, const Viewer *v)
{
    const ToolPose p = toolPose(v);
    points->insert(points->end(), {p.x, p.y, p.z});
}

// The ghosts' rows as the scene draws them, AXE_COUNT values each: a row of six takes v's gripper
// opening.
std::vector<double> ghostRows(const KvoShotRequest *r, const Viewer *v)
{
    std::vector<double> rows;
    for (long i = 0; r->ghosts && i < r->ghostCount; ++i) {
        const double *g = r->ghosts + i * r->ghostCols;
        rows.insert(rows.end(), g, g + r->ghostCols);
        if (r->ghostCols < AXE_COUNT) rows.push_back(v->model.axe[AXE_COUNT - 1]);
    }
    return rows;
}

unsigned linesOf(const KvoShotRequest *r)
{
    switch (r->overlay) {
    case KVO_SHOT_OVERLAY_NONE:
        return 0;
    case KVO_SHOT_OVERLAY_JOINTS:
        return 2;
    case KVO_SHOT_OVERLAY_TOOL:
        return 1;
    }
    return OVERLAY_ALL_LINES;
}

static_assert((int)KVO_SHOT_ELLIPSOID_VELOCITY == (int)ELLIPSOID_VELOCITY &&
                  (int)KVO_SHOT_ELLIPSOID_FORCE == (int)ELLIPSOID_FORCE,
              "the request's ellipsoid is the annotations' own");

// The look of the request's pictures; background and annotate receive what it points to.
ShotLook lookOf(const KvoShotRequest *r, float background[4], AnnotateOptions *annotate)
{
    ShotLook look = shotWindowLook;
    *annotate = AnnotateOptions{r->ellipsoid, r->singular, r->axes};
    look.annotate = annotate;
    look.lines = linesOf(r);
    look.scale = scaleOf(r);
    look.transparent = r->background == KVO_SHOT_BACKGROUND_NONE;
    if (r->background == KVO_SHOT_BACKGROUND_RGB) {
        for (int i = 0; i < 3; ++i) background[i] = r->backgroundRgb[i] / 255.0f;
        background[3] = 1;
        look.background = background;
    }
    return look;
}

// The largest fitted distance over the frames a replay reaches, and over the ghosts drawn with
// them.
struct Reach {
    unsigned lines;
    double distCam;
};

void reachFrame(void *user, const Viewer *v)
{
    Reach *r = (Reach *)user;
    const double D = fitDistance(v, r->lines);
    r->distCam = D > 0 && r->distCam >= 0 ? fmax(r->distCam, D) : -1;
}

// Each ghost (ghostRows') in v's state, into reach: a ghost is an arm the frame shows too.
void reachGhosts(Reach *reach, const Viewer *v, const std::vector<double> &ghosts)
{
    if (ghosts.empty()) return;
    Viewer at = *v;
    for (size_t i = 0; i < ghosts.size(); i += AXE_COUNT) {
        memcpy(at.model.axe, &ghosts[i], AXE_COUNT * sizeof ghosts[i]);
        reachFrame(reach, &at);
    }
}

// --fit on v, its ghosts in the frame too: its DistCam the fitted one. 0, or -1 with the reason.
int fitted(Viewer *v, unsigned lines, const std::vector<double> &ghosts, char *msg, size_t size)
{
    Reach reach = {lines, 0};
    reachFrame(&reach, v);
    reachGhosts(&reach, v, ghosts);
    if (reach.distCam > 0) {
        v->camera.DistCam = reach.distCam;
        return 0;
    }
    snprintf(msg, size,
             "fit: a window of %d x %d pixels leaves no room for the arm between its "
             "lines of text",
             v->windows.winW, v->windows.winH);
    return -1;
}

// The angles each frame leaves for the next, as the viewer carries them: before holds the ones the
// last frame started from, so that drawing it again gives the same frame. points, unless null,
// receives each frame's tool point.
struct Angles {
    Vec3 before, last;
    std::vector<double> *points;
};

void angleFrame(void *user, const Viewer *v)
{
    Angles *a = (Angles *)user;
    a->before = a->last;
    a->last = v->model.toolAngles;
    if (a->points) tracePoint(a->points, v);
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
// message then, SHOT_STOPPED for a replay the request's stop ended, else 0.
int limitEnds(const Replay *r, char *msg, size_t size)
{
    if (r->stopped) return SHOT_STOPPED;
    if (r->noFrame)
        snprintf(msg, size, "%s\n", NQMAX_MESSAGE);
    else if (r->limit)
        snprintf(msg, size, "%s", kinResultText(r->limit));
    else
        return 0;
    return SHOT_VIEWER_ENDS;
}

// Replays keys on v with their frames counted, not drawn: the angles the last two frames left.
// *ended receives the replay's ends (Replay::limit, Replay::noFrame, Replay::stopped); points,
// unless null, the tool point of the start frame and of every key's.
Angles replayAngles(Viewer *v, const char *keys, const KvoShotStop *stop, int *escape,
                    Replay *ended, std::vector<double> *points = nullptr)
{
    Angles a = {v->model.toolAngles, v->model.toolAngles, nullptr};
    Viewer start = *v;
    OverlayText text;
    overlayOf(&text, &start);
    a.last = start.model.toolAngles;
    if (points) tracePoint(points, &start);
    a.points = points;
    Replay r;
    const Trace trace = {nullptr, 0, angleFrame, &a, stop};
    replayKeys(&r, v, &text, keys, &trace);
    if (escape) *escape = r.escape;
    ended->limit = r.limit;
    ended->noFrame = r.noFrame;
    ended->stopped = r.stopped;
    return a;
}

// The movie's frames, drawn as the replay reaches them.
struct Movie {
    ShotFrames *f;
    ShotVideo *video;
    const KvoShotStop *stop;
    Vec3 angles;
    std::vector<unsigned char> rgb;
    int failed;   // 0, or the first failure's result (-1, SHOT_VIEWER_ENDS)
    char *msg;
    size_t size;
    std::vector<double> ghosts;   // ghostRows'
    int tracing;                  // the request's trace
    std::vector<double> trace;    // the tool points of the frames so far, this one's last
    ShotLook look;
    double distCam;   // with --fit, every frame's DistCam; else 0
};

int movieFrame(Movie *m, const Viewer *v)
{
    if (m->failed) return m->failed;
    if (m->stop && m->stop->load(std::memory_order_relaxed)) return m->failed = SHOT_STOPPED;
    if (m->tracing) tracePoint(&m->trace, v);
    Viewer fit;
    if (m->distCam > 0) {   // one distance for the whole motion: the camera does not jump
        fit = *v;
        fit.camera.DistCam = m->distCam;
        v = &fit;
    }
    const ShotExtras extras = {m->ghosts.data(), (long)m->ghosts.size() / AXE_COUNT,
                               m->trace.data(), (long)m->trace.size() / 3};
    ShotLook look = m->look;   // this frame's extras: the trace so far
    look.extras = &extras;
    m->failed = shotDrawMain(m->f, v, &m->angles, m->rgb.data(), m->msg, m->size, &look);
    if (!m->failed && videoFrame(m->video, m->rgb.data(), m->msg, m->size)) m->failed = -1;
    return m->failed;
}

void movieKey(void *user, const Viewer *v)
{
    movieFrame((Movie *)user, v);
}

// The grid of r->solutionsTool's configurations: branch b's frame as look draws it, labelled, in
// column b % 4 of row b / 4; a branch without a configuration of its own is its label on white.
// v holds the scene the keys left.
int solutionsGrid(ShotFrames *f, const KvoShotRequest *r, Viewer *v, const ShotLook *look,
                  unsigned char *rgb, char *msg, size_t size)
{
    SolutionsInfo s;
    if (solutionsOfTool(&s, v, &r->solutionsTool, nullptr) != CLOSED_ARM_DERIVED) {
        snprintf(msg, size, "%s", closedArmText(s.derived));
        return -1;
    }
    const int k = look->scale > 1 ? look->scale : 1, channels = look->transparent ? 4 : 3;
    const int cw = v->windows.winW * k, ch = v->windows.winH * k;
    const size_t gridRow = (size_t)cw * SHOT_GRID_COLUMNS * channels,
                 cellRow = (size_t)cw * channels;
    std::vector<unsigned char> cell(cellRow * ch);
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
        ShotLook labelled = *look;
        labelled.label = label;
        labelled.labelLines = 2;
        labelled.blank = !s.all.valid[b];
        Viewer w = *v;
        if (s.all.valid[b]) memcpy(w.model.axe, s.axe[b], sizeof s.axe[b]);   // the gripper stays
        Vec3 angles = w.model.toolAngles;
        const int drawn = shotDrawMain(f, &w, &angles, cell.data(), msg, size, &labelled);
        if (drawn) return drawn;
        unsigned char *at = rgb + (size_t)(b / SHOT_GRID_COLUMNS) * ch * gridRow +
                            (size_t)(b % SHOT_GRID_COLUMNS) * cellRow;
        for (int y = 0; y < ch; ++y) memcpy(at + y * gridRow, &cell[y * cellRow], cellRow);
    }
    return 0;
}

}   // namespace

void shotSize(const KvoShotRequest *r, int *w, int *h)
{
    const Viewer &s = viewerStartRecord();
    const int k = scaleOf(r);
    *w = r->w > 0 ? r->w : k * (r->window == KVO_SHOT_HELP ? s.windows.helpW : s.windows.winW);
    *h = r->h > 0 ? r->h : k * (r->window == KVO_SHOT_HELP ? s.windows.helpH : s.windows.winH);
    if (r->solutions && r->window != KVO_SHOT_HELP) *w *= SHOT_GRID_COLUMNS, *h *= SHOT_GRID_ROWS;
}

int shotChannels(const KvoShotRequest *r)
{
    return r->window != KVO_SHOT_HELP && r->background == KVO_SHOT_BACKGROUND_NONE ? 4 : 3;
}

int shotCheck(const KvoShotRequest *r, char *msg, size_t size)
{
    const int k = r->scale;
    if (r->window == KVO_SHOT_HELP && kvoShotMainOnly(r))
        return snprintf(msg, size, "%s", KVO_SHOT_MAIN_ONLY), -1;
    if (k < 0 || k > KVO_SHOT_SCALE_MAX)
        return snprintf(msg, size, "scale: %d is not 1 to %d", k, KVO_SHOT_SCALE_MAX), -1;
    if (k > 1 && (r->w % k || r->h % k))
        return snprintf(msg, size, "size: %d x %d is not a whole number of pixels of scale %d",
                        r->w, r->h, k),
               -1;
    if (r->view < KVO_SHOT_VIEW_KEPT || r->view > KVO_SHOT_VIEW_PERSPECTIVE ||
        r->overlay < KVO_SHOT_OVERLAY_ALL || r->overlay > KVO_SHOT_OVERLAY_TOOL ||
        r->background < KVO_SHOT_BACKGROUND_VIEWER || r->background > KVO_SHOT_BACKGROUND_NONE)
        return snprintf(msg, size, "a view, overlay or background this library does not know"), -1;
    for (int i = 0; i < 3; ++i)
        if ((r->cameraGiven && !isfinite(r->camera[i])) ||
            (r->lightGiven && !isfinite(r->light[i])))
            return snprintf(msg, size, "camera and light: finite values only"), -1;
    if (r->cameraGiven && !(r->camera[2] > 0))
        return snprintf(msg, size, "camera: the distance must be above 0"), -1;
    if (r->ghostCount > 0 && r->background == KVO_SHOT_BACKGROUND_NONE)
        return snprintf(msg, size, "%s", KVO_SHOT_GHOSTS_NEED_BACKGROUND), -1;
    return 0;
}

int shotPicture(ShotFrames *f, const KvoShotRequest *r, unsigned char *rgb, int *escape, char *msg,
                size_t size)
{
    int robot;
    Viewer v = startOf(r, r->window, &robot);
    const char *keys = r->start.keys;
    if (escape) *escape = 0;
    if (shotCheck(r, msg, size)) return -1;
    if (robotEnds(robot, msg, size)) return SHOT_VIEWER_ENDS;
    if (r->window == KVO_SHOT_HELP)
        return shotDrawHelp(f, v.windows.helpW, v.windows.helpH, scaleOf(r), rgb, msg, size);
    // The last frame draws from the angles the one before left (no keys: the start's).
    const std::vector<double> ghosts = ghostRows(r, &v);
    std::vector<double> trace;   // the start frame's tool point and every key's
    Replay replay = {0, 0, 0, 0, 0};
    if (keys)
        v.model.toolAngles =
            replayAngles(&v, keys, r->stop, escape, &replay, r->trace ? &trace : nullptr).before;
    if (limitEnds(&replay, msg, size)) return SHOT_VIEWER_ENDS;
    float background[4];
    AnnotateOptions annotate;
    ShotLook look = lookOf(r, background, &annotate);
    if (r->fit && fitted(&v, look.lines, ghosts, msg, size)) return -1;
    if (r->solutions) return solutionsGrid(f, r, &v, &look, rgb, msg, size);
    const ShotExtras extras = {ghosts.data(), (long)ghosts.size() / AXE_COUNT, trace.data(),
                               (long)trace.size() / 3};
    look.extras = &extras;
    return shotDrawMain(f, &v, &v.model.toolAngles, rgb, msg, size, &look);
}

int shotMovie(ShotFrames *f, const KvoShotRequest *r, const double *poses, long rows, int cols,
              ShotWrite write, void *user, GifStats *stats, char *msg, size_t size)
{
    int robot;
    Viewer v = startOf(r, KVO_SHOT_MAIN, &robot);
    if (shotCheck(r, msg, size)) return -1;
    if (r->background == KVO_SHOT_BACKGROUND_NONE)
        return snprintf(msg, size, "background none: a picture's, as a PNG with alpha"), -1;
    if (robotEnds(robot, msg, size)) return SHOT_VIEWER_ENDS;
    const char *keys = r->start.keys;
    float background[4];
    AnnotateOptions annotate;
    Movie m = {
        f,   nullptr, r->stop,          v.model.toolAngles, {}, 0,
        msg, size,    ghostRows(r, &v), r->trace,           {}, lookOf(r, background, &annotate),
        0};
    int W, H;
    shotSize(r, &W, &H);
    m.rgb.resize((size_t)W * H * 3);
    if (m.tracing && poses) m.trace.reserve(3 * (size_t)rows);
    m.video = videoBegin(r->format, W, H, r->delayMs, write, user, msg, size);
    if (!m.video) return -1;
    Replay replay = {0, 0, 0, 0, 0};
    // With --fit, one distance for every frame, the largest any frame needs: found before the
    // first frame is drawn, on a copy of the state each frame is drawn from.
    Reach reach = {m.look.lines, 0};
    if (!poses) {
        if (r->fit) {
            Viewer at = v;
            Replay counted;
            OverlayText text;
            const Trace trace = {nullptr, 0, reachFrame, &reach, r->stop};
            reachFrame(&reach, &at);
            reachGhosts(&reach, &at, m.ghosts);
            if (keys) replayKeys(&counted, &at, &text, keys, &trace);
            if (keys && counted.stopped) m.failed = SHOT_STOPPED;
            m.distCam = reach.distCam;
        }
        if (!m.failed && r->fit && m.distCam <= 0)
            m.failed = fitted(&v, m.look.lines, m.ghosts, msg, size);   // the reason
        else if (!m.failed)
            movieFrame(&m, &v);   // the start frame
        if (keys && !m.failed) {
            OverlayText text;
            // The request's stop ends the replay as well as its frames.
            const Trace trace = {nullptr, 0, movieKey, &m, r->stop};
            replayKeys(&replay, &v, &text, keys, &trace);
            if (!m.failed) m.failed = limitEnds(&replay, msg, size);
        }
    } else {
        // The keys set the scene (camera, light, selection); their frames are not drawn, but
        // the angles they carry over are.
        if (keys) m.angles = replayAngles(&v, keys, r->stop, nullptr, &replay).last;
        m.failed = limitEnds(&replay, msg, size);
        if (r->fit && !m.failed) {
            Viewer at = v;
            reachGhosts(&reach, &at, m.ghosts);
            for (long i = 0; i < rows; ++i) {
                memcpy(at.model.axe, poses + i * cols, cols * sizeof *poses);
                reachFrame(&reach, &at);
            }
            m.distCam = reach.distCam;
            if (m.distCam <= 0) m.failed = fitted(&v, m.look.lines, m.ghosts, msg, size);
        }
        for (long i = 0; i < rows && !m.failed; ++i) {
            memcpy(v.model.axe, poses + i * cols, cols * sizeof *poses);
            movieFrame(&m, &v);
        }
    }
    const int ended = videoEnd(m.video, stats, m.failed ? nullptr : msg, m.failed ? 0 : size);
    return m.failed ? m.failed : ended ? -1 : 0;
}

// SPDX-License-Identifier: MIT
// pose/cli.cpp -- kvo_pose's command line: explains a pose of the arm with the viewer's own
// kinematics, jog and key rules, or replays keys through them. Text, or JSON with --json. The
// options are read in options.cpp; the outputs are written by help.cpp, report.cpp, json.cpp and
// trace.cpp; this file runs the modes.
#include "pose/cli.h"

#include "pose/explain.h"
#include "pose/help.h"
#include "pose/json.h"
#include "pose/keyseq.h"
#include "pose/options.h"
#include "pose/poseinfo.h"
#include "pose/replay.h"
#include "pose/report.h"
#include "pose/solutions.h"
#include "pose/trace.h"
#include "pose/urdf.h"

#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/closedform.h"
#include "kinematics/kinematics.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// A limit of the solver (an arm whose joint count it cannot take) ends the viewer with its
// message on standard output and status 1; so it ends kvo_pose. Returns 1 then, else 0.
int limitEnds(FILE *out, int oki)
{
    if (!kinLimit(oki)) return 0;
    fputs(kinResultText(oki), out);
    return 1;
}

// A frame the viewer cannot draw (overlayOf) ends it with NQMAX_MESSAGE and a line end on
// standard output and status 1; so it ends kvo_pose. Returns 1 then, else 0.
int frameEnds(FILE *out, int drawn)
{
    if (drawn) return 0;
    fprintf(out, "%s\n", NQMAX_MESSAGE);
    return 1;
}

// The limit among the jogs' results, or 0.
int jogLimit(const JogInfo jog[POSE_JOG_KEYS])
{
    for (int n = 0; n < POSE_JOG_KEYS; ++n)
        if (kinLimit(jog[n].oki)) return jog[n].oki;
    return 0;
}

// --explain's analysis of the pose v holds: info and the way out among the key presses. Returns
// 1 when a candidate ended on the solver's limit (its message written), else 0.
int explained(FILE *out, const Options *o, const Viewer *v, PoseInfo *info, PoseWays *ways)
{
    if (!o->explain) return 0;
    poseAnalyse(info, &v->model.robot, v->model.axe);
    return limitEnds(out, poseWays(ways, v)->limit);
}

// --explain's output after the pose's own: text, or the JSON members.
void explainWrite(FILE *out, const Options *o, const PoseInfo *info, const PoseWays *ways)
{
    ExplainText text;
    if (!o->explain) return;
    if (o->json)
        jsonExplain(out, info, ways);
    else
        reportExplain(out, explainText(&text, info, ways));
}

int runKeys(FILE *out, const Options *o, Viewer *v, const std::atomic<bool> *stop)
{
    OverlayText text;
    JogInfo jog[POSE_JOG_KEYS];
    Replay r;
    const Trace trace = {o->trace ? out : nullptr, o->json, nullptr, nullptr, stop};
    optionsStart(v, &o->start);
    if (o->trace && !o->json) fputs(traceHeader, out);
    replayKeys(&r, v, &text, o->start.keys, &trace);
    if (r.stopped) return POSE_STOPPED;
    if (frameEnds(out, !r.noFrame) || limitEnds(out, r.limit)) return 1;
    if (o->trace) return 0;
    if (o->jog)
        poseJogs(jog, &v->model.robot, &v->model.toolFrame, v->model.linStep, v->model.angStep,
                 v->model.dQl, v->model.axe);
    if (o->jog && limitEnds(out, jogLimit(jog))) return 1;
    PoseInfo info;
    PoseWays ways;
    if (explained(out, o, v, &info, &ways)) return 1;
    const PoseWays *column = o->explain ? &ways : nullptr;
    if (o->json) {
        jsonKeys(out, v, &text, &r, o->start.keys);
        explainWrite(out, o, &info, &ways);
        if (o->jog) jsonJogs(out, jog, column);
        fputs("}\n", out);
        return 0;
    }
    for (int i = 0; i < OVERLAY_LINES; ++i) fprintf(out, "%s\n", text.line[i]);
    if (r.escape)
        fprintf(out,
                "Escape (key %d): the viewer would end there; the %d key%s after it were not "
                "replayed.\n",
                r.escape, r.keys - r.escape, r.keys - r.escape == 1 ? "" : "s");
    explainWrite(out, o, &info, &ways);
    if (o->jog) {
        fputc('\n', out);
        reportJogs(out, jog, v->model.dQl, column);
    }
    return 0;
}

int runPose(FILE *out, const Options *o, Viewer *v)
{
    OverlayText text;
    JogInfo jog[POSE_JOG_KEYS];
    PoseInfo info;
    // 6 values keep the start's gripper.
    memcpy(v->model.axe, o->values, o->count * sizeof o->values[0]);
    v->model.dQl = o->start.dQl;
    if (frameEnds(out, overlayOf(&text, v))) return 1;
    poseAnalyse(&info, &v->model.robot, v->model.axe);
    if (o->jog)
        poseJogs(jog, &v->model.robot, &v->model.toolFrame, v->model.linStep, v->model.angStep,
                 v->model.dQl, v->model.axe);
    if (o->jog && limitEnds(out, jogLimit(jog))) return 1;
    PoseWays ways;
    if (explained(out, o, v, &info, &ways)) return 1;
    const PoseWays *column = o->explain ? &ways : nullptr;
    if (o->json) {
        jsonPose(out, v, &text, &info);
        explainWrite(out, o, &info, &ways);
        if (o->jog) jsonJogs(out, jog, column);
        fputs("}\n", out);
        return 0;
    }
    reportPose(out, &text, &info);
    explainWrite(out, o, &info, &ways);
    if (o->jog) {
        fputc('\n', out);
        reportJogs(out, jog, v->model.dQl, column);
    }
    return 0;
}

// --solutions: the tool pose's configurations. The closed form's refusal of the rows is the
// program's end, its French message on standard output, status 1.
int runSolutions(FILE *out, const Options *o, const Viewer *v)
{
    SolutionsInfo s;
    const int derived =
        solutionsFind(&s, v, o->values, o->start.fromCount ? o->start.from : nullptr);
    if (derived != CLOSED_ARM_DERIVED) {
        fprintf(out, "%s\n", closedArmText(derived));
        return 1;
    }
    if (limitEnds(out, s.oki)) return 1;
    if (o->json)
        jsonSolutions(out, &s);
    else
        reportSolutions(out, &s);
    return 0;
}

// A write to out failed: the cause on err; status 1.
int writeFailed(FILE *err)
{
    fprintf(err, "kvo_pose: the output could not be written: %s\n",
            errno ? strerror(errno) : "write error");
    return 1;
}

}   // namespace

int poseMain(int argc, char **argv, FILE *in, FILE *out, FILE *err)
{
    return poseMain(argc, argv, in, out, err, nullptr);
}

int poseMain(int argc, char **argv, FILE *in, FILE *out, FILE *err, const std::atomic<bool> *stop)
{
    Options o = optionsDefaults;
    Args a = {argc, argv, 1, err, nullptr};
    if (optionsParse(&o, &a)) return 2;
    // --keys -: the names are read once, whole, and then taken as an argument would be.
    char *input = nullptr;
    const char *&keys = o.start.keys;
    const int fromInput = keys && in && strcmp(keys, "-") == 0 && !o.help && !o.version;
    if (fromInput && keysRead(&a, in, &input)) return 2;
    if (fromInput) keys = input;
    if (keys && keysCheck(&a, keys, fromInput)) {
        free(input);
        return 2;
    }

    int robot;
    Viewer v = viewerStartRecord(&robot);   // a copy: nothing of one call reaches the next
    if (robot != ROBOT_BUILT) {             // as the viewer's start-up ends: its message, status 1
        errno = 0;
        fputs(robotText(robot), out);
        free(input);
        return fflush(out) != 0 || ferror(out) ? writeFailed(err) : 1;
    }
    // A scale that takes a length out of the doubles' range is refused before anything is written.
    const int fits = o.urdf && !o.help && !o.version ? urdfScaleFits(&v, o.scale) : 0;
    if (fits) {
        char q[QUOTED_SIZE];
        argsFail(&a, "--scale: %s is too %s: some lengths would %s", argQuoted(q, o.scaleArg),
                 fits > 0 ? "large" : "small", fits > 0 ? "overflow" : "become 0");
        free(input);
        return 2;
    }
    errno = 0;       // a failed write below leaves its cause here
    int ended = 0;   // 1: the solver's limit ended the run, its message written; or POSE_STOPPED
    if (o.help)
        helpWrite(out);
    else if (o.version)
        versionWrite(out);
    else if (o.urdf)
        urdfWrite(out, &v, o.scale);
    else if (o.solutions)
        ended = runSolutions(out, &o, &v);
    else if (keys)
        ended = runKeys(out, &o, &v, stop);
    else
        ended = runPose(out, &o, &v);
    free(input);

    // A stream keeps its first write error: one check at the end sees every lost byte.
    if (ended == POSE_STOPPED) return ended;
    if (fflush(out) != 0 || ferror(out)) return writeFailed(err);
    return ended;
}

int poseMain(int argc, char **argv, FILE *out, FILE *err)
{
    return poseMain(argc, argv, nullptr, out, err);
}

namespace {

// poseCapture's work: in is null or the input stream.
int capture(int argc, char **argv, FILE *in, std::string *out, std::string *err,
            const std::atomic<bool> *stop)
{
    char *outBuf = nullptr, *errBuf = nullptr;
    size_t outSize = 0, errSize = 0;
    FILE *o = open_memstream(&outBuf, &outSize), *e = open_memstream(&errBuf, &errSize);
    const int status = o && e ? poseMain(argc, argv, in, o, e, stop) : -1;
    // The buffers and sizes are valid once the streams are closed.
    if (o) fclose(o);
    if (e) fclose(e);
    if (status == -1)
        out->clear(), err->clear();
    else
        out->assign(outBuf, outSize), err->assign(errBuf, errSize);
    free(outBuf);
    free(errBuf);
    return status;
}

}   // namespace

int poseCapture(int argc, char **argv, std::string *out, std::string *err)
{
    return capture(argc, argv, nullptr, out, err, nullptr);
}

int poseCapture(int argc, char **argv, std::string *out, std::string *err,
                const std::atomic<bool> *stop)
{
    return capture(argc, argv, nullptr, out, err, stop);
}

int poseCapture(int argc, char **argv, const std::string &in, std::string *out, std::string *err)
{
    // fmemopen reads the bytes in place; an empty input is a stream at its end at once.
    FILE *i = fmemopen((void *)in.data(), in.size(), "r");
    const int status = i ? capture(argc, argv, i, out, err, nullptr) : -1;
    if (i)
        fclose(i);
    else
        out->clear(), err->clear();
    return status;
}

// SPDX-License-Identifier: MIT
// kvo_shot's pictures for a lecture, drawn with no display (Mesa's EGL), each held to a picture it
// claims to equal: the camera, the light and the preset views given as values against the key
// sequences that reach the same values; --fit over a table of poses and views, with no arm pixel
// on the border or in a row of text; --scale K against the window's picture in K x K blocks (as
// the page shows it on a screen of K device pixels a pixel); --overlay against the window with
// its text masked; --background against the window's background pixels.
#include "shot/capi.h"
#include "shot/fit.h"
#include "shot/shot.h"
#include "shot/windows.h"
#include "pose/options.h"

#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct Picture {
    int w = 0, h = 0, channels = 3;
    std::vector<unsigned char> px;
    const unsigned char *at(int x, int y) const
    {
        return px.data() + ((size_t)y * w + x) * channels;
    }
};

class Lecture : public testing::Test {
  protected:
    static ShotFrames *frames;
    static void SetUpTestSuite()
    {
        frames = shotFramesNew();
    }
    static void TearDownTestSuite()
    {
        shotFramesFree(frames);
    }

    static KvoShotRequest request(const char *keys = nullptr)
    {
        KvoShotRequest r = {};
        r.size = sizeof r;
        r.start = optionsDefaults.start;
        r.start.keys = keys;
        r.window = KVO_SHOT_MAIN;
        return r;
    }

    static Picture draw(const KvoShotRequest &r)
    {
        Picture p;
        shotSize(&r, &p.w, &p.h);
        p.channels = shotChannels(&r);
        p.px.resize((size_t)p.w * p.h * p.channels);
        char msg[512] = "";
        EXPECT_EQ(0, shotPicture(frames, &r, p.px.data(), nullptr, msg, sizeof msg)) << msg;
        return p;
    }

    // How many pixels differ.
    static long differing(const Picture &a, const Picture &b)
    {
        EXPECT_EQ(a.w, b.w);
        EXPECT_EQ(a.h, b.h);
        EXPECT_EQ(a.channels, b.channels);
        if (a.px.size() != b.px.size()) return -1;
        long n = 0;
        for (size_t i = 0; i < a.px.size(); i += a.channels)
            n += memcmp(&a.px[i], &b.px[i], a.channels) != 0;
        return n;
    }
};
ShotFrames *Lecture::frames;

bool black(const unsigned char *p)
{
    return p[0] == 0 && p[1] == 0 && p[2] == 0;
}

// Keys and the values they reach, one row each: the picture of the values is the picture of the
// keys, pixel for pixel (the overlay's lines, which print them, included).
struct ValuesRow {
    const char *keys;
    int view;
    int camera;
    double c[3];
    int light;
    double l[3];
};

TEST_F(Lecture, ValuesDrawWhatTheirKeysDraw)
{
    const ValuesRow rows[] = {
        {"Left Left Up", 0, 1, {56, 23.5, 10}, 0, {}},
        {"Right Right Right Down Down E E E E", 0, 1, {53.5, 22, 9.9}, 0, {}},
        {"e e e e e e e e", 0, 1, {55, 23, 10.2}, 0, {}},
        {"PageUp Home Home Insert", 0, 0, {}, 1, {91, 60.5, 14.75}},
        {"End End PageDown Delete Delete", 0, 0, {}, 1, {89, 59.5, 15.5}},
        {"f", KVO_SHOT_VIEW_FRONT, 0, {}, 0, {}},
        {"F", KVO_SHOT_VIEW_BACK, 0, {}, 0, {}},
        {"c", KVO_SHOT_VIEW_RIGHT, 0, {}, 0, {}},
        {"C", KVO_SHOT_VIEW_LEFT, 0, {}, 0, {}},
        {"d", KVO_SHOT_VIEW_ABOVE, 0, {}, 0, {}},
        {"D", KVO_SHOT_VIEW_BELOW, 0, {}, 0, {}},
        {"f p", KVO_SHOT_VIEW_PERSPECTIVE, 0, {}, 0, {}},
        {"d Left Left Up", KVO_SHOT_VIEW_ABOVE, 1, {-89, 90.5, 10}, 0, {}},
        {"C E E Home", KVO_SHOT_VIEW_LEFT, 1, {90, 0, 9.95}, 1, {90.5, 60, 15}},
    };
    for (const ValuesRow &row : rows) {
        KvoShotRequest values = request();
        values.view = row.view;
        values.cameraGiven = row.camera;
        values.lightGiven = row.light;
        memcpy(values.camera, row.c, sizeof row.c);
        memcpy(values.light, row.l, sizeof row.l);
        EXPECT_EQ(0, differing(draw(values), draw(request(row.keys)))) << row.keys;
    }
    // The keys then start from the values: a camera's values, then Left, as Left Left Left.
    KvoShotRequest then = request("Left");
    then.cameraGiven = 1;
    const double c[3] = {56, 23, 10};
    memcpy(then.camera, c, sizeof c);
    EXPECT_EQ(0, differing(draw(then), draw(request("Left Left Left"))));
}

struct FitRow {
    const char *name;
    double axe[7];
};

// --fit over poses and views: on no background (alpha 0) with its text, every opaque pixel that
// is not the text's black is the arm's (the arm's shading never reaches black); none of them on
// the border, none in a row that holds text, and the arm spans most of the room between.
TEST_F(Lecture, FitKeepsTheArmClearOfTheBorderAndTheText)
{
    const FitRow poses[] = {
        {"start", {0, 60, -120, 0, 60, 0, 40}},
        {"stretched", {0, 0, 0, 0, 0, 0, 40}},
        {"stretched elbow", {0, 60, 0, 0, 60, 0, 40}},
        {"elbow singular", {0, 0, 0, 0, 60, 0, 40}},
        {"folded", {30, 100, -160, 45, -90, 20, 80}},
        {"reaching sideways", {90, 0, 0, 0, 0, 0, 40}},
        {"reaching up", {0, 90, 0, 0, 0, 0, 40}},
        {"reaching through the floor", {0, -90, 0, 0, 0, 0, 40}},
        {"reaching down and back", {180, 120, 20, 0, 40, 0, 40}},
    };
    struct View {
        int view, camera;
        double c[3];
        int w, h;
    };
    const View views[] = {
        {KVO_SHOT_VIEW_KEPT, 0, {}, 0, 0},
        {KVO_SHOT_VIEW_FRONT, 0, {}, 0, 0},
        {KVO_SHOT_VIEW_BACK, 0, {}, 0, 0},
        {KVO_SHOT_VIEW_RIGHT, 0, {}, 0, 0},
        {KVO_SHOT_VIEW_LEFT, 0, {}, 0, 0},
        {KVO_SHOT_VIEW_ABOVE, 0, {}, 0, 0},
        {KVO_SHOT_VIEW_BELOW, 0, {}, 0, 0},
        {KVO_SHOT_VIEW_KEPT, 1, {-120, -35, 3}, 0, 0},
        {KVO_SHOT_VIEW_KEPT, 1, {10, 80, 10}, 400, 600},
        {KVO_SHOT_VIEW_FRONT, 0, {}, 1000, 300},
    };
    for (const FitRow &pose : poses)
        for (const View &view : views) {
            KvoShotRequest r = request();
            r.start.fromCount = 7;
            memcpy(r.start.from, pose.axe, sizeof pose.axe);
            r.view = view.view;
            r.cameraGiven = view.camera;
            memcpy(r.camera, view.c, sizeof view.c);
            r.w = view.w, r.h = view.h;
            r.fit = 1;
            r.background = KVO_SHOT_BACKGROUND_NONE;
            const Picture p = draw(r);
            std::vector<bool> text(p.h, false);
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x)
                    text[y] = text[y] || (black(p.at(x, y)) && p.at(x, y)[3]);
            long border = 0, underText = 0;
            int x0 = p.w, x1 = -1, y0 = p.h, y1 = -1, room = 0;
            for (int y = 0; y < p.h; ++y) {
                room += !text[y];
                for (int x = 0; x < p.w; ++x) {
                    const unsigned char *px = p.at(x, y);
                    if (!px[3] || black(px)) continue;
                    border += x == 0 || y == 0 || x == p.w - 1 || y == p.h - 1;
                    underText += text[y];
                    x0 = std::min(x0, x), x1 = std::max(x1, x);
                    y0 = std::min(y0, y), y1 = std::max(y1, y);
                }
            }
            const std::string what = std::string(pose.name) + ", view " +
                                     std::to_string(view.view) + ", camera " +
                                     std::to_string(view.camera) + " " + std::to_string(p.w);
            EXPECT_EQ(0, border) << what;
            EXPECT_EQ(0, underText) << what;
            // Framed, not lost in the middle: the arm reaches across half the room one way or
            // the other. From below, the floor plate, which is framed too, shows no face (its
            // underside is open), and an arm reaching up is seen end on: no such bound there.
            if (view.view != KVO_SHOT_VIEW_BELOW) {
                EXPECT_TRUE(x1 - x0 > 0.5 * p.w || y1 - y0 > 0.5 * room)
                    << what << ": the arm spans " << x1 - x0 << " x " << y1 - y0;
            }
        }
}

// Without --fit the arm leaves the frame: the docs' stretched elbow in the start view, and the
// preset views' box cut by an arm reaching sideways (2.37) or up (3.87). --fit mends each.
TEST_F(Lecture, WithoutFitTheArmLeavesTheFrame)
{
    const struct {
        double axe[7];
        int view;
    } rows[] = {
        {{0, 60, 0, 0, 60, 0, 40}, KVO_SHOT_VIEW_KEPT},
        {{0, 0, 0, 0, 0, 0, 40}, KVO_SHOT_VIEW_FRONT},
        {{0, 90, 0, 0, 0, 0, 40}, KVO_SHOT_VIEW_LEFT},
    };
    for (const auto &row : rows)
        for (int fit = 0; fit < 2; ++fit) {
            KvoShotRequest r = request();
            r.start.fromCount = 7;
            memcpy(r.start.from, row.axe, sizeof row.axe);
            r.view = row.view;
            r.fit = fit;
            r.overlay = KVO_SHOT_OVERLAY_NONE;
            r.background = KVO_SHOT_BACKGROUND_NONE;
            const Picture p = draw(r);
            long border = 0;
            for (int x = 0; x < p.w; ++x) border += p.at(x, 0)[3] + p.at(x, p.h - 1)[3] != 0;
            for (int y = 0; y < p.h; ++y) border += p.at(0, y)[3] + p.at(p.w - 1, y)[3] != 0;
            EXPECT_EQ(fit, border == 0) << "view " << row.view << ", fit " << fit;
        }
}

// Scale K: the scene of a window K times as large (the same aspect, so the same projection), and
// over it each pixel of the window's text as a K x K block of black, as the page shows the
// window's pixels on a screen of K device pixels a pixel. The help window is all text: its
// pixels in blocks.
TEST_F(Lecture, ScaleDrawsTheTextInBlocks)
{
    const struct {
        int k, w, h;   // the picture's size
        const char *keys;
    } rows[] = {{2, 1920, 1080, nullptr},
                {3, 1440, 1152, "x x f Left"},
                {4, 1600, 1200, "d"},
                {1, 720, 576, nullptr}};
    for (const auto &row : rows) {
        KvoShotRequest r = request(row.keys);
        r.w = row.w, r.h = row.h, r.scale = row.k;
        const Picture big = draw(r);
        KvoShotRequest window = request(row.keys);
        window.w = row.w / row.k, window.h = row.h / row.k;
        const Picture small = draw(window);
        window.overlay = KVO_SHOT_OVERLAY_NONE;
        const Picture smallScene = draw(window);
        KvoShotRequest scene = request(row.keys);
        scene.w = row.w, scene.h = row.h, scene.overlay = KVO_SHOT_OVERLAY_NONE;
        Picture want = draw(scene);
        long textPixels = 0;
        for (int y = 0; y < small.h; ++y)
            for (int x = 0; x < small.w; ++x) {
                if (!memcmp(small.at(x, y), smallScene.at(x, y), 3)) continue;
                ++textPixels;
                for (int i = 0; i < row.k; ++i)
                    memset(want.px.data() + (((size_t)y * row.k + i) * want.w + x * row.k) * 3, 0,
                           row.k * 3);
            }
        EXPECT_GT(textPixels, 1000);
        EXPECT_EQ(0, differing(big, want)) << "scale " << row.k;
    }
    for (int k = 1; k <= KVO_SHOT_SCALE_MAX; ++k) {
        KvoShotRequest r = request();
        r.window = KVO_SHOT_HELP;
        r.scale = k;
        const Picture big = draw(r);
        r.scale = 1;
        const Picture small = draw(r);
        ASSERT_EQ(small.w * k, big.w);
        ASSERT_EQ(small.h * k, big.h);
        long off = 0;
        for (int y = 0; y < big.h; ++y)
            for (int x = 0; x < big.w; ++x)
                off += memcmp(big.at(x, y), small.at(x / k, y / k), 3) != 0;
        EXPECT_EQ(0, off) << "help at scale " << k;
    }
}

// The rows line k (0 to 3, top line first) of the status lines covers in a picture h rows high,
// top row 0: its glyphs stand 10 rows above the baseline and 3 below.
bool inLine(int k, int y, int h)
{
    const int baselines[4] = {h - 15, h - 30, 18, 3};
    const int row = h - 1 - y;   // from the bottom, as GL counts
    return row >= baselines[k] - 3 && row <= baselines[k] + 10;
}

// --overlay: the window with the text rows of the lines left out masked, the lines drawn as in
// the window; none has no text at all.
TEST_F(Lecture, OverlayShowsTheLinesAsked)
{
    const Picture all = draw(request("x 2 + Left"));
    KvoShotRequest r = request("x 2 + Left");
    r.overlay = KVO_SHOT_OVERLAY_NONE;
    const Picture none = draw(r);
    const struct {
        int overlay;
        unsigned lines;
    } rows[] = {
        {KVO_SHOT_OVERLAY_NONE, 0}, {KVO_SHOT_OVERLAY_TOOL, 1}, {KVO_SHOT_OVERLAY_JOINTS, 2}};
    for (const auto &row : rows) {
        r.overlay = row.overlay;
        const Picture p = draw(r);
        long wrong = 0, masked = 0;
        for (int y = 0; y < p.h; ++y) {
            bool shown = false, text = false;
            for (int k = 0; k < 4; ++k) {
                shown = shown || (row.lines & 1u << k && inLine(k, y, p.h));
                text = text || inLine(k, y, p.h);
            }
            for (int x = 0; x < p.w; ++x) {
                const unsigned char *want = shown ? all.at(x, y) : none.at(x, y);
                wrong += memcmp(p.at(x, y), want, 3) != 0;
                // Outside the text rows every picture is the window's.
                if (!text) masked += memcmp(p.at(x, y), all.at(x, y), 3) != 0;
                if (row.lines == 0) wrong += black(p.at(x, y));
            }
        }
        EXPECT_EQ(0, wrong) << "overlay " << row.overlay;
        EXPECT_EQ(0, masked) << "overlay " << row.overlay;
    }
    EXPECT_GT(differing(all, none), 2000);
}

// --background: the window's pale cyan replaced, everything else as the window draws it; none
// gives alpha 0 exactly where the window shows its background.
TEST_F(Lecture, BackgroundReplacesTheWindowsOwn)
{
    for (const char *keys : {(const char *)nullptr, "d x x", "c 2 - - -"}) {
        const Picture window = draw(request(keys));
        const unsigned char cyan[3] = {217, 242, 242};
        KvoShotRequest r = request(keys);
        r.background = KVO_SHOT_BACKGROUND_RGB;
        const unsigned char colours[][3] = {{255, 255, 255}, {16, 32, 48}};
        for (const auto &c : colours) {
            memcpy(r.backgroundRgb, c, 3);
            const Picture p = draw(r);
            long wrong = 0;
            for (int y = 0; y < p.h; ++y)
                for (int x = 0; x < p.w; ++x) {
                    const bool paper = !memcmp(window.at(x, y), cyan, 3);
                    wrong += memcmp(p.at(x, y), paper ? c : window.at(x, y), 3) != 0;
                }
            EXPECT_EQ(0, wrong);
        }
        r.background = KVO_SHOT_BACKGROUND_NONE;
        const Picture p = draw(r);
        ASSERT_EQ(4, p.channels);
        long wrong = 0, clear = 0;
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const unsigned char *q = p.at(x, y);
                const bool paper = !memcmp(window.at(x, y), cyan, 3);
                wrong += q[3] != (paper ? 0 : 255);
                if (!paper) wrong += memcmp(q, window.at(x, y), 3) != 0;
                clear += paper;
            }
        EXPECT_EQ(0, wrong);
        EXPECT_GT(clear, p.w * p.h / 2);
    }
}

}   // namespace

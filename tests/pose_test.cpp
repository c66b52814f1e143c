// SPDX-License-Identifier: MIT
// kvo_pose against the viewer and against Orocos KDL. The real program is run and its output read
// (text, and JSON with exact numbers); the expected values come from the viewer's own rules
// (viewerKey, viewerSpecial, overlayLines, cartJog) or from KDL's Jacobian with Eigen's SVD.
#include "pose/poseinfo.h"
#include "pose/cli.h"
#include "pose/explain.h"
#include "pose/options.h"
#include "pose/replay.h"

#include "viewer/keys.h"
#include "viewer/keytable.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/kinematics.h"
#include "kinematics/robotdesc.h"
#include "numeric/geom3.h"
#include "testsupport/kdlchain.h"
#include "tests/nomemory.h"
#include "tests/proc.h"

#include <gtest/gtest.h>
#include <kdl/chainfksolverpos_recursive.hpp>
#include <kdl/chainjnttojacsolver.hpp>
#include <kdl/jacobian.hpp>

#include <Eigen/LU>
#include <Eigen/SVD>
#include <algorithm>
#include <ctype.h>
#include <math.h>
#include <random>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

Output pose(const std::vector<std::string> &args, Stdout to = Stdout::File)
{
    return run(KVO_POSE, args, to);
}

// The same command line through poseMain in this process, output and messages in memory streams
// (as the Python module reads them).
Output inProcess(const std::vector<std::string> &args)
{
    std::vector<std::string> copy = args;   // poseMain takes char **, as main does
    std::vector<char *> argv{(char *)"kvo_pose"};
    for (std::string &a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    Output r{0, "", ""};
    r.status = poseCapture((int)argv.size() - 1, argv.data(), &r.out, &r.err);
    return r;
}

// The same with in as the program's standard input, which --keys - reads.
Output inProcess(const std::vector<std::string> &args, const std::string &in)
{
    std::vector<std::string> copy = args;
    std::vector<char *> argv{(char *)"kvo_pose"};
    for (std::string &a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    Output r{0, "", ""};
    r.status = poseCapture((int)argv.size() - 1, argv.data(), in, &r.out, &r.err);
    return r;
}

// --- A small JSON reader: enough to read kvo_pose's output and to reject a malformed one.

struct Json {
    enum Type { NUL, BOOL, NUMBER, STRING, ARRAY, OBJECT } type = NUL;
    double num = 0;
    std::string str;
    std::vector<Json> items;
    std::vector<std::pair<std::string, Json>> fields;

    const Json &operator[](const char *key) const
    {
        static const Json none;
        for (const auto &f : fields)
            if (f.first == key) return f.second;
        ADD_FAILURE() << "no field " << key;
        return none;
    }
    const Json &operator[](int i) const
    {
        static const Json none;
        if (i >= 0 && (size_t)i < items.size()) return items[i];
        ADD_FAILURE() << "no item " << i;
        return none;
    }
};

struct JsonReader {
    const char *p;
    bool ok = true;

    void blanks()
    {
        while (*p == ' ' || *p == '\n' || *p == '\t' || *p == '\r') ++p;
    }
    bool expect(char c)
    {
        blanks();
        if (*p != c) return ok = false;
        ++p;
        return true;
    }
    std::string string()
    {
        std::string s;
        if (!expect('"')) return s;
        for (; *p && *p != '"'; ++p) {
            if (*p != '\\') {
                s += *p;
                continue;
            }
            ++p;
            if (*p == 'u') {
                s += (char)strtol(std::string(p + 1, 4).c_str(), nullptr, 16);
                p += 4;
            } else if (*p == 'n') {
                s += '\n';
            } else {
                s += *p;
            }
        }
        expect('"');
        return s;
    }
    Json value()
    {
        Json j;
        blanks();
        if (*p == '{') {
            j.type = Json::OBJECT;
            ++p;
            blanks();
            if (*p == '}') return ++p, j;
            do {
                std::string key = string();
                expect(':');
                j.fields.emplace_back(key, value());
                blanks();
            } while (ok && *p == ',' && ++p);
            expect('}');
        } else if (*p == '[') {
            j.type = Json::ARRAY;
            ++p;
            blanks();
            if (*p == ']') return ++p, j;
            do {
                j.items.push_back(value());
                blanks();
            } while (ok && *p == ',' && ++p);
            expect(']');
        } else if (*p == '"') {
            j.type = Json::STRING;
            j.str = string();
        } else if (strncmp(p, "true", 4) == 0 || strncmp(p, "false", 5) == 0) {
            j.type = Json::BOOL;
            j.num = *p == 't';
            p += *p == 't' ? 4 : 5;
        } else if (strncmp(p, "null", 4) == 0) {
            p += 4;
        } else {
            char *end;
            j.type = Json::NUMBER;
            j.num = strtod(p, &end);
            if (end == p) ok = false;
            p = end;
        }
        return j;
    }
};

Json parseJson(const std::string &s)
{
    JsonReader r{s.c_str()};
    Json j = r.value();
    r.blanks();
    EXPECT_TRUE(r.ok && *r.p == '\0') << "not one JSON value: " << s;
    return j;
}

// --- The viewer's side.

OverlayText overlayOf(Viewer *v)
{
    OverlayText text;
    OverlayView view;
    overlayLines(&text, viewerOverlay(&view, v), &v->model.toolAngles);
    return text;
}

// One named key through the viewer's handlers, with the code the key table gives it; true for
// Escape, where the viewer ends.
bool viewerApply(Viewer *v, const std::string &name)
{
    const KeyRow *k = viewerKeyNamed(name.c_str());
    EXPECT_TRUE(k) << name;
    if (!k) return false;
    if (k->key.special) {
        viewerSpecial(v, k->key.code);
        return false;
    }
    return viewerKey(v, (unsigned char)k->key.code) != 0;
}

// The four lines the viewer shows after keys (blank-separated names), a frame drawn at start and
// after each key, as when they are typed one by one. Stops at Escape, as the viewer does.
OverlayText viewerAfter(const std::string &keys, Viewer *v)
{
    *v = viewerStartRecord();
    OverlayText text = overlayOf(v);
    for (const std::string &name : words(keys)) {
        if (viewerApply(v, name)) break;
        text = overlayOf(v);
    }
    return text;
}

std::string repeat(const char *key, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += std::string(key) + " ";
    return s;
}

struct KeysCase {
    const char *name;
    std::string keys;
};

const std::vector<KeysCase> &keysCases()
{
    // clang-format off
    static const std::vector<KeysCase> cases = {
        {"no key: the start screen",                                         ""},
        {"two jogs along x, one along y, joint 2 down twice",                "x x y 2 - -"},
        {"every Cartesian key once",                                         "x X y Y z Z l L t T r R"},
        {"preset views, back to perspective, camera turned",                 "d f p Left Left Up Down Right"},
        {"camera farther and nearer",                                        "e e E E E c C D F"},
        {"light keys, with the wraps of the page keys",                      "Delete Insert Insert " + repeat("PageUp", 241) + "Home Home End PageDown"},
        {"dQl to its floor, then a limited jog",                             repeat("v", 21) + "y y V"},
        {"the gripper opening",                                              "7 + + + - 1 +"},
        {"tool y axis straight up: Cap and Rol carried from frame to frame", "1 " + repeat("+", 20) + "5 " + repeat("+", 180) + "6 + + + + l l t"},
        {"the arm stretched: jogs fail",                                     "3 " + repeat("+", 240) + "x y z"},
        {"wrist axes aligned",                                               "5 " + repeat("-", 120) + "x r"},
        {"blanks around and between names",                                  "  x   Left\tz  "},
    };
    // clang-format on
    return cases;
}

TEST(PoseKeys, OverlayLinesAreTheViewers)
{
    for (const KeysCase &c : keysCases()) {
        SCOPED_TRACE(c.name);
        Viewer v;
        OverlayText want = viewerAfter(c.keys, &v);
        Output text = pose({"--keys", c.keys});
        ASSERT_EQ(0, text.status) << text.err;
        std::string expect;
        for (int i = 0; i < OVERLAY_LINES; ++i) expect += std::string(want.line[i]) + "\n";
        EXPECT_EQ(expect, text.out);

        Output json = pose({"--json", "--keys", c.keys});
        ASSERT_EQ(0, json.status) << json.err;
        Json j = parseJson(json.out);
        ASSERT_EQ(4u, j["overlay"].items.size());
        for (int i = 0; i < OVERLAY_LINES; ++i) EXPECT_EQ(want.line[i], j["overlay"][i].str);
        for (int k = 0; k < AXE_COUNT; ++k)
            EXPECT_EQ(v.model.axe[k], j["axe"][k].num) << "axe " << k;
        EXPECT_EQ(v.model.oki, j["oki"].num);
        EXPECT_EQ(v.model.dQl, j["dQl"].num);
        EXPECT_EQ(v.model.selAxe, j["selAxe"].num);
    }
}

// The rows above must reach what they are named after, or they test less than they claim.
TEST(PoseKeys, RowsReachTheirStates)
{
    // Tool y axis straight up after joint 5's 180 presses: the split of Cap and Rol on screen
    // comes from the earlier frames (joint 1 turned first), not from the pose alone.
    Viewer v, fresh;
    const std::string up = "1 " + repeat("+", 20) + "5 " + repeat("+", 180) + "6 + + + +";
    viewerAfter(up, &v);
    OverlayText carried = overlayOf(&v);
    fresh = v;
    fresh.model.toolAngles = Vec3{0, 0, 0};
    OverlayText alone = overlayOf(&fresh);
    EXPECT_NE(nullptr, strstr(carried.line[0], "Ass=  +90")) << carried.line[0];
    EXPECT_STRNE(alone.line[0], carried.line[0]);
    EXPECT_EQ(0u, keysCases()[8].keys.find(up));
    viewerAfter(keysCases()[9].keys, &v);
    EXPECT_LT(v.model.oki, 0);
    viewerAfter(keysCases()[6].keys, &v);
    EXPECT_EQ(1.0, v.model.dQl);
}

TEST(PoseKeys, EscapeEndsTheReplay)
{
    Viewer v;
    OverlayText want = viewerAfter("x Escape y y", &v);
    Output r = pose({"--keys", "x Escape y y"});
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<std::string> got = lines(r.out);
    ASSERT_EQ(5u, got.size()) << r.out;
    for (int i = 0; i < OVERLAY_LINES; ++i) EXPECT_EQ(want.line[i], got[i]);
    EXPECT_EQ("Escape (key 2): the viewer would end there; the 2 keys after it were not replayed.",
              got[4]);
    Json j = parseJson(pose({"--json", "--keys", "x Escape y y"}).out);
    EXPECT_EQ(4, j["count"].num);
    EXPECT_EQ(1, j["applied"].num);
    EXPECT_EQ(2, j["escape"].num);
}

// A Cartesian key whose oki is a limit of the solver ends the replay as the viewer ends there: the
// presses after it are counted, not applied. The built-in rows read as an arm of five joints.
TEST(PoseKeys, SolverLimitEndsTheReplay)
{
    Viewer v = viewerStartRecord();
    v.model.robot.nq = 5;
    const Viewer before = v;
    Replay r;
    OverlayText text;
    const Trace none = {nullptr, 0, nullptr, nullptr};
    replayKeys(&r, &v, &text, "2 + x*3 y", &none);
    EXPECT_EQ(KIN_TOO_FEW_JOINTS, r.limit);
    EXPECT_EQ(0, r.escape);
    EXPECT_EQ(6, r.keys);
    EXPECT_EQ(2, r.applied);
    EXPECT_EQ(before.model.axe[1] + v.model.angStep,
              v.model.axe[1]);   // + applied, the jog moved nothing
    EXPECT_EQ(before.model.axe[2], v.model.axe[2]);
}

// An arm whose tool pose the overlay cannot hold ends the viewer at its first frame: no key is
// applied, every press is counted. kvo_pose then ends as the viewer does (PoseMainDeathTest).
TEST(PoseKeys, FirstFrameWithoutLinesEndsTheReplay)
{
    Viewer v = viewerStartRecord();
    v.model.robot.nq = NQMAX + 1;
    const Viewer before = v;
    Replay r;
    OverlayText text;
    const Trace none = {nullptr, 0, nullptr, nullptr};
    replayKeys(&r, &v, &text, "2 + x*3 y", &none);
    EXPECT_EQ(1, r.noFrame);
    EXPECT_EQ(0, r.limit);
    EXPECT_EQ(0, r.escape);
    EXPECT_EQ(6, r.keys);
    EXPECT_EQ(0, r.applied);
    EXPECT_EQ(0, memcmp(before.model.axe, v.model.axe, sizeof v.model.axe));
    for (int i = 0; i < OVERLAY_LINES; ++i) EXPECT_STREQ("", text.line[i]);
}

// NAME*N is N presses of NAME in every mode: the output is the one of the names written out (but
// for the JSON's "keys", the text as given), and so is the viewer's state after them.
TEST(PoseKeys, CompactFormIsThePressesWrittenOut)
{
    const struct {
        std::string compact, plain;
    } rows[] = {
        {"x*3", "x x x"},
        {"x*1 y*2 +*3 -*1", "x y y + + + -"},
        {"2 +*40 Left*7 PageUp*3 V*2 z",
         "2 " + repeat("+", 40) + repeat("Left", 7) + repeat("PageUp", 3) + "V V z"},
        {"x*2 Escape*3 y*4", "x x Escape Escape Escape y y y y"},
        {"Escape x*100000", "Escape " + repeat("x", 100000)},
        {"\n\t1*0002  5*180\n6*4 ", "1 1 " + repeat("5", 180) + "6 6 6 6"},
    };
    const std::vector<std::string> modes[] = {
        {},
        {"--trace"},
        {"--json", "--trace"},
        {"--jog", "--from", "0", "60", "-120", "0", "0", "0"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.compact.substr(0, 40));
        for (const std::vector<std::string> &mode : modes) {
            std::vector<std::string> a = mode, b = mode;
            a.insert(a.end(), {"--keys", row.compact});
            b.insert(b.end(), {"--keys", row.plain});
            const Output got = inProcess(a), want = inProcess(b);
            EXPECT_EQ(0, got.status) << got.err;
            EXPECT_EQ(want.out, got.out);
            std::vector<std::string> dash = mode;
            dash.insert(dash.end(), {"--keys", "-"});
            EXPECT_EQ(got.out, inProcess(dash, row.compact).out);
        }
        Json got = parseJson(inProcess({"--json", "--keys", row.compact}).out);
        Json want = parseJson(inProcess({"--json", "--keys", row.plain}).out);
        EXPECT_EQ(row.compact, got["keys"].str);
        for (const char *field : {"count", "applied", "escape", "oki", "dQl", "selAxe"})
            EXPECT_EQ(want[field].num, got[field].num) << field;
        for (int i = 0; i < OVERLAY_LINES; ++i)
            EXPECT_EQ(want["overlay"][i].str, got["overlay"][i].str);
        Viewer v;
        viewerAfter(row.plain, &v);
        for (int k = 0; k < AXE_COUNT; ++k)
            EXPECT_EQ(v.model.axe[k], got["axe"][k].num) << "axe " << k;
    }
    // The presses of a run are counted one by one: Escape in a run ends the replay at its first.
    Json j = parseJson(inProcess({"--json", "--keys", "x*2 Escape*3 y*4"}).out);
    EXPECT_EQ(9, j["count"].num);
    EXPECT_EQ(2, j["applied"].num);
    EXPECT_EQ(3, j["escape"].num);
    EXPECT_EQ("Escape (key 3): the viewer would end there; the 6 keys after it were not replayed.",
              lines(inProcess({"--keys", "x*2 Escape*3 y*4"}).out)[4]);
}

// A sequence of more presses than an int counts is refused before anything is replayed, from an
// argument as from standard input.
TEST(PoseKeys, CompactFormCountsFit)
{
    std::string many;
    for (int i = 0; i < 21475; ++i) many += "x*100000 ";   // 2,147,500,000 presses
    const Output r = inProcess({"--keys", "-"}, many);
    EXPECT_EQ(2, r.status);
    EXPECT_EQ("", r.out);
    EXPECT_EQ("kvo_pose: --keys -: the keys add up to more than 2147483647 presses\nTry "
              "'kvo_pose --help' for the usage.\n",
              r.err);
    // Exactly INT_MAX after an Escape: taken, counted exactly, and nothing after the Escape is
    // replayed (which would take hours).
    many.resize(many.size() - 9);   // 21474 runs: 2,147,400,000 presses
    Json j = parseJson(inProcess({"--json", "--keys", "-"}, "Escape " + many + "y*83646").out);
    EXPECT_EQ(2147483647, j["count"].num);
    EXPECT_EQ(0, j["applied"].num);
    EXPECT_EQ(1, j["escape"].num);
}

// Every key name the help text lists is taken, and the names are those of our table.
TEST(PoseKeys, HelpListsEveryName)
{
    Output r = pose({"--help"});
    ASSERT_EQ(0, r.status);
    std::string all;
    for (int i = 0; i < viewerKeyCount; ++i) {
        const KeyRow &k = viewerKeys[i];
        EXPECT_NE(std::string::npos, r.out.find(k.name)) << k.name;
        all += std::string(k.name) + " ";
    }
    EXPECT_EQ(0, pose({"--keys", all}).status);
}

// --- Key names on standard input: --keys - reads them, separated by blanks or line ends.

// Every mode prints for the names read from standard input exactly what it prints for the same
// text given as the argument, whatever separates the names.
TEST(PoseKeysInput, InputIsTheArgument)
{
    const std::vector<std::string> modes[] = {
        {},
        {"--json"},
        {"--trace"},
        {"--json", "--trace"},
        {"--jog", "--dql", "2", "--from", "0", "60", "-120", "0", "0", "0"},
    };
    std::vector<std::string> texts = {"\n\n x\r\n Left \v\f z \n", "x Escape y y\n", "\n"};
    for (const KeysCase &c : keysCases()) {
        std::string lines = c.keys;
        for (char &ch : lines)
            if (ch == ' ') ch = '\n';
        texts.push_back(c.keys);
        texts.push_back(lines);
    }
    for (const std::string &text : texts)
        for (const std::vector<std::string> &mode : modes) {
            SCOPED_TRACE(text.substr(0, 40) + " " + (mode.empty() ? "" : mode[0]));
            std::vector<std::string> args = mode, dash = mode;
            args.insert(args.end(), {"--keys", text});
            dash.insert(dash.end(), {"--keys", "-"});
            const Output want = inProcess(args), got = inProcess(dash, text);
            EXPECT_EQ(0, want.status) << want.err;
            EXPECT_EQ(want.status, got.status);
            EXPECT_EQ(want.out, got.out);
            EXPECT_EQ(want.err, got.err);
        }
}

// The program itself, on a hundred thousand names one per line (several times the 128 KiB the
// kernel passes in one argument): the screen is the viewer's after the same keys.
TEST(PoseKeysInput, ProgramReadsAHundredThousandKeys)
{
    std::vector<std::string> names;
    for (int i = 0; i < viewerKeyCount; ++i)
        if (viewerKeys[i].rule != KEY_RULE_END) names.push_back(viewerKeys[i].name);
    std::string blanks, lines;
    for (int i = 0; i < 100000; ++i) {
        const std::string &name = names[(i * 7) % names.size()];
        blanks += name + " ";
        lines += name + (i % 5 ? "\n" : " \t ");
    }
    ASSERT_GT(lines.size(), 131072u);
    std::string path = testing::TempDir() + "kvo_pose_keys_XXXXXX";
    const int fd = mkstemp(&path[0]);
    ASSERT_GE(fd, 0);
    ASSERT_EQ((ssize_t)lines.size(), write(fd, lines.data(), lines.size()));
    close(fd);
    const std::string program = std::string("'") + KVO_POSE + "'";
    const std::string text = shell(program + " --keys - < " + path);
    const std::string json = shell(program + " --json --keys - < " + path);
    unlink(path.c_str());

    Viewer v;
    const OverlayText want = viewerAfter(blanks, &v);
    std::string expect;
    for (int i = 0; i < OVERLAY_LINES; ++i) expect += std::string(want.line[i]) + "\n";
    EXPECT_EQ(expect, text);
    Json j = parseJson(json);
    EXPECT_EQ(100000, j["count"].num);
    EXPECT_EQ(100000, j["applied"].num);
    EXPECT_EQ(lines, j["keys"].str);
    for (int k = 0; k < AXE_COUNT; ++k) EXPECT_EQ(v.model.axe[k], j["axe"][k].num) << "axe " << k;
}

// A name that is no key is reported with its position among the names and its line; a zero byte
// is no text; standard input that cannot be read is reported with the system's reason.
TEST(PoseKeysInput, RefusedInputs)
{
    const struct {
        std::string in, message;   // the first line, whole
    } rows[] = {
        {"x\nx\nLft y", "--keys -: unknown key name \"Lft\" (key 3, line 3 of standard input); "
                        "see kvo_pose --help for the names"},
        {"x  y\n\n\n \t \x1b[2J\n", "--keys -: unknown key name \"\\x1b[2J\" (key 3, line 4 of "
                                    "standard input); see kvo_pose --help for the names"},
        {"\r\nx PageUpPageUpPageUpPageUp", "--keys -: unknown key name \"PageUpPageUp...\" (key "
                                           "2, line 2 of standard input); see kvo_pose --help "
                                           "for the names"},
        {"Escape q", "--keys -: unknown key name \"q\" (key 2, line 1 of standard input); see "
                     "kvo_pose --help for the names"},
        {std::string("x\0y", 3),
         "--keys -: standard input holds a zero byte (byte 2); the key names are text"},
        {std::string(5000, ' ') + std::string(1, '\0'),
         "--keys -: standard input holds a zero byte (byte 5001); the key names are text"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.message);
        for (bool json : {false, true}) {
            std::vector<std::string> args = {"--keys", "-"};
            if (json) args.insert(args.begin(), "--json");
            Output r = inProcess(args, row.in);
            EXPECT_EQ(2, r.status);
            EXPECT_EQ("", r.out);
            EXPECT_EQ("kvo_pose: " + row.message + "\nTry 'kvo_pose --help' for the usage.\n",
                      r.err);
        }
    }
    const std::string program = std::string("'") + KVO_POSE + "'";
    EXPECT_EQ("kvo_pose: --keys -: unknown key name \"Lft\" (key 2, line 2 of standard input); "
              "see kvo_pose --help for the names\nTry 'kvo_pose --help' for the usage.\nstatus 2\n",
              shell("printf 'x\\nLft' | " + program + " --keys - 2>&1; echo status $?"));
    EXPECT_EQ("kvo_pose: --keys -: standard input could not be read: Is a directory\n"
              "Try 'kvo_pose --help' for the usage.\nstatus 2\n",
              shell(program + " --keys - < / 2>&1; echo status $?"));
}

// "-" alone is the key - where no input is given (the four-argument poseMain and poseCapture, as
// the Python module calls them), and written with a blank for the program; an empty input is no
// key; --help and --version read nothing.
TEST(PoseKeysInput, DashWithoutInput)
{
    Viewer v;
    const OverlayText minus = viewerAfter("-", &v);
    std::string expect;
    for (int i = 0; i < OVERLAY_LINES; ++i) expect += std::string(minus.line[i]) + "\n";
    EXPECT_EQ(expect, inProcess({"--keys", "-"}).out);
    EXPECT_EQ(expect, pose({"--keys", " -"}).out);
    EXPECT_EQ(inProcess({"--keys", ""}).out, inProcess({"--keys", "-"}, "").out);
    const std::string program = std::string("'") + KVO_POSE + "'";
    EXPECT_EQ(pose({"--keys", ""}).out, shell(program + " --keys - < /dev/null"));
    EXPECT_EQ(pose({"--help"}).out, shell(program + " --keys - --help < /"));
    EXPECT_EQ(pose({"--version"}).out, shell(program + " --version --keys - < /"));
}

// --- The twelve jogs from a pose, against viewerKey on the start record.

struct JogCase {
    const char *name;
    std::vector<std::string> args;
    double axe[6], dQl;
};

// clang-format off
const JogCase kJogCases[] = {
    {"start pose",                      {"0", "60", "-120", "0", "60", "0"},                 {0, 60, -120, 0, 60, 0},    10},
    {"start pose, gripper given",       {"0", "60", "-120", "0", "60", "0", "12"},           {0, 60, -120, 0, 60, 0},    10},
    {"dQl 0.5: limited steps",          {"--dql", "0.5", "0", "60", "-120", "0", "60", "0"}, {0, 60, -120, 0, 60, 0},    0.5},
    {"near the wrist singularity",      {"10", "45", "-100", "20", "2", "-30"},              {10, 45, -100, 20, 2, -30}, 10},
    {"stretched arm: the solver fails", {"0", "0", "0", "0", "0", "0"},                      {0, 0, 0, 0, 0, 0},         10},
};
// clang-format on

TEST(PoseJog, JointChangesAreTheViewers)
{
    for (const JogCase &c : kJogCases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--json", "--jog"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Output r = pose(args);
        ASSERT_EQ(0, r.status) << r.err;
        Json j = parseJson(r.out);
        const Json &jog = j["jog"];
        ASSERT_EQ(12u, jog.items.size());
        int shortened = 0;
        for (int n = 0; n < 12; ++n) {
            const char key = "xXyYzZlLtTrR"[n];
            SCOPED_TRACE(std::string("key ") + key);
            Viewer v = viewerStartRecord();
            memcpy(v.model.axe, c.axe, sizeof c.axe);
            v.model.dQl = c.dQl;
            Viewer before = v;
            viewerKey(&v, (unsigned char)key);
            EXPECT_EQ(std::string(1, key), jog[n]["key"].str);
            EXPECT_EQ(v.model.oki, jog[n]["oki"].num);
            for (int k = 0; k < 6; ++k)
                EXPECT_EQ(v.model.axe[k] - before.model.axe[k], jog[n]["d"][k].num);
            // The part made of the solver's change: the full change scaled down by one factor.
            double scale = jog[n]["scale"].num, largest = 0;
            for (int k = 0; k < 6; ++k) {
                EXPECT_NEAR(jog[n]["d"][k].num, scale * jog[n]["full"][k].num, 1e-9);
                largest = fmax(largest, fabs(jog[n]["d"][k].num));
            }
            if (scale < 1) {
                EXPECT_NEAR(c.dQl, largest, 1e-9);
                ++shortened;
            }
            // Why: converged (cut by dQl or not), or the closed form's word on the target.
            const std::string reason = jog[n]["reason"].str;
            if (v.model.oki >= 0)
                EXPECT_EQ(scale < 1 ? "cap" : "reached", reason);
            else if (c.axe[1] == 0)   // stretched: every step but Y, r, R leaves the reach
                EXPECT_EQ(strchr("YrR", key) ? "singular" : "unreachable", reason);
            else
                EXPECT_TRUE(reason == "budget" || reason == "singular" || reason == "unreachable");
        }
        if (c.dQl == 0.5 || c.axe[4] == 2) {
            EXPECT_GT(shortened, 0) << "no jog stopped short";
        }
    }
}

// The text table: the same numbers to the five decimals it prints.
TEST(PoseJog, TextTableFromTheStartPose)
{
    Output r = pose({"--jog", "0", "60", "-120", "0", "60", "0"});
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<std::string> got = lines(r.out);
    int rows = 0;
    for (const std::string &line : got) {
        char key, reason[16];
        int oki;
        double d[6];
        if (sscanf(line.c_str(), " %c %d %15s %lf %lf %lf %lf %lf %lf", &key, &oki, reason, d,
                   d + 1, d + 2, d + 3, d + 4, d + 5) != 9 ||
            !strchr("xXyYzZlLtTrR", key))
            continue;
        SCOPED_TRACE(line);
        Viewer v = viewerStartRecord();
        viewerKey(&v, (unsigned char)key);
        EXPECT_EQ(v.model.oki, oki);
        // Every key of the start pose converges; the step column says whether dQl cut it.
        EXPECT_STREQ(reason, line.find("short:") != std::string::npos ? "cap" : "reached");
        for (int k = 0; k < 6; ++k)
            EXPECT_NEAR(v.model.axe[k] - viewerStartRecord().model.axe[k], d[k], 6e-6);
        ++rows;
    }
    EXPECT_EQ(12, rows) << r.out;
}

// --- Every configuration of a tool pose: --solutions, against kinForward and kvo_pose's own
// overlay of each solution.

// The tool frame of joint values in degrees, as the overlay composes it.
Frame toolOf(const double *axe)
{
    const Viewer v = viewerStartRecord();
    double q[6], J[36];
    for (int k = 0; k < 6; ++k) q[k] = axe[k] * DEG_TO_RAD;
    Frame flange, tool;
    kinForward(&v.model.robot, q, &flange, J);
    return *frameCompose(&tool, &flange, &v.model.toolFrame);
}

TEST(PoseSolutions, EveryBranchPutsTheToolOnThePose)
{
    // clang-format off
    const struct { double axe[6]; int count; } poses[] = {
        {{0, 60, -120, 0, 60, 0},     8},
        {{35, -20, 75, 110, -40, 5},  8},
        {{-150, 100, -30, -60, 120, 170}, 8},
        {{10, 50, -100, 30, 0, -40},  6},   // the wrist singular: joint 4 free
        {{20, 30, 0, 10, 40, 50},     4},   // the arm stretched
    };
    // clang-format on
    for (const auto &p : poses) {
        std::vector<std::string> axeArgs;
        for (double a : p.axe) axeArgs.push_back(std::to_string(a));
        SCOPED_TRACE(axeArgs[0] + " " + axeArgs[1] + " " + axeArgs[2] + " " + axeArgs[3] + " " +
                     axeArgs[4] + " " + axeArgs[5]);
        std::vector<std::string> args = {"--json"};
        args.insert(args.end(), axeArgs.begin(), axeArgs.end());
        const Json tool = parseJson(pose(args).out)["tool"];
        std::vector<std::string> sol = {"--json", "--solutions"};
        for (const char *f : {"x", "y", "z", "cap", "ass", "rol"}) {
            char text[NUMBER_TEXT_SIZE];
            sol.push_back(numberText(text, tool[f].num, 17, 1));
        }
        Output r = pose(sol);
        ASSERT_EQ(0, r.status) << r.err;
        const Json j = parseJson(r.out);
        EXPECT_EQ("solutions", j["mode"].str);
        EXPECT_EQ(p.count, j["count"].num);
        const Frame want = toolOf(p.axe);
        int count = 0, holds = 0;
        for (int b = 0; b < 8; ++b) {
            const Json &br = j["branches"][b];
            EXPECT_EQ(b, br["branch"].num);
            if (br["axe"].type == Json::NUL) continue;
            ++count;
            double axe[7] = {0, 0, 0, 0, 0, 0, 40}, gap = 0, same = 0;
            // A family's member has its free joint at 0: the pose is in it when the others
            // match (joint 6 follows a free joint 4).
            int free = 0;
            for (const Json &k : br["free"].items) free |= 1 << (int)(k.num - 1);
            if (free & 8) free |= 32;
            for (int k = 0; k < 6; ++k) {
                axe[k] = br["axe"][k].num;
                EXPECT_GT(axe[k], -180);
                EXPECT_LE(axe[k], 180);
                if (!(free & 1 << k)) same = fmax(same, fabs(remainder(axe[k] - p.axe[k], 360)));
            }
            const Frame got = toolOf(axe);
            gap = fmax(fabs(got.p.x - want.p.x),
                       fmax(fabs(got.p.y - want.p.y), fabs(got.p.z - want.p.z)));
            for (int i = 0; i < 9; ++i) gap = fmax(gap, fabs(got.R.m[i] - want.R.m[i]));
            EXPECT_LT(gap, 1e-9) << "branch " << b;
            holds += same < 1e-6;
            // The overlay is the one kvo_pose shows for that pose.
            std::vector<std::string> one = {"--json"};
            for (int k = 0; k < 6; ++k) {
                char text[NUMBER_TEXT_SIZE];
                one.push_back(numberText(text, axe[k], 17, 1));
            }
            const Json shown = parseJson(pose(one).out)["overlay"];
            EXPECT_EQ(shown[0].str, br["overlay"][0].str) << "branch " << b;
            EXPECT_EQ(shown[1].str, br["overlay"][1].str) << "branch " << b;
        }
        EXPECT_EQ(p.count, count);
        EXPECT_GE(holds, 1) << "the pose's own joint values are among the solutions";
        // From the start pose the viewer's solver reaches branch 0 of the start pose's target.
        if (p.axe[1] == 60 && p.axe[2] == -120) {
            EXPECT_EQ(0, j["newton"]["branch"].num);
            EXPECT_EQ("reached", j["newton"]["reason"].str);
        }
    }
}

TEST(PoseSolutions, NewtonFromAnotherPoseAndOutOfReach)
{
    // From near branch 2 (front, elbow down) the solver stays in its configuration.
    Output r = pose({"--json", "--from", "0", "-50", "110", "170", "50", "170", "--solutions", "0",
                     "1.371", "1.5", "0", "0", "0"});
    ASSERT_EQ(0, r.status) << r.err;
    Json j = parseJson(r.out);
    EXPECT_EQ(2, j["newton"]["branch"].num);
    EXPECT_EQ(-50, j["newton"]["from"][1].num);
    // Out of reach: no solution, the miss, and the solver's budget spent on it.
    r = pose({"--json", "--solutions", "0", "3.371", "1.5", "0", "0", "0"});
    ASSERT_EQ(0, r.status) << r.err;
    j = parseJson(r.out);
    EXPECT_EQ("unreachable", j["verdict"].str);
    EXPECT_EQ(0, j["count"].num);
    EXPECT_NEAR(1.0, j["miss"].num, 1e-12);
    for (int b = 0; b < 8; ++b) EXPECT_EQ(Json::NUL, j["branches"][b]["axe"].type);
    EXPECT_EQ(-2, j["newton"]["oki"].num);
    EXPECT_EQ("unreachable", j["newton"]["reason"].str);
    EXPECT_EQ(Json::NUL, j["newton"]["branch"].type);
    r = pose({"--solutions", "0", "3.371", "1.5", "0", "0", "0"});
    EXPECT_NE(std::string::npos, r.out.find("Closed form: unreachable, the wrist centre lies 1 "
                                            "beyond the reach\n"));
}

// --- Singular values against KDL's Jacobian (base axes, referred to the flange) and Eigen.

void kdlSingularValues(const Robot *robot, const double *axe, double sigma[6], double *det)
{
    KDL::Chain chain = kdlChain(robot);
    KDL::ChainJntToJacSolver solver(chain);
    KDL::Jacobian J(6);
    double q[6];
    for (int k = 0; k < 6; ++k) q[k] = axe[k] * DEG_TO_RAD;
    EXPECT_GE(solver.JntToJac(kdlJoints(q, 6), J), 0);
    Eigen::JacobiSVD<Eigen::MatrixXd> svd(J.data);
    for (int k = 0; k < 6; ++k) sigma[k] = svd.singularValues()(k);
    *det = fabs(J.data.determinant());
}

// The tool point (0.371 along the flange's y) of the joint values axe (degrees), by KDL's chain.
void kdlToolPoint(const Robot *robot, const double *axe, KDL::Vector *point)
{
    double q[6];
    for (int k = 0; k < 6; ++k) q[k] = axe[k] * DEG_TO_RAD;
    KDL::Frame flange;
    const KDL::Chain chain = kdlChain(robot);   // the solver keeps a reference
    KDL::ChainFkSolverPos_recursive fk(chain);
    ASSERT_GE(fk.JntToCart(kdlJoints(q, 6), flange), 0);
    *point = flange * KDL::Vector(0, 0.371, 0);
}

// The overlay's first line up to Rol for the tool pose t (x, y, z, cap, ass, rol), as the viewer
// formats it.
std::string toolLine(const double t[6])
{
    char s[OVERLAY_LINE_SIZE];
    snprintf(s, sizeof s,
             "    X=%+4.2lf     Y=%+4.2lf     Z=%+4.2lf   Cap=%+5.0lf   Ass=%+5.0lf   Rol=%+5.0lf",
             t[0], t[1], t[2], t[3], t[4], t[5]);
    return s;
}

TEST(PoseSvd, SingularValuesAgreeWithKdl)
{
    const Robot *robot = &viewerStartRecord().model.robot;
    std::mt19937 rng(20240917);
    std::uniform_real_distribution<double> angle(-180, 180);
    double worst = 0;
    for (int n = 0; n < 500; ++n) {
        double axe[6], want[6], det;
        for (double &a : axe) a = angle(rng);
        PoseInfo info;
        poseAnalyse(&info, robot, axe);
        kdlSingularValues(robot, axe, want, &det);
        for (int k = 0; k < 6; ++k) worst = fmax(worst, fabs(want[k] - info.sigma[k]));
        EXPECT_NEAR(det, info.manipulability, 1e-9) << "pose " << n;
        if (want[5] > 1e-3) {
            EXPECT_NEAR(want[0] / want[5], info.condition, 1e-6 * info.condition) << "pose " << n;
        }
    }
    EXPECT_LE(worst, 1e-12);
}

// The program prints them too: a few random poses through its JSON, every digit kept.
TEST(PoseSvd, ProgramPrintsKdlsSingularValues)
{
    const Robot *robot = &viewerStartRecord().model.robot;
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> angle(-180, 180);
    for (int n = 0; n < 8; ++n) {
        double axe[6], want[6], det;
        std::vector<std::string> args = {"--json"};
        char buf[32];
        for (double &a : axe) {
            a = angle(rng);
            snprintf(buf, sizeof buf, "%.17g", a);
            args.push_back(buf);
        }
        kdlSingularValues(robot, axe, want, &det);
        Output r = pose(args);
        ASSERT_EQ(0, r.status) << r.err;
        Json j = parseJson(r.out);
        for (int k = 0; k < 6; ++k) EXPECT_NEAR(want[k], j["singular_values"][k].num, 1e-12);
        EXPECT_NEAR(det, j["manipulability"].num, 1e-9);
    }
}

// A smallest singular value at or below the largest times 6 times the unit roundoff (Eigen's rank
// rule) is zero: at the three singular configurations, and the all-zero pose, the text and the
// JSON both give an infinite condition (null) and a manipulability of 0; beside them both give
// the same finite numbers.
TEST(PoseSvd, ZeroSmallestSingularValueIsOneAnswer)
{
    const struct {
        const char *name;
        std::vector<std::string> axe;
        int rank;   // of J, 6 when regular
    } rows[] = {
        {"wrist", {"0", "60", "-120", "0", "0", "0"}, 5},
        {"elbow", {"0", "0", "0", "0", "60", "0"}, 5},
        {"shoulder", {"0", "10", "-200", "0", "60", "0"}, 5},
        {"all zero: wrist and elbow", {"0", "0", "0", "0", "0", "0"}, 4},
        {"wrist, 1e-6 degree away", {"0", "60", "-120", "0", "1e-6", "0"}, 6},
        {"start", {"0", "60", "-120", "0", "60", "0"}, 6},
    };
    const Robot *robot = &viewerStartRecord().model.robot;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        double axe[6];
        for (int k = 0; k < 6; ++k) axe[k] = atof(row.axe[k].c_str());
        // Eigen's own rank of the same Jacobian, with its default threshold.
        PoseInfo info;
        poseAnalyse(&info, robot, axe);
        Eigen::JacobiSVD<Eigen::Matrix<double, 6, 6>> svd(
            Eigen::Map<const Eigen::Matrix<double, 6, 6>>(info.J));
        EXPECT_EQ(row.rank, svd.rank());
        for (int k = row.rank; k < 6; ++k) EXPECT_EQ(0.0, info.sigma[k]);

        std::vector<std::string> args = row.axe;
        Output text = pose(args);
        args.insert(args.begin(), "--json");
        Output json = pose(args);
        ASSERT_EQ(0, text.status) << text.err;
        ASSERT_EQ(0, json.status) << json.err;
        Json j = parseJson(json.out);
        const std::string condition = "Condition number: ", manip = "Manipulability:   ";
        const size_t c = text.out.find(condition), m = text.out.find(manip);
        ASSERT_NE(std::string::npos, c);
        ASSERT_NE(std::string::npos, m);
        const double textManip = atof(text.out.c_str() + m + manip.size());
        if (row.rank < 6) {
            EXPECT_EQ(Json::NUL, j["condition"].type);
            EXPECT_EQ(0.0, j["manipulability"].num);
            EXPECT_EQ(0.0, j["singular_values"][5].num);
            EXPECT_EQ(0u, text.out.compare(c + condition.size(), 8, "infinite"));
            EXPECT_EQ(0.0, textManip);
        } else {
            ASSERT_EQ(Json::NUMBER, j["condition"].type);
            EXPECT_GT(j["manipulability"].num, 0);
            const double textCondition = atof(text.out.c_str() + c + condition.size());
            EXPECT_NEAR(j["condition"].num, textCondition, 1e-5 * textCondition);
            EXPECT_NEAR(j["manipulability"].num, textManip, 1e-5 * textManip);
        }
    }
}

// --- The trace: a record per key, checked against the viewer stepped key by key (joint values,
// oki, the overlay's angles), KDL (tool position, singular values) and the overlay's own text.

struct TraceCase {
    const char *name;
    std::vector<std::string> from;   // values after --from, none for the start state
    const char *dql;                 // --dql, or null
    std::string keys;
};

// clang-format off
const TraceCase kTrace[] = {
    {"start state: jogs, a joint key, a camera key",                {},                                        nullptr, "x x 2 + Left y"},
    {"from a pose with dQl 2",                                      {"10", "20", "30", "40", "50", "60"},      "2",     "x y z l t r"},
    {"from a pose with its gripper opening",                        {"0", "60", "-120", "0", "60", "0", "25"}, nullptr, "7 + y V v"},
    {"Escape ends the records",                                     {},                                        nullptr, "x Escape y"},
    {"joint 3 straightened into the elbow singularity, then y: -3", {"0", "60", "-10", "0", "60", "0"},        nullptr, "3 " + repeat("+", 20) + "y Y"},
};
// clang-format on

std::vector<std::string> traceArgs(const TraceCase &c, bool json)
{
    std::vector<std::string> args = {"--trace"};
    if (json) args.push_back("--json");
    if (!c.from.empty()) args.push_back("--from");
    args.insert(args.end(), c.from.begin(), c.from.end());
    if (c.dql) args.insert(args.end(), {"--dql", c.dql});
    args.insert(args.end(), {"--keys", c.keys});
    return args;
}

TEST(PoseTrace, RecordsFollowTheViewerKeyByKey)
{
    const char *toolNames[6] = {"x", "y", "z", "cap", "ass", "rol"};
    int oki3 = 0;
    for (const TraceCase &c : kTrace) {
        SCOPED_TRACE(c.name);
        Output csv = pose(traceArgs(c, false)), jsonl = pose(traceArgs(c, true));
        ASSERT_EQ(0, csv.status) << csv.err;
        ASSERT_EQ(0, jsonl.status) << jsonl.err;
        std::vector<std::string> rows = lines(csv.out), objects = lines(jsonl.out);
        ASSERT_FALSE(rows.empty());
        EXPECT_EQ("n,key,axe1,axe2,axe3,axe4,axe5,axe6,axe7,oki,x,y,z,cap,ass,rol,sigma1,sigma2,"
                  "sigma3,sigma4,sigma5,sigma6,manipulability",
                  rows[0]);

        Viewer v = viewerStartRecord();
        for (size_t k = 0; k < c.from.size(); ++k)
            v.model.axe[k] = strtod(c.from[k].c_str(), nullptr);
        if (c.dql) v.model.dQl = strtod(c.dql, nullptr);
        overlayOf(&v);
        size_t n = 0;
        for (const std::string &name : words(c.keys)) {
            if (viewerApply(&v, name)) break;
            OverlayText text = overlayOf(&v);
            ++n;
            SCOPED_TRACE("key " + std::to_string(n) + " " + name);
            ASSERT_LT(n, rows.size());
            ASSERT_LE(n, objects.size());
            std::vector<std::string> f = split(rows[n], ',');
            ASSERT_EQ(23u, f.size()) << rows[n];
            Json j = parseJson(objects[n - 1]);
            EXPECT_EQ(std::to_string(n), f[0]);
            EXPECT_EQ(n, j["n"].num);
            EXPECT_EQ(name, f[1]);
            EXPECT_EQ(name, j["key"].str);
            for (int k = 0; k < AXE_COUNT; ++k) {
                EXPECT_EQ(v.model.axe[k], strtod(f[2 + k].c_str(), nullptr)) << "axe " << k;
                EXPECT_EQ(v.model.axe[k], j["axe"][k].num) << "axe " << k;
            }
            EXPECT_EQ(std::to_string(v.model.oki), f[9]);
            EXPECT_EQ(v.model.oki, j["oki"].num);
            oki3 += v.model.oki == KIN_SINGULAR;

            // The tool: position against KDL, angles as the overlay leaves them, both as the
            // overlay's first line prints them.
            double sigma[6], det;
            KDL::Vector p;
            ASSERT_NO_FATAL_FAILURE(kdlToolPoint(&v.model.robot, v.model.axe, &p));
            const double want[6] = {p.x(),
                                    p.y(),
                                    p.z(),
                                    v.model.toolAngles.x * RAD_TO_DEG,
                                    v.model.toolAngles.y * RAD_TO_DEG,
                                    v.model.toolAngles.z * RAD_TO_DEG};
            double tool[6];
            for (int k = 0; k < 6; ++k) {
                tool[k] = strtod(f[10 + k].c_str(), nullptr);
                EXPECT_EQ(tool[k], j["tool"][toolNames[k]].num) << toolNames[k];
                if (k < 3)
                    EXPECT_NEAR(want[k], tool[k], 1e-12) << toolNames[k];
                else
                    EXPECT_EQ(want[k], tool[k]) << toolNames[k];
            }
            const std::string shown = toolLine(tool);
            EXPECT_EQ(0, strncmp(shown.c_str(), text.line[0], shown.size())) << text.line[0];

            kdlSingularValues(&v.model.robot, v.model.axe, sigma, &det);
            for (int k = 0; k < 6; ++k) {
                EXPECT_NEAR(sigma[k], strtod(f[16 + k].c_str(), nullptr), 1e-12) << "sigma " << k;
                EXPECT_EQ(strtod(f[16 + k].c_str(), nullptr), j["singular_values"][k].num);
            }
            EXPECT_NEAR(det, strtod(f[22].c_str(), nullptr), 1e-9);
            EXPECT_EQ(strtod(f[22].c_str(), nullptr), j["manipulability"].num);
        }
        EXPECT_EQ(n + 1, rows.size()) << "one record per key up to Escape";
        EXPECT_EQ(n, objects.size());

        // The replay of the same keys ends where the last record is, tool and all.
        std::vector<std::string> replay = traceArgs(c, true);
        replay.erase(replay.begin());
        Json last = parseJson(objects.back()), end = parseJson(pose(replay).out);
        for (int k = 0; k < AXE_COUNT; ++k) EXPECT_EQ(last["axe"][k].num, end["axe"][k].num);
        for (const char *t : toolNames) EXPECT_EQ(last["tool"][t].num, end["tool"][t].num) << t;
    }
    EXPECT_EQ(2, oki3) << "the elbow row reaches the singular system";
}

// A pose's JSON has the tool too: the overlay's numbers, against KDL and the overlay text.
TEST(PoseTrace, PoseJsonHasTheToolAsNumbers)
{
    const std::vector<std::string> poses[] = {
        {"0", "60", "-120", "0", "60", "0"},
        {"12.5", "70", "-100", "33", "45", "-7", "25"},
        {"-150", "10", "80", "170", "-30", "95"},
    };
    for (const std::vector<std::string> &args : poses) {
        SCOPED_TRACE(args[0]);
        std::vector<std::string> json = args;
        json.insert(json.begin(), "--json");
        Output r = pose(json);
        ASSERT_EQ(0, r.status) << r.err;
        Json j = parseJson(r.out);
        Viewer v = viewerStartRecord();
        for (size_t k = 0; k < args.size(); ++k) v.model.axe[k] = strtod(args[k].c_str(), nullptr);
        OverlayText text = overlayOf(&v);
        KDL::Vector p;
        ASSERT_NO_FATAL_FAILURE(kdlToolPoint(&v.model.robot, v.model.axe, &p));
        const Json &t = j["tool"];
        EXPECT_NEAR(p.x(), t["x"].num, 1e-12);
        EXPECT_NEAR(p.y(), t["y"].num, 1e-12);
        EXPECT_NEAR(p.z(), t["z"].num, 1e-12);
        EXPECT_EQ(v.model.toolAngles.x * RAD_TO_DEG, t["cap"].num);
        EXPECT_EQ(v.model.toolAngles.y * RAD_TO_DEG, t["ass"].num);
        EXPECT_EQ(v.model.toolAngles.z * RAD_TO_DEG, t["rol"].num);
        const double tool[6] = {t["x"].num,   t["y"].num,   t["z"].num,
                                t["cap"].num, t["ass"].num, t["rol"].num};
        const std::string shown = toolLine(tool);
        EXPECT_EQ(0, strncmp(shown.c_str(), text.line[0], shown.size())) << text.line[0];
        EXPECT_EQ(text.line[0], j["overlay"][0].str);
    }
}

// --- The singular configurations, at their poses and beside them.

struct SingularCase {
    const char *name;
    double axe[6];
    int wrist, elbow, shoulder;   // expected "near"
};

// clang-format off
const SingularCase kSingular[] = {
    {"start pose",                                                             {0, 60, -120, 0, 60, 0},    0, 0, 0},
    {"wrist: joint 5 at 0",                                                    {0, 60, -120, 0, 0, 0},     1, 0, 0},
    {"wrist: joint 5 at 180, joint 4 turned",                                  {20, 60, -120, 30, 180, 0}, 1, 0, 0},
    {"wrist: joint 5 at 360 is the same line",                                 {0, 60, -120, 0, 360, 10},  1, 0, 0},
    {"wrist: joint 5 at 4",                                                    {0, 60, -120, 0, 4, 0},     1, 0, 0},
    {"wrist: joint 5 at 6 is not near",                                        {0, 60, -120, 0, 6, 0},     0, 0, 0},
    {"elbow stretched",                                                        {0, 60, 0, 0, 60, 0},       0, 1, 0},
    {"elbow stretched, joint 3 at -360",                                       {45, 30, -360, 10, 60, 0},  0, 1, 0},
    {"elbow at 12 is not near",                                                {0, 60, 12, 0, 60, 0},      0, 0, 0},
    {"elbow folded: the wrist centre back on the shoulder, on the first axis", {0, 60, 180, 0, 60, 0},     0, 1, 1},
    {"shoulder: wrist centre above the shoulder",                              {0, 120, -60, 0, 60, 0},    0, 0, 1},
    {"shoulder, joints 1 and 4 turned",                                        {37, 120, -60, 25, 60, 0},  0, 0, 1},
    {"shoulder: wrist centre 0.2 off the axis",                                {0, 120, -48, 0, 60, 0},    0, 0, 0},
    {"all joints zero: stretched and wrist aligned",                           {0, 0, 0, 0, 0, 0},         1, 1, 0},
};
// clang-format on

TEST(PoseSingular, DetectedAtTheirPoses)
{
    for (const SingularCase &c : kSingular) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"--json"};
        for (double a : c.axe) args.push_back(std::to_string(a));
        Output r = pose(args);
        ASSERT_EQ(0, r.status) << r.err;
        Json j = parseJson(r.out);
        const Json &s = j["singularities"];
        ASSERT_EQ(3u, s.items.size());
        EXPECT_EQ("wrist", s[0]["name"].str);
        EXPECT_EQ("elbow", s[1]["name"].str);
        EXPECT_EQ("shoulder", s[2]["name"].str);
        EXPECT_EQ(c.wrist, s[0]["near"].num);
        EXPECT_EQ(c.elbow, s[1]["near"].num);
        EXPECT_EQ(c.shoulder, s[2]["near"].num);
        EXPECT_EQ((size_t)(c.wrist + c.elbow + c.shoulder), j["near"].items.size());
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(s[k]["distance"].num < s[k]["threshold"].num, s[k]["near"].num == 1);
    }
}

// The distances are geometry: the angle of the wrist axes is joint 5's angle folded into 0-90,
// the elbow's is joint 3's, the shoulder's is the wrist centre's reach off the vertical axis.
TEST(PoseSingular, DistancesAreGeometric)
{
    const Robot *robot = &viewerStartRecord().model.robot;
    PoseInfo info;
    const double axe[6] = {30, 110, -75, 40, 163, -20};
    poseAnalyse(&info, robot, axe);
    EXPECT_NEAR(17, info.sing[SINGULAR_WRIST].distance, 1e-9);
    EXPECT_NEAR(75, info.sing[SINGULAR_ELBOW].distance, 1e-9);
    // Wrist centre in the arm's plane: cos(110) + cos(35) from the vertical through the shoulder.
    EXPECT_NEAR(fabs(cos(110 * DEG_TO_RAD) + cos(35 * DEG_TO_RAD)),
                info.sing[SINGULAR_SHOULDER].distance, 1e-12);
    EXPECT_STREQ("deg", info.sing[SINGULAR_WRIST].unit);
    EXPECT_STREQ("length", info.sing[SINGULAR_SHOULDER].unit);
    // At the exactly singular wrist the Jacobian has two equal columns: rank 5.
    const double wrist[6] = {0, 60, -120, 0, 0, 0};
    poseAnalyse(&info, robot, wrist);
    EXPECT_LT(info.sigma[5], 1e-12);
    EXPECT_GT(info.sigma[4], 0.1);
    EXPECT_GT(info.condition, 1e12);
}

// --- The lost motion and the way out.

// The lost motion at the three singular poses of docs/singularities.md, from the geometry: the
// twist no joint's column reaches (base axes, the flange origin, which is the wrist centre).
// Stretched arm: every joint moves the wrist centre across the arm's line (base y), none along
// it. Wrist centre on the first axis: joints 2 and 3 move it in the arm's plane (y, z), joint 1
// and the wrist not at all, so not along x. Wrist with joint 5 at 0: joints 4 and 6 turn about
// the flange's y axis and joint 5 about its x, so the wrist adds no turn about the flange's z =
// (0, sin 60, cos 60); joint 1 turns about the base z, by cos 60 about that axis, and moves the
// wrist centre by -1 along x; joints 2 and 3 neither turn about it nor move the wrist centre along
// x. So (1, 0, 0) moving together with 2 (0, sin 60, cos 60) turning is lost: the unit twist
// (1, 0, 0, 0, sqrt 3, 1) / sqrt 5.
TEST(PoseExplain, LostMotionAtTheSingularPoses)
{
    const Robot *robot = &viewerStartRecord().model.robot;
    const double r5 = sqrt(5.0);
    const struct {
        const char *name;
        double axe[6], lost[6];
    } cases[] = {
        {"wrist", {0, 60, -120, 0, 0, 0}, {1 / r5, 0, 0, 0, sqrt(3.0) / r5, 1 / r5}},
        {"elbow", {0, 0, 0, 0, 60, 0}, {0, 1, 0, 0, 0, 0}},
        {"shoulder", {0, 10, -200, 0, 60, 0}, {1, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PoseInfo info;
        poseAnalyse(&info, robot, c.axe);
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(c.lost[i], info.lost[i], 1e-9) << i;
        std::vector<std::string> args = {"--explain", "--json"};
        for (double a : c.axe) args.push_back(std::to_string(a));
        Output r = pose(args);
        ASSERT_EQ(0, r.status) << r.err;
        const Json j = parseJson(r.out);
        ASSERT_EQ(6u, j["lost"].items.size());
        for (int i = 0; i < 6; ++i) EXPECT_EQ(info.lost[i], j["lost"][i].num) << i;
    }
}

// The analysis of up to POSE_LANES poses at once is that of each pose alone, bit for bit: random
// poses, the three singular ones, the zero pose, a NaN joint beside good ones; every count.
TEST(PoseExplain, ManyAsOneByOne)
{
    const Robot *robot = &viewerStartRecord().model.robot;
    std::mt19937 gen(29);
    std::uniform_real_distribution<double> angle(-4, 4);
    std::vector<double> q(6 * 20000);
    for (double &x : q) x = angle(gen);
    const double special[5][6] = {{0, 60, -120, 0, 0, 0},
                                  {0, 0, 0, 0, 60, 0},
                                  {0, 10, -200, 0, 60, 0},
                                  {0, 0, 0, 0, 0, 0},
                                  {0, 60, NAN, 0, 60, 0}};
    for (int m = 0; m < 5; ++m)
        for (int k = 0; k < 6; ++k) q[6 * (3 * m + 1) + k] = special[m][k] * DEG_TO_RAD;
    PoseInfo many[POSE_LANES], one;
    for (size_t at = 0, n = 1; 6 * (at + POSE_LANES) <= q.size(); at += n, n = n % POSE_LANES + 1) {
        poseAnalyseJointsMany(many, robot, &q[6 * at], int(n));
        for (size_t m = 0; m < n; ++m) {
            SCOPED_TRACE(at + m);
            poseAnalyseJoints(&one, robot, &q[6 * (at + m)]);
            const PoseInfo &got = many[m];
            ASSERT_EQ(0, memcmp(&one.flange, &got.flange, sizeof one.flange));
            ASSERT_EQ(0, memcmp(one.J, got.J, sizeof one.J));
            ASSERT_EQ(0, memcmp(one.sigma, got.sigma, sizeof one.sigma));
            ASSERT_EQ(0, memcmp(&one.condition, &got.condition, sizeof one.condition));
            ASSERT_EQ(0, memcmp(&one.manipulability, &got.manipulability, sizeof(double)));
            ASSERT_EQ(0, memcmp(one.lost, got.lost, sizeof one.lost));
            for (int s = 0; s < POSE_SINGULARITIES; ++s) {
                EXPECT_STREQ(one.sing[s].name, got.sing[s].name);
                EXPECT_STREQ(one.sing[s].unit, got.sing[s].unit);
                ASSERT_EQ(0, memcmp(&one.sing[s].distance, &got.sing[s].distance, sizeof(double)));
                EXPECT_EQ(one.sing[s].threshold, got.sing[s].threshold);
                EXPECT_EQ(one.sing[s].near, got.sing[s].near);
            }
        }
    }
}

// Away from the singular poses too, the lost motion is the last left singular vector of KDL's
// Jacobian (base axes, referred to the flange) by Eigen's SVD, to its sign, which follows the
// rule: the first number not 0 to rounding is positive.
TEST(PoseExplain, LostMotionIsKdlsLastSingularVector)
{
    const Robot *robot = &viewerStartRecord().model.robot;
    std::mt19937 gen(29);
    std::uniform_real_distribution<double> angle(-180, 180);
    for (int n = 0; n < 200; ++n) {
        double axe[6];
        for (double &a : axe) a = angle(gen);
        PoseInfo info;
        poseAnalyse(&info, robot, axe);
        if (info.sigma[4] - info.sigma[5] < 1e-3) continue;   // the vector is ill-defined there
        double q[6];
        for (int k = 0; k < 6; ++k) q[k] = axe[k] * DEG_TO_RAD;
        KDL::Chain chain = kdlChain(robot);
        KDL::ChainJntToJacSolver solver(chain);
        KDL::Jacobian J(6);
        ASSERT_GE(solver.JntToJac(kdlJoints(q, 6), J), 0);
        Eigen::JacobiSVD<Eigen::MatrixXd> svd(J.data, Eigen::ComputeFullU);
        const Eigen::VectorXd u = svd.matrixU().col(5);
        double dot = 0;
        for (int i = 0; i < 6; ++i) dot += u(i) * info.lost[i];
        for (int i = 0; i < 6; ++i) EXPECT_NEAR(u(i) * (dot < 0 ? -1 : 1), info.lost[i], 1e-9);
        int first = 0;
        while (fabs(info.lost[first]) <= POSE_LOST_ZERO) ++first;
        EXPECT_GT(info.lost[first], 0);
    }
}

// The smallest singular value after one press of key (a key sequence, "5 +"), by doing it with
// the viewer's handlers on the start record with the pose axe, measured by Eigen's SVD of the
// Jacobian.
double sigmaAfter(const double *axe, const std::string &keys)
{
    Viewer v = viewerStartRecord();
    for (int k = 0; k < 6; ++k) v.model.axe[k] = axe[k];
    for (const std::string &name : words(keys)) viewerApply(&v, name);
    double q[6], J[36];
    Frame flange;
    for (int k = 0; k < 6; ++k) q[k] = v.model.axe[k] * DEG_TO_RAD;
    kinForward(&v.model.robot, q, &flange, J);
    Eigen::JacobiSVD<Eigen::Matrix<double, 6, 6>> svd(Eigen::Map<Eigen::Matrix<double, 6, 6>>{J});
    return svd.singularValues()(5);
}

// The way out is the press that does raise the smallest singular value most: every candidate
// against the key done and measured, at the singular poses, beside them and at the start pose.
TEST(PoseExplain, WayOutIsThePressThatRaisesMost)
{
    const struct {
        double axe[6];
        const char *leaves;   // the way out's joint where the geometry decides it, or null
    } cases[] = {
        {{0, 60, -120, 0, 0, 0}, "5 "},   // wrist: only joint 5 leaves it
        {{0, 0, 0, 0, 60, 0}, "3 +"},     // elbow: joint 3 bends the arm, + first of equals
        {{0, 10, -200, 0, 60, 0}, nullptr}, {{0, 60, -120, 0, 2, 0}, nullptr},
        {{0, 60, -120, 0, 60, 0}, nullptr},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"--explain", "--json"};
        for (double a : c.axe) args.push_back(std::to_string(a));
        SCOPED_TRACE(args[2] + " " + args[3] + " " + args[4] + " " + args[5] + " " + args[6]);
        Output r = pose(args);
        ASSERT_EQ(0, r.status) << r.err;
        const Json j = parseJson(r.out);
        const Json &ways = j["ways"];
        ASSERT_EQ((size_t)POSE_WAY_KEYS, ways.items.size());
        double best = -1, chosen = -1;
        for (int n = 0; n < POSE_WAY_KEYS; ++n) {
            EXPECT_EQ(poseWayKeys[n], ways[n]["keys"].str);
            const double measured = sigmaAfter(c.axe, poseWayKeys[n]);
            EXPECT_NEAR(measured, ways[n]["sigma"].num, 1e-12) << poseWayKeys[n];
            best = std::max(best, measured);
            if (j["way_out"].str == poseWayKeys[n]) chosen = measured;
        }
        // Equal presses (3 + and 3 - at the stretched arm) differ by rounding: the first wins.
        EXPECT_NEAR(best, chosen, 1e-12) << j["way_out"].str;
        for (int n = 0; n < POSE_WAY_KEYS && poseWayKeys[n] != j["way_out"].str; ++n)
            EXPECT_LT(ways[n]["sigma"].num, chosen - 1e-12) << poseWayKeys[n];
        EXPECT_NEAR(chosen, j["way_out_sigma"].num, 1e-12);
        EXPECT_GT(j["way_out_sigma"].num, j["singular_values"][5].num);
        if (c.leaves) {
            EXPECT_EQ(0u, j["way_out"].str.rfind(c.leaves, 0)) << j["way_out"].str;
        }
    }
}

// The text holds the explainer's lines (the page's panel shows the same), and with --jog the
// table's column is the ways' sigma; a pose and the same pose reached by keys explain alike.
TEST(PoseExplain, TextIsTheExplainersLines)
{
    Viewer v = viewerStartRecord();
    const double axe[6] = {0, 60, -120, 0, 0, 0};
    for (int k = 0; k < 6; ++k) v.model.axe[k] = axe[k];
    PoseInfo info;
    PoseWays ways;
    ExplainText text;
    poseAnalyse(&info, &v.model.robot, v.model.axe);
    explainText(&text, &info, poseWays(&ways, &v));
    std::string lines = "\nWhy a jog stops here, and the way out:\n";
    for (int i = 0; i < EXPLAIN_LINES; ++i) lines += std::string("  ") + text.line[i] + "\n";
    EXPECT_EQ("  Lost motion: the tool cannot move along +0.45 +0.00 +0.00 while turning about "
              "+0.00 +0.77 +0.45",
              std::string("  ") + text.line[2]);
    EXPECT_EQ(0u, std::string(text.line[3]).rfind("Way out: 5 ", 0)) << text.line[3];
    Output r = pose({"--explain", "0", "60", "-120", "0", "0", "0"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_EQ(lines, r.out.substr(r.out.find("\nWhy")));
    Output keys = pose({"--explain", "--keys", "5 -*120"});
    ASSERT_EQ(0, keys.status) << keys.err;
    EXPECT_EQ(lines, keys.out.substr(keys.out.find("\nWhy")));
    Output jog = pose({"--explain", "--jog", "0", "60", "-120", "0", "2", "0"});
    ASSERT_EQ(0, jog.status) << jog.err;
    EXPECT_NE(std::string::npos, jog.out.find("dAxe6  sigma6 after  step\n"));
    Output both = pose({"--explain", "--jog", "--json", "0", "60", "-120", "0", "2", "0"});
    const Json j = parseJson(both.out);
    for (int n = 0; n < POSE_JOG_KEYS; ++n)
        EXPECT_EQ(j["ways"][n]["sigma"].num, j["jog"][n]["sigma"].num) << n;
    EXPECT_EQ(2, pose({"--explain", "--trace", "--keys", "x"}).status);
    EXPECT_EQ(2, pose({"--explain", "--urdf"}).status);
}

// --- Command lines it must refuse: status 2, one message on standard error, nothing on output.

struct BadCase {
    std::vector<std::string> args;
    const char *message;
};

const BadCase kBad[] = {
    {{}, "give 6 joint values in degrees"},
    {{"0", "60", "-120", "0", "60"}, "5 values given: give 6 joint values"},
    {{"0", "60", "-120", "0", "60", "0", "40", "1"}, "8 values given"},
    {{"--jog", "0"}, "1 value given"},
    {{"0", "60", "abc", "0", "60", "0"}, "value 3: \"abc\" is not a number"},
    {{"0", "60", "-120", "0", "60", "1,5"}, "value 6: \"1,5\" is not a number (write decimals"},
    {{"0", "60", "-120", "0", "60", "12x"}, "value 6: \"12x\" is not a number"},
    {{"", "60", "-120", "0", "60", "0"}, "value 1: \"\" is not a number"},
    {{" 1", "60", "-120", "0", "60", "0"}, "value 1: \" 1\" is not a number"},
    {{"0", "nan", "-120", "0", "60", "0"}, "value 2: \"nan\" is not finite"},
    {{"0", "60", "inf", "0", "60", "0"}, "value 3: \"inf\" is not finite"},
    {{"0", "60", "-120", "-inf", "60", "0"}, "value 4: \"-inf\" is not finite"},
    {{"0", "60", "-120", "0", "1e999", "0"}, "value 5: \"1e999\" is not finite"},
    {{"0", "60", "-120", "0", "60", "0", "NaN"}, "value 7: \"NaN\" is not finite"},
    {{"0", "60", "-120", "0", "60", "0", "--dql"}, "--dql needs a value in degrees"},
    {{"--dql", "ten", "0", "60", "-120", "0", "60", "0"}, "--dql: \"ten\" is not a number"},
    {{"--dql", "0.25", "0", "60", "-120", "0", "60", "0"}, "--dql: \"0.25\" is below 0.5"},
    {{"--dql", "-3", "0", "60", "-120", "0", "60", "0"}, "--dql: \"-3\" is below 0.5"},
    {{"--dql", "nan", "0", "60", "-120", "0", "60", "0"}, "--dql: \"nan\" is not finite"},
    {{"--dql", "1", "--dql", "2", "0", "60", "-120", "0", "60", "0"}, "--dql is given twice"},
    {{"--keys"}, "--keys needs a key sequence"},
    {{"--keys", "x Lft y"}, "--keys: unknown key name \"Lft\" (key 2)"},
    {{"--keys", "q"}, "--keys: unknown key name \"q\" (key 1)"},
    {{"--keys", "escape"}, "unknown key name \"escape\""},
    {{"--keys", "xx"}, "unknown key name \"xx\""},
    {{"--keys", "x PageUpPageUpPageUpPageUp"}, "unknown key name \"PageUpPageUp...\" (key 2)"},
    {{"--keys", "x y*0"},
     "--keys: \"y*0\" repeats its key a bad number of times (key 2): write "
     "NAME*N with N from 1 to 100000"},
    {{"--keys", "x*3 y*100001"}, "\"y*100001\" repeats its key a bad number of times (key 4)"},
    {{"--keys", "x*"}, "\"x*\" repeats its key a bad number of times (key 1)"},
    {{"--keys", "x*1e3"}, "\"x*1e3\" repeats its key"},
    {{"--keys", "x*+3"}, "\"x*+3\" repeats its key"},
    {{"--keys", "x*-3"}, "\"x*-3\" repeats its key"},
    {{"--keys", "x*3*2"}, "\"x*3*2\" repeats its key"},
    {{"--keys", "x*99999999999999999999"}, "\"x*9999999999...\" repeats its key"},
    {{"--keys", "*3"}, "unknown key name \"*3\" (key 1)"},
    {{"--keys", "q*3"}, "unknown key name \"q*3\" (key 1)"},
    {{"--keys", "x*2 PageUpPageUp*2"}, "unknown key name \"PageUpPageUp*2\" (key 3)"},
    {{"--keys", "x", "--keys", "y"}, "--keys is given twice"},
    {{"--keys", "x", "0", "60", "-120", "0", "60", "0"}, "give no joint values with it"},
    {{"--from", "0", "60", "-120", "0", "60", "--keys", "x"}, "--from needs 6 joint values"},
    {{"--from", "--keys", "x"}, "--from needs 6 joint values in degrees (a seventh"},
    {{"--from", "0", "60", "abc", "0", "60", "0", "--keys", "x"}, "--from value 3: \"abc\""},
    {{"--from", "0", "60", "-120", "0", "60", "nan", "--keys", "x"}, "--from value 6: \"nan\" is"},
    {{"--from", "0", "60", "-120", "0", "60", "0", "40", "1", "--keys", "x"},
     "give no joint values with it"},
    {{"--from", "0", "60", "-120", "0", "60", "0", "--from", "0", "60", "-120", "0", "60", "0",
      "--keys", "x"},
     "--from is given twice"},
    {{"--from", "0", "60", "-120", "0", "60", "0"}, "--from gives the pose --keys starts from"},
    {{"--trace", "0", "60", "-120", "0", "60", "0"}, "--trace traces the keys of --keys"},
    {{"--trace", "--jog", "--keys", "x"}, "--trace and --jog do not go together"},
    {{"--urdf", "--trace", "--keys", "x"}, "--urdf describes the built-in arm"},
    {{"--frobnicate", "0", "60", "-120", "0", "60", "0"}, "unknown option \"--frobnicate\""},
    {{"-x", "0", "60", "-120", "0", "60", "0"}, "unknown option \"-x\""},
    {{"--", "--json", "60", "-120", "0", "60", "0"}, "value 1: \"--json\" is not a number"},
    {{"--urdf", "0", "60", "-120", "0", "60", "0"}, "--urdf describes the built-in arm: give it"},
    {{"--keys", "x", "--urdf"}, "--urdf describes the built-in arm"},
    {{"--urdf", "--dql", "2"}, "--urdf describes the built-in arm"},
    {{"--scale", "2", "0", "60", "-120", "0", "60", "0"}, "--scale sizes the arm of --urdf"},
    {{"--urdf", "--scale", "0"}, "--scale: \"0\" is not above 0"},
    {{"--urdf", "--scale", "1", "--scale", "1"}, "--scale is given twice"},
    {{"--solutions", "0", "1.371", "1.5"}, "--solutions needs the tool pose X Y Z CAP ASS ROL: 3"},
    {{"--solutions", "0", "1.371", "1.5", "0", "0", "0", "40"}, "tool pose X Y Z CAP ASS ROL: 7"},
    {{"--solutions", "--jog", "0", "1.371", "1.5", "0", "0", "0"}, "--solutions solves a tool"},
    {{"--solutions", "--keys", "x"}, "--solutions solves a tool pose once"},
    {{"--solutions", "--explain", "0", "1.371", "1.5", "0", "0", "0"}, "--solutions solves a"},
    {{"--solutions", "--urdf"}, "--urdf describes the built-in arm"},
};

TEST(PoseArgs, MalformedCommandLines)
{
    for (const BadCase &c : kBad) {
        std::string shown;
        for (const std::string &a : c.args) shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        for (bool json : {false, true}) {
            std::vector<std::string> args = c.args;
            if (json) args.insert(args.begin(), "--json");
            Output r = pose(args);
            EXPECT_EQ(2, r.status);
            EXPECT_EQ("", r.out);
            EXPECT_EQ(0u, r.err.find("kvo_pose: ")) << r.err;
            EXPECT_NE(std::string::npos, r.err.find(c.message)) << r.err;
            EXPECT_EQ(2u, lines(r.err).size()) << r.err;
        }
    }
}

// An argument repeated in a message is quoted, cut after 64 bytes with "...", and every byte
// outside printable ASCII is escaped: the message stays two short lines whatever the argument.
TEST(PoseArgs, ArgumentsInMessagesAreQuotedCutAndEscaped)
{
    const std::string six[] = {"60", "-120", "0", "60", "0"};
    auto value1 = [&](const std::string &v) {
        std::vector<std::string> args{v};
        args.insert(args.end(), std::begin(six), std::end(six));
        return args;
    };
    // Near the longest single argument the kernel passes to a program (128 KiB).
    const std::string d64(64, '7'), huge(131000, '1'), tiny = "0." + std::string(131000, '0') + "1";
    const struct {
        std::vector<std::string> args;
        std::string message;   // the first line, whole
    } rows[] = {
        {value1(d64 + "x"), "value 1: \"" + d64 + "\"... is not a number"},
        {value1(d64.substr(1) + "x"), "value 1: \"" + d64.substr(1) + "x\" is not a number"},
        {value1(huge + "x"), "value 1: \"" + huge.substr(0, 64) + "\"... is not a number"},
        {value1("\x1b[31mred"), "value 1: \"\\x1b[31mred\" is not a number"},
        {value1("12\n34\r\t"), "value 1: \"12\\n34\\r\\t\" is not a number"},
        {value1("a\"b\\c"), "value 1: \"a\\\"b\\\\c\" is not a number"},
        {value1("\xc3\xa9\x7f\x9b"), "value 1: \"\\xc3\\xa9\\x7f\\x9b\" is not a number"},
        {value1(huge + ",5"), "value 1: \"" + huge.substr(0, 64) +
                                  "\"... is not a number (write decimals with a point: 1.5)"},
        {value1("1e" + huge), "value 1: \"1e" + huge.substr(0, 62) + "\"... is not finite"},
        {{"--dql", tiny},
         "--dql: \"" + tiny.substr(0, 64) + "\"... is below 0.5, the viewer's floor"},
        {{"--bad\x07\n"}, "unknown option \"--bad\\x07\\n\""},
        {{"--" + huge}, "unknown option \"--" + huge.substr(0, 62) + "\"..."},
        {{"--keys", "x \x1b[2J"},
         "--keys: unknown key name \"\\x1b[2J\" (key 2); see kvo_pose --help for the names"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.message.substr(0, 100));
        Output r = pose(row.args);
        EXPECT_EQ(2, r.status);
        EXPECT_EQ("kvo_pose: " + row.message + "\nTry 'kvo_pose --help' for the usage.\n", r.err);
        EXPECT_LT(r.err.size(), 400u);
    }
}

// A row's take reads its values with optionArgument: when one is missing, the message names the
// option as given, whichever value it is (the option's first value, or its last).
struct Camera {
    const char *azimuth, *elevation, *distance;
};

int takeCamera(void *camera, Args *a)
{
    Camera *c = (Camera *)camera;
    return (c->azimuth = optionArgument(a, "an azimuth in degrees")) &&
                   (c->elevation = optionArgument(a, "an elevation in degrees")) &&
                   (c->distance = optionArgument(a, "a distance"))
               ? 0
               : -1;
}

TEST(PoseArgs, AMissingValueNamesItsOption)
{
    const OptionRow rows[] = {{"--camera", "-c", "A E D", 0, takeCamera, "the camera"}};
    const struct {
        std::vector<std::string> args;
        std::string message;   // empty: read
    } cases[] = {
        {{"--camera"}, "--camera needs an azimuth in degrees"},
        {{"--camera", "10"}, "--camera needs an elevation in degrees"},
        {{"-c", "10", "20"}, "-c needs a distance"},
        {{"-c", "10", "20", "5"}, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<char *> argv{(char *)"prog"};
        for (const std::string &s : c.args) argv.push_back((char *)s.c_str());
        char *errBuf = nullptr;
        size_t errSize = 0;
        FILE *err = open_memstream(&errBuf, &errSize);
        Args a = {(int)argv.size(), argv.data(), 1, err, "prog"};
        Camera camera = {};
        const int taken = optionTake(optionIn(rows, 1, argv[1]), &camera, &a);
        fclose(err);
        EXPECT_EQ(c.message.empty() ? 0 : -1, taken);
        EXPECT_EQ(c.message.empty() ? ""
                                    : "prog: " + c.message + "\nTry 'prog --help' for the usage.\n",
                  std::string(errBuf, errSize));
        free(errBuf);
        if (c.message.empty()) {
            EXPECT_STREQ("5", camera.distance);
        }
    }
}

// A number as text: the first of the digit counts asked for that reads back exactly, else 17, in
// %g's form (an exponent once the digits do not reach the point).
TEST(PoseArgs, NumberTextReadsBack)
{
    const struct {
        double x;
        int digits, step;
        const char *text;
    } rows[] = {
        {0.1, 1, 1, "0.1"},
        {100, 1, 1, "1e+02"},
        {100, 15, 2, "100"},
        {1e10, 15, 2, "10000000000"},
        {1.0 / 3, 1, 1, "0.3333333333333333"},
        {1.0 / 3, 15, 2, "0.33333333333333331"},   // 16 digits would do: the link writes 17
        {0.1 + 0.2, 15, 2, "0.30000000000000004"},
        {-0.0, 15, 2, "-0"},
        {5e-324, 15, 2, "4.94065645841247e-324"},
        {0.6924174785275223, 1, 1, "0.6924174785275223"},
        {1.5, 17, 1, "1.5"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        char buf[NUMBER_TEXT_SIZE];
        EXPECT_STREQ(row.text, numberText(buf, row.x, row.digits, row.step));
        EXPECT_EQ(row.x, strtod(buf, nullptr));
    }
}

// The other form of a quoted value, without quotes: control bytes stand as one byte, the others
// (a UTF-8 letter too) stay, cut after max bytes.
TEST(PoseArgs, QuoteFormWithoutEscapes)
{
    const QuoteForm form = {0, 4, '?'};
    const struct {
        const char *s, *shown;
    } rows[] = {
        {"abcd", "abcd"},
        {"abcde", "abcd..."},
        {"\x01\x7f\t\"", "???\""},
        {"\\a\x1b", "\\a?"},
        {"\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3..."},
        {"", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.shown);
        char buf[QUOTED_SIZE];
        EXPECT_STREQ(row.shown, valueQuoted(buf, row.s, &form));
    }
}

// Negative values need no "--"; after "--" every argument is a value. Huge finite values and
// underflows are numbers like any other.
TEST(PoseArgs, AcceptedCommandLines)
{
    const std::vector<std::string> good[] = {
        {"0", "60", "-120", "0", "60", "0"},
        {"--", "0", "60", "-120", "0", "60", "0"},
        {"-0", "+60", "-1.2e2", "0.", ".0", "0e0", "-40"},
        {"1e300", "60", "-120", "1e-400", "60", "0"},
        {"--dql", "0.5", "--jog", "0", "60", "-120", "0", "60", "0"},
        {"--keys", ""},
        {"--jog", "--keys", "x V"},
        {"--dql", "2", "--keys", "y"},
        {"--from", "0", "60", "-120", "0", "60", "0", "--keys", "x"},
        {"--keys", "x", "--from", "-0", "+60", "-1.2e2", "0.", ".0", "0e0", "-40"},
    };
    for (const std::vector<std::string> &args : good) {
        SCOPED_TRACE(args[0]);
        Output r = pose(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("", r.err);
        std::vector<std::string> jsonArgs = args;
        jsonArgs.insert(jsonArgs.begin(), "--json");
        Output j = pose(jsonArgs);
        EXPECT_EQ(0, j.status) << j.err;
        parseJson(j.out);
    }
}

// --version wins over everything after it, like --help, and names the project's version.
TEST(PoseArgs, VersionIsTheProjects)
{
    const std::vector<std::string> rows[] = {{"--version"},
                                             {"--json", "--version"},
                                             {"--version", "--frobnicate"},
                                             {"0", "--version"},
                                             {"--urdf", "--version"}};
    for (const std::vector<std::string> &args : rows) {
        SCOPED_TRACE(args.back());
        Output r = pose(args);
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("", r.err);
        EXPECT_EQ(0u, r.out.find("kvo_pose " KVO_VERSION "\n")) << r.out;
        EXPECT_NE(std::string::npos, r.out.find("MIT")) << r.out;
    }
}

// The pose mode prints the overlay's first two lines as the viewer's formatting gives them.
TEST(PoseText, OverlayLinesOfAPose)
{
    Viewer v = viewerStartRecord();
    const double axe[7] = {12.5, 70, -100, 33, 45, -7, 25};
    memcpy(v.model.axe, axe, sizeof axe);
    v.model.dQl = 2.5;
    OverlayText want = overlayOf(&v);
    Output r = pose({"--dql", "2.5", "12.5", "70", "-100", "33", "45", "-7", "25"});
    ASSERT_EQ(0, r.status) << r.err;
    std::vector<std::string> got = lines(r.out);
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(want.line[0], got[1]);
    EXPECT_EQ(want.line[1], got[2]);
    EXPECT_NE(std::string::npos, r.out.find("Near: none"));
}

// --- The command line in-process: what the program does, call after call, with nothing carried
// from one call to the next (the rows run forwards, then backwards); a refusal returns.

TEST(PoseMain, InProcessCallsAreThePrograms)
{
    const std::vector<std::string> rows[] = {
        {"--keys", "V V V 3 + + x Left e"},
        {"--json", "--keys", "1 + + y Escape y"},
        {"--jog", "--keys", "x"},
        {"0", "60", "-120", "0", "60", "0"},
        {"--json", "--jog", "--dql", "2", "10", "45", "-100", "20", "2", "-30", "12"},
        {"--keys", ""},
        {"--help"},
        {"--urdf"},
        {"--version"},
        {"--trace", "--json", "--from", "0", "0", "-10", "0", "60", "0", "--keys", "3 + + y"},
        {"--trace", "--dql", "3", "--keys", "x y Escape z"},
        {"0", "60", "abc", "0", "60", "0"},
        {"--keys", "x Lft"},
        {"--frobnicate"},
        {},
    };
    std::vector<Output> program;
    for (const std::vector<std::string> &args : rows) program.push_back(pose(args));
    for (int pass = 0; pass < 2; ++pass)
        for (size_t k = 0; k < program.size(); ++k) {
            const size_t n = pass ? program.size() - 1 - k : k;
            SCOPED_TRACE(n);
            Output r = inProcess(rows[n]);
            EXPECT_EQ(program[n].status, r.status);
            EXPECT_EQ(program[n].out, r.out);
            EXPECT_EQ(program[n].err, r.err);
        }
    EXPECT_EQ(2, program.back().status);
}

// --- Output that cannot be written is a failure (status 1, one message), in every mode and
// however small the output; a refused command line stays a refusal (status 2).

// Without the memory for the robot's description kvo_pose ends as the viewer's start-up does: its
// message on its output and status 1, whatever the mode. The allocation really fails (an
// address-space limit); the child is the binary run again for this test alone, so that the start
// record is built there for the first time.
void poseWithoutMemory(const char *mode)
{
    fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);   // what the death test reads; err goes there too
    const bool keys = strcmp(mode, "--keys") == 0;   // its one key, x
    char *argv[] = {(char *)"kvo_pose", (char *)mode, keys ? (char *)"x" : nullptr, nullptr};
    if (!exhaustMemory()) _exit(2);
    exit(poseMain(keys ? 3 : 2, argv, stdout, stderr));
}

TEST(PoseMainDeathTest, NoMemoryForTheRobotEnds)
{
#ifdef NOMEMORY_SANITIZED
    GTEST_SKIP() << "the sanitizer's allocator ends the process instead of returning null";
#endif
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string message = "M\xE9moire insuffisante pour la description du robot !\n";
    for (const char *mode : {"--keys", "--help"}) {
        SCOPED_TRACE(mode);
        EXPECT_EXIT(poseWithoutMemory(mode), testing::ExitedWithCode(1),
                    testing::Matcher<const std::string &>(message));
    }
    GTEST_FLAG_SET(death_test_style, style);
}

TEST(PoseOutput, WriteErrorsAreReported)
{
    const struct {
        std::vector<std::string> args;
        int status;
    } rows[] = {
        {{"0", "60", "-120", "0", "60", "0"}, 1},
        {{"--json", "--jog", "0", "60", "-120", "0", "60", "0"}, 1},
        {{"--keys", "x"}, 1},
        {{"--json", "--keys", ""}, 1},
        {{"--help"}, 1},
        {{"0", "60", "abc", "0", "60", "0"}, 2},
        {{"--frobnicate"}, 2},
    };
    for (const auto &row : rows)
        for (Stdout to : {Stdout::Full, Stdout::Closed}) {
            SCOPED_TRACE((to == Stdout::Full ? "full: " : "closed: ") + row.args[0]);
            Output r = pose(row.args, to);
            EXPECT_EQ(row.status, r.status) << r.err;
            EXPECT_EQ(0u, r.err.find("kvo_pose: ")) << r.err;
            if (row.status == 1) {
                EXPECT_EQ(1u, lines(r.err).size()) << r.err;
            }
        }
    // In-process, poseMain itself reports a stream that refuses its bytes.
    const int fullFd = fullDevice();
    ASSERT_LE(0, fullFd) << "/dev/full is not the full device on this machine";
    FILE *full = fdopen(fullFd, "w");
    ASSERT_NE(nullptr, full);
    char *errBuf = nullptr;
    size_t errSize = 0;
    FILE *err = open_memstream(&errBuf, &errSize);
    char *argv[] = {(char *)"kvo_pose", (char *)"--keys", (char *)"x", nullptr};
    EXPECT_EQ(1, poseMain(3, argv, full, err));
    fclose(err);
    EXPECT_EQ("kvo_pose: the output could not be written: No space left on device\n",
              std::string(errBuf, errSize));
    free(errBuf);
    fclose(full);
}

// --help and the reference (docs/kvo_pose.md) give the same three exit statuses, and the program
// returns each for what they say it is for.
TEST(PoseOutput, HelpAndReferenceGiveTheExitStatuses)
{
    const std::string help = pose({"--help"}).out;
    const size_t at = help.find("\nExit status:\n");
    ASSERT_NE(std::string::npos, at) << help;
    std::vector<int> listed;   // "  N  what it means", wrapped lines indented further
    for (const std::string &l : lines(help.substr(at + 1)))
        if (l.size() > 4 && l.compare(0, 2, "  ") == 0 && isdigit((unsigned char)l[2]) &&
            l[3] == ' ')
            listed.push_back(l[2] - '0');
    EXPECT_EQ((std::vector<int>{0, 1, 2}), listed) << help.substr(at);

    const std::vector<std::string> start = {"0", "60", "-120", "0", "60", "0"};
    EXPECT_EQ(0, pose(start).status);
    EXPECT_EQ(1, pose(start, Stdout::Full).status);
    EXPECT_EQ(1, pose(start, Stdout::Closed).status);
    EXPECT_EQ(2, pose({"0", "60", "abc", "0", "60", "0"}).status);
    EXPECT_EQ(2, pose({"--frobnicate"}).status);

    const std::string readme = fileText(std::string(KVO_SOURCE_DIR) + "/docs/kvo_pose.md");
    const size_t item = readme.find("\nExit status: ");
    ASSERT_NE(std::string::npos, item) << "docs/kvo_pose.md gives no exit status";
    const std::string text = readme.substr(item, readme.find("\n\n", item) - item);
    for (const char *said :
         {": 0 when", "; 1 when the output could not", "; 2 for a bad command line"})
        EXPECT_NE(std::string::npos, text.find(said)) << said << " not in: " << text;
}

// --- The manual page help2man makes from --help and packaging/man/kvo_pose.h2m.

// s with every run of blanks as one space and none at the ends.
std::string squeezed(const std::string &s)
{
    std::string t;
    for (const std::string &w : words(s)) t += (t.empty() ? "" : " ") + w;
    return t;
}

// The usages --help opens with: "Usage:" and each "or:" start one, a line indented further
// continues it. Each without its "Usage:" or "or:", blanks squeezed. *rest: the lines after them.
std::vector<std::string> helpUsages(const std::string &help, std::vector<std::string> *rest)
{
    std::vector<std::string> usages, all = lines(help);
    size_t n = 0;
    for (; n < all.size(); ++n) {
        const std::string s = squeezed(all[n]);
        if (s.compare(0, 7, "Usage: ") == 0 || s.compare(0, 4, "or: ") == 0)
            usages.push_back(s.substr(s.find(' ') + 1));
        else if (!usages.empty() && !all[n].empty() && all[n][0] == ' ')
            usages.back() += " " + s;
        else
            break;
    }
    rest->assign(all.begin() + n, all.end());
    return usages;
}

// The page's sections as groff prints them with lines too long to fill: one line per paragraph,
// nothing hyphenated, blanks squeezed, empty lines left out. A heading starts in column 0.
std::vector<std::pair<std::string, std::vector<std::string>>> pageSections(const char *page)
{
    const std::string text =
        shell(std::string("LC_ALL=C groff -man -Tascii -P-cbou -rLL=2000n -rHY=0 '") + page + "'");
    std::vector<std::pair<std::string, std::vector<std::string>>> sections;
    for (const std::string &l : lines(text)) {
        if (!l.empty() && l[0] != ' ')
            sections.push_back({squeezed(l), {}});
        else if (!squeezed(l).empty() && !sections.empty())
            sections.back().second.push_back(squeezed(l));
    }
    return sections;
}

const std::vector<std::string> &
section(const std::vector<std::pair<std::string, std::vector<std::string>>> &sections,
        const char *name)
{
    static const std::vector<std::string> none;
    for (const auto &s : sections)
        if (s.first == name) return s.second;
    return none;
}

#ifdef KVO_POSE_MAN
// SYNOPSIS holds every usage of --help, one each, in its order, and nothing else; DESCRIPTION holds
// the paragraphs of --help before "Options:" and no usage; no paragraph of the page is there twice.
TEST(PoseMan, SynopsisHoldsEveryUsageOnce)
{
    const std::string help = pose({"--help"}).out;
    std::vector<std::string> rest;
    const std::vector<std::string> usages = helpUsages(help, &rest);
    ASSERT_GE(usages.size(), 3u) << help;
    for (const std::string &u : usages) EXPECT_EQ(0u, u.find("kvo_pose ")) << u;
    const auto sections = pageSections(KVO_POSE_MAN);
    EXPECT_EQ(usages, section(sections, "SYNOPSIS"));

    const std::vector<std::string> &description = section(sections, "DESCRIPTION");
    ASSERT_FALSE(description.empty());
    for (const std::string &p : description) {
        EXPECT_NE(0u, p.find("or:")) << p;
        for (const std::string &u : usages) EXPECT_EQ(std::string::npos, p.find(u)) << p;
    }
    std::vector<std::string> paragraphs = {""};   // --help's, up to "Options:"
    for (size_t n = 0; n < rest.size() && rest[n] != "Options:"; ++n) {
        if (rest[n].empty())
            paragraphs.push_back("");
        else
            paragraphs.back() += (paragraphs.back().empty() ? "" : " ") + squeezed(rest[n]);
    }
    ASSERT_GE(paragraphs.size(), 2u) << help;
    for (const std::string &p : paragraphs) {
        if (p.empty()) continue;
        EXPECT_NE(description.end(), std::find(description.begin(), description.end(), p)) << p;
    }

    std::vector<std::string> seen;
    for (const auto &s : sections)
        for (const std::string &p : s.second) {
            if (p.size() < 24) continue;   // option tags, key names, statuses
            EXPECT_EQ(seen.end(), std::find(seen.begin(), seen.end(), p)) << "twice: " << p;
            seen.push_back(p);
        }
}

// man and groff format the page without a warning.
TEST(PoseMan, FormatsWithoutWarnings)
{
    const std::string page = std::string("'") + KVO_POSE_MAN + "'";
    EXPECT_EQ("",
              shell("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l " + page + " 2>&1 >/dev/null"));
    EXPECT_EQ("", shell("groff -man -ww -z " + page + " 2>&1"));
    EXPECT_NE("", shell("man -l " + page + " 2>/dev/null"));
}
#else
TEST(PoseMan, PageIsMade)
{
    FAIL() << "help2man was not found when the build was configured: kvo_pose(1) is not made";
}
#endif

// --- No GL: the program runs where no display library is installed.

TEST(PoseLinks, NoGlLibraries)
{
    std::string deps = shell(std::string("ldd ") + KVO_POSE + " 2>&1");
    ASSERT_NE("", deps);
    for (const char *lib : {"libGL.", "libGLU.", "libglut.", "libGLX", "libOpenGL", "libX11"})
        EXPECT_EQ(std::string::npos, deps.find(lib)) << lib << " in\n" << deps;
}

// --- The documents: every "$ kvo_pose ..." example block shows what the program prints now.

TEST(PoseDocs, ExamplesMatchTheProgram)
{
    const std::string bin = std::string(KVO_POSE).substr(0, std::string(KVO_POSE).rfind('/'));
    int examples = 0;
    for (const char *doc : {"docs/keys.md", "docs/singularities.md", "docs/DEVELOPING.md",
                            "docs/kvo_pose.md", "README.md"}) {
        SCOPED_TRACE(doc);
        const std::string text = fileText(std::string(KVO_SOURCE_DIR) + "/" + doc);
        EXPECT_NE("", text) << "missing";
        const std::string open = "```console\n$ ";
        for (size_t at = 0; (at = text.find(open, at)) != std::string::npos;) {
            size_t cmd = at + open.size(), nl = text.find('\n', cmd);
            size_t end = text.find("```\n", nl);
            ASSERT_NE(std::string::npos, end);
            const std::string command = text.substr(cmd, nl - cmd);
            SCOPED_TRACE(command);
            Output r = run("/bin/sh", {"-c", "PATH='" + bin + "':$PATH; " + command});
            EXPECT_EQ(0, r.status) << r.err;
            EXPECT_EQ(text.substr(nl + 1, end - nl - 1), r.out);
            at = end;
            ++examples;
        }
    }
    EXPECT_GE(examples, 5);
}

// The pictures singularities.md shows are in docs/: each configuration plain and drawn over, and
// the animation of the wrist.
TEST(PoseDocs, PicturesExist)
{
    const std::string text = fileText(std::string(KVO_SOURCE_DIR) + "/docs/singularities.md");
    int pictures = 0;
    for (size_t at = 0; (at = text.find("](singularity-", at)) != std::string::npos; ++pictures) {
        size_t end = text.find(')', at);
        const std::string name = text.substr(at + 2, end - at - 2);
        EXPECT_NE("", fileText(std::string(KVO_SOURCE_DIR) + "/docs/" + name)) << name;
        at = end;
    }
    EXPECT_EQ(7, pictures);   // the three, the three drawn over, the wrist's animation
}

}   // namespace

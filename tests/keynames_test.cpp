// SPDX-License-Identifier: MIT
// The key names have one source, kvo_pose's table poseKeys: it must hold exactly the keys the
// viewer's rules act on, and every text that lists key names must list those (the key card's
// --keys column, kvo_pose --help, the --keys paragraph of docs/kvo_pose.md) or a part of them
// (the help window's entries).
#include "pose/cli.h"
#include "pose/poseinfo.h"

#include "app/help.h"
#include "viewer/keys.h"
#include "viewer/viewer.h"
#include "tests/proc.h"

#include <gtest/gtest.h>
#include <set>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

std::set<std::string> tableNames()
{
    std::set<std::string> names;
    for (const PoseKeyName &k : poseKeys) names.insert(k.name);
    return names;
}

// The words of s between backticks; "`1` ... `6`" (three dots between two backticked numbers)
// stands for the numbers from the first to the second.
std::vector<std::string> backticked(const std::string &s)
{
    std::vector<std::string> found;
    for (size_t at = 0; (at = s.find('`', at)) != std::string::npos;) {
        size_t end = s.find('`', at + 1);
        if (end == std::string::npos) break;
        for (const std::string &w : words(s.substr(at + 1, end - at - 1))) found.push_back(w);
        size_t next = s.find('`', end + 1);
        if (next != std::string::npos && s.compare(end + 1, next - end - 1, " ... ") == 0 &&
            !found.empty() && found.back().size() == 1 && isdigit((unsigned char)found.back()[0]) &&
            isdigit((unsigned char)s[next + 1]))
            for (char c = found.back()[0] + 1; c < s[next + 1]; ++c) found.push_back({c});
        at = end + 1;
    }
    return found;
}

// A state each key acts on: every field away from where a key could leave it unchanged.
Viewer busyState(int selAxe)
{
    Viewer v = viewerStartRecord();
    v.model.selAxe = selAxe;
    v.camera.savedAziCam = 12, v.camera.savedSitCam = 34;
    viewerUpdateLight(&v);
    return v;
}

// 1 when the key returns Escape's status or changes a byte of the state, for one of two states
// that differ in the selected joint (selecting the joint already selected changes nothing).
bool acts(const PoseKey &key)
{
    for (int sel : {0, 1}) {
        Viewer before = busyState(sel), after;
        memcpy(&after, &before, sizeof before);
        if (poseKeyApply(&after, &key) || memcmp(&before, &after, sizeof before) != 0) return true;
    }
    return false;
}

TEST(KeyNames, TheTableHoldsExactlyTheKeysTheViewerActsOn)
{
    std::set<std::pair<int, int>> named;
    for (const PoseKeyName &k : poseKeys) {
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(named.insert({k.key.special, k.key.code}).second) << "named twice";
        EXPECT_TRUE(acts(k.key)) << "the viewer does nothing with it";
        PoseKey found;
        ASSERT_TRUE(poseKeyNamed(&found, k.name));
        EXPECT_EQ(k.key.special, found.special);
        EXPECT_EQ(k.key.code, found.code);
    }
    EXPECT_EQ((size_t)POSE_KEY_NAMES, tableNames().size()) << "a name given twice";
    for (int special : {0, 1})
        for (int code = 0; code < 256; ++code) {
            const PoseKey key = {special, code};
            if (named.count({special, code})) continue;
            EXPECT_FALSE(acts(key)) << (special ? "special" : "character") << " key " << code
                                    << " acts but has no name";
        }
}

TEST(KeyNames, TheKeyCardListsTheTable)
{
    const std::string card = fileText(std::string(KVO_SOURCE_DIR) + "/docs/keys.md");
    ASSERT_NE("", card);
    std::set<std::string> listed;
    int rows = 0;
    for (const std::string &line : lines(card)) {
        // Table rows end in "| <--keys column> |"; the header rows name the column.
        if (line.size() < 2 || line[0] != '|' || line.find("`--keys`") != std::string::npos)
            continue;
        size_t last = line.rfind('|', line.size() - 2);
        for (const std::string &w : backticked(line.substr(last))) listed.insert(w);
        ++rows;
    }
    EXPECT_GE(rows, 15);
    EXPECT_EQ(tableNames(), listed);
}

TEST(KeyNames, HelpListsTheTable)
{
    char *argv[] = {(char *)"kvo_pose", (char *)"--help", nullptr};
    std::string help, err;
    EXPECT_EQ(0, poseCapture(2, argv, &help, &err)) << err;

    // The section's lines: two blanks, the names, then two blanks or more and what they do.
    size_t from = help.find("Key names for --keys");
    size_t to = help.find("Names are case-sensitive");
    ASSERT_NE(std::string::npos, from);
    ASSERT_NE(std::string::npos, to);
    std::set<std::string> listed;
    for (const std::string &line : lines(help.substr(from, to - from))) {
        if (line.compare(0, 2, "  ") != 0) continue;
        for (const std::string &name : words(line.substr(2, line.find("  ", 2) - 2)))
            listed.insert(name);
    }
    EXPECT_EQ(tableNames(), listed);
}

TEST(KeyNames, ThePoseReferenceListsTheTable)
{
    const std::string readme = fileText(std::string(KVO_SOURCE_DIR) + "/docs/kvo_pose.md");
    size_t at = readme.find("Key names are");
    ASSERT_NE(std::string::npos, at);
    const std::string paragraph = readme.substr(at, readme.find("(see", at) - at);
    std::set<std::string> listed;
    // "`+ - 1`..`7 c C`": the digits between 1 and 7 are meant.
    std::string joined = paragraph;
    for (size_t p; (p = joined.find("1`..`7")) != std::string::npos;)
        joined.replace(p, 6, "1 2 3 4 5 6 7");
    for (size_t p; (p = joined.find('\n')) != std::string::npos;) joined[p] = ' ';
    for (const std::string &w : backticked(joined)) listed.insert(w);
    EXPECT_EQ(tableNames(), listed);
}

// The help window is the viewer's own text and names only some keys; each one it names is in the
// table (ESC is Escape there, "1,2..,7" the joint keys).
TEST(KeyNames, TheHelpWindowNamesOnlyTableKeys)
{
    const std::set<std::string> names = tableNames();
    int named = 0;
    for (const char *line : helpLines) {
        std::string entry = line;
        if (entry.compare(0, 4, "ESC ") == 0) {
            EXPECT_TRUE(names.count("Escape"));
            ++named;
            continue;
        }
        size_t colon = entry.find(" : ");
        if (entry.compare(0, 4, "    ") != 0 || colon == std::string::npos) continue;
        std::string keys = entry.substr(4, colon - 4);
        for (char &c : keys)
            if (c == ',') c = ' ';
        for (std::string k : words(keys)) {
            if (k.size() > 2 && k.compare(k.size() - 2, 2, "..") == 0) k.resize(k.size() - 2);
            SCOPED_TRACE(line);
            EXPECT_TRUE(names.count(k)) << k;
            ++named;
        }
    }
    EXPECT_EQ(28, named);   // ESC; x X ... r R (12); 1 2 7; + -; e E; d D f F c C p P
}

}   // namespace

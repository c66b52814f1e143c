// SPDX-License-Identifier: MIT
// The keys have one description, the viewer's key table (viewer/keytable.h): it must hold exactly
// the keys the viewer's rules act on, each under the rule that acts on it, and every text that
// lists keys must list those (kvo_pose --help, the --keys paragraph of docs/kvo_pose.md, the key
// card, the manual page, the Python docstrings, the keysyms the X tests type) or a part of them
// (the help window's lines, each naming the keys the table gives it).
#include "pose/cli.h"
#include "pose/keynames.h"
#include "pose/poseinfo.h"

#include "python/docs.h"
#include "viewer/keys.h"
#include "viewer/keytable.h"
#include "viewer/viewer.h"
#include "tests/proc.h"

#include <gtest/gtest.h>   // before Xlib, whose None and Bool macros would clash with testing's
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <ctype.h>
#include <map>
#include <set>
#include <stdio.h>
#include <string.h>
#include <string>
#include <vector>

namespace {

std::set<std::string> tableNames()
{
    std::set<std::string> names;
    for (int i = 0; i < viewerKeyCount; ++i) names.insert(viewerKeys[i].name);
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
    v.camera.AziCam = 40, v.camera.SitCam = 30, v.camera.DistCam = 9,
    v.camera.perspective = 1;   // the camera off its start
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
    for (int i = 0; i < viewerKeyCount; ++i) {
        const KeyRow &k = viewerKeys[i];
        SCOPED_TRACE(k.name);
        EXPECT_TRUE(named.insert({k.key.special, k.key.code}).second) << "named twice";
        EXPECT_TRUE(acts(k.key)) << "the viewer does nothing with it";
        PoseKey found;
        ASSERT_TRUE(poseKeyNamed(&found, k.name));
        EXPECT_EQ(k.key.special, found.special);
        EXPECT_EQ(k.key.code, found.code);
    }
    EXPECT_EQ((size_t)viewerKeyCount, tableNames().size()) << "a name given twice";
    for (int special : {0, 1})
        for (int code = 0; code < 256; ++code) {
            const PoseKey key = {special, code};
            if (named.count({special, code})) continue;
            EXPECT_FALSE(acts(key)) << (special ? "special" : "character") << " key " << code
                                    << " acts but has no name";
        }
}

// The fields each rule may change; a key changes some of them and nothing else.
void keepRuleFields(KeyRule rule, Viewer *after, const Viewer &before)
{
    switch (rule) {
    case KEY_RULE_JOG:
        memcpy(after->model.axe, before.model.axe, sizeof before.model.axe);
        after->model.oki = before.model.oki;
        break;
    case KEY_RULE_JOG_LIMIT:
        after->model.dQl = before.model.dQl;
        break;
    case KEY_RULE_JOINT_SELECT:
        after->model.selAxe = before.model.selAxe;
        break;
    case KEY_RULE_JOINT_TURN:
        memcpy(after->model.axe, before.model.axe, sizeof before.model.axe);
        break;
    case KEY_RULE_PRESET_VIEW:
        after->camera.savedAziCam = before.camera.savedAziCam,
        after->camera.savedSitCam = before.camera.savedSitCam;
        [[fallthrough]];
    case KEY_RULE_PERSPECTIVE:
        after->camera.perspective = before.camera.perspective;
        [[fallthrough]];
    case KEY_RULE_CAMERA_TURN:
        after->camera.AziCam = before.camera.AziCam, after->camera.SitCam = before.camera.SitCam;
        break;
    case KEY_RULE_CAMERA_DISTANCE:
        after->camera.DistCam = before.camera.DistCam;
        break;
    case KEY_RULE_LIGHT_TURN:
        after->light.AziSol = before.light.AziSol, after->light.SitSol = before.light.SitSol;
        memcpy(after->light.lightPos, before.light.lightPos, sizeof before.light.lightPos);
        break;
    case KEY_RULE_LIGHT_DISTANCE:
        after->light.DistSol = before.light.DistSol;
        memcpy(after->light.lightPos, before.light.lightPos, sizeof before.light.lightPos);
        break;
    case KEY_RULE_END:
        break;
    }
}

TEST(KeyNames, EachKeyChangesOnlyWhatItsRuleChanges)
{
    for (int i = 0; i < viewerKeyCount; ++i) {
        const KeyRow &k = viewerKeys[i];
        SCOPED_TRACE(k.name);
        for (int sel : {0, 6}) {   // the gripper's opening too
            Viewer before = busyState(sel), after;
            memcpy(&after, &before, sizeof before);
            EXPECT_EQ(k.rule == KEY_RULE_END, poseKeyApply(&after, &k.key) == 1);
            keepRuleFields(k.rule, &after, before);
            EXPECT_EQ(0, memcmp(&before, &after, sizeof before)) << "a field beyond its rule's";
        }
    }
}

// kvo_pose --jog's keys are the Cartesian keys, in the table's order.
TEST(KeyNames, TheJogKeysAreTheTablesCartesianKeys)
{
    std::vector<int> jog;
    for (int i = 0; i < viewerKeyCount; ++i)
        if (viewerKeys[i].rule == KEY_RULE_JOG) jog.push_back(viewerKeys[i].key.code);
    EXPECT_EQ(jog, std::vector<int>(poseJogKeys, poseJogKeys + POSE_JOG_KEYS));
}

// The pad's groups: each a run of keys, in the pad's order, every button with its text.
TEST(KeyNames, ThePadGroupsAreRunsInOrder)
{
    int group = KEY_PAD_NONE;
    for (int i = 0; i < viewerKeyCount; ++i) {
        const KeyRow &k = viewerKeys[i];
        SCOPED_TRACE(k.name);
        if (k.pad == KEY_PAD_NONE) continue;
        EXPECT_GE(k.pad, group) << "a group split in two";
        group = k.pad;
        ASSERT_TRUE(k.padLabel);
        EXPECT_NE('\0', k.padLabel[0]);
        EXPECT_NE('\0', keyPadGroups[k.pad][0]);
    }
}

// The names of the last cell of a key card row ("| ... | `--keys` |").
std::vector<std::string> cardNames(const std::string &row)
{
    return backticked(row.substr(row.rfind('|', row.size() - 2)));
}

TEST(KeyNames, TheKeyCardListsTheTable)
{
    const std::string card = fileText(std::string(KVO_SOURCE_DIR) + "/docs/keys.md");
    ASSERT_NE("", card);
    std::set<std::string> listed;
    std::map<std::string, std::string> rows;   // by the first cell
    for (const std::string &line : lines(card)) {
        // Table rows end in "| <--keys column> |"; the header rows name the column.
        if (line.size() < 2 || line[0] != '|' || line.find("`--keys`") != std::string::npos)
            continue;
        for (const std::string &w : cardNames(line)) listed.insert(w);
        const size_t cell = line.find(" |", 1);
        if (cell != std::string::npos) rows.emplace(line.substr(2, cell - 2), line);
    }
    EXPECT_EQ(tableNames(), listed);
    // Each key's row in the table is a row of the card that names it.
    for (int i = 0; i < viewerKeyCount; ++i) {
        const KeyRow &k = viewerKeys[i];
        SCOPED_TRACE(k.name);
        ASSERT_TRUE(rows.count(k.card)) << k.card;
        const std::vector<std::string> names = cardNames(rows[k.card]);
        EXPECT_NE(names.end(), std::find(names.begin(), names.end(), k.name)) << rows[k.card];
    }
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

// The help window's lines are the viewer's own text: the keys each entry shows before its colon
// ("ESC" is Escape, "1,2..,7" the joints from 1 to 7) are the keys the line gives, all of the
// table, and none is named twice.
TEST(KeyNames, TheHelpWindowLinesNameTheirKeys)
{
    const std::set<std::string> names = tableNames();
    std::set<std::string> named;
    for (int k = 0; k < helpLineCount; ++k) {
        const std::string entry = helpLines[k].text;
        SCOPED_TRACE(entry);
        std::vector<std::string> shown;
        const size_t colon = entry.find(" : ");
        if (entry.compare(0, 4, "ESC ") == 0)
            shown.push_back("Escape");
        else if (entry.compare(0, 4, "    ") == 0 && colon != std::string::npos) {
            std::string keys = entry.substr(4, colon - 4);
            for (char &c : keys)
                if (c == ',') c = ' ';
            bool range = false;   // "2.." runs on to the next word
            for (std::string w : words(keys)) {
                if (range)
                    for (char c = shown.back()[0] + 1; c < w[0]; ++c) shown.push_back({c});
                range = w.size() > 2 && w.compare(w.size() - 2, 2, "..") == 0;
                if (range) w.resize(w.size() - 2);
                shown.push_back(w);
            }
        }
        EXPECT_EQ(shown, words(helpLines[k].keys));
        for (const std::string &w : words(helpLines[k].keys)) {
            EXPECT_TRUE(names.count(w)) << w;
            EXPECT_TRUE(named.insert(w).second) << w << " named twice";
        }
    }
}

// The manual page's KEYS section: each entry's tag (".BR x \", \" X") names keys of the table,
// ".\\|.\\|." between two digits the ones between, and together they name every key once.
TEST(KeyNames, TheManualPageListsTheTable)
{
    const std::string page = fileText(std::string(KVO_SOURCE_DIR) + "/packaging/man/kvo_visu.1.in");
    const size_t from = page.find("\n.SH KEYS\n"), to = page.find("\n.SH ", from + 1);
    ASSERT_NE(std::string::npos, from);
    std::multiset<std::string> listed;
    const std::vector<std::string> section = lines(page.substr(from, to - from));
    for (size_t i = 0; i + 1 < section.size(); ++i) {
        if (section[i] != ".TP") continue;
        const std::string tag = section[i + 1];
        SCOPED_TRACE(tag);
        // The tag's words, a quoted one as one word; .BR alternates bold (keys) and roman.
        std::vector<std::string> cells;
        for (size_t p = tag.find(' '); p != std::string::npos && p < tag.size();) {
            while (p < tag.size() && tag[p] == ' ') ++p;
            if (p >= tag.size()) break;
            size_t end = tag[p] == '"' ? tag.find('"', p + 1) + 1 : tag.find(' ', p);
            if (end == 0 || end == std::string::npos) end = tag.size();
            std::string cell = tag.substr(p, end - p);
            if (cell.size() > 1 && cell[0] == '"') cell = cell.substr(1, cell.size() - 2);
            cells.push_back(cell);
            p = end;
        }
        const bool alternate = tag.compare(0, 4, ".BR ") == 0;
        ASSERT_TRUE(alternate || tag.compare(0, 3, ".B ") == 0);
        for (size_t c = 0; c < cells.size(); c += alternate ? 2 : 1) {
            std::string key;
            for (char ch : cells[c])
                if (ch != ' ' && ch != '\\') key += ch;   // "Page Up", "\-"
            if (c >= 2 && cells[c - 1].find(".\\|.\\|.") != std::string::npos)
                for (char d = cells[c - 2][0] + 1; d < key[0]; ++d)
                    listed.insert(std::string(1, d));
            listed.insert(key);
        }
    }
    const std::set<std::string> names = tableNames();
    EXPECT_EQ(std::multiset<std::string>(names.begin(), names.end()), listed);
}

// The words of doc between the first after and the next until, commas and blanks apart, with
// "1-7" for the digits from 1 to 7.
std::set<std::string> docNames(const char *doc, const char *after, const char *until)
{
    const std::string text = doc;
    const size_t from = text.find(after);
    EXPECT_NE(std::string::npos, from) << after;
    if (from == std::string::npos) return {};
    const size_t start = from + strlen(after);
    std::string list = text.substr(start, text.find(until, start) - start);
    for (char &c : list)
        if (c == ',' || c == '\n') c = ' ';
    std::set<std::string> found;
    for (const std::string &w : words(list))
        if (w.size() == 3 && w[1] == '-' && isdigit((unsigned char)w[0]))
            for (char c = w[0]; c <= w[2]; ++c) found.insert(std::string(1, c));
        else
            found.insert(w);
    return found;
}

TEST(KeyNames, ThePythonDocsListTheTable)
{
    EXPECT_EQ(tableNames(), docNames(kReplayDoc, "the names are kvo_pose's\n(", ")"));
    std::set<std::string> jog;
    for (int i = 0; i < viewerKeyCount; ++i)
        if (viewerKeys[i].rule == KEY_RULE_JOG) jog.insert(viewerKeys[i].name);
    EXPECT_EQ(jog, docNames(kJogSummary, "one Cartesian jog of the viewer (keys ", ")"));
    std::set<std::string> jogDoc = docNames(kJogDoc, "key is one of\n", " (tool +/- 0.025");
    const std::set<std::string> turns = docNames(kJogDoc, "along the base axes) or ", " (tool");
    jogDoc.insert(turns.begin(), turns.end());
    EXPECT_EQ(jog, jogDoc);
}

// scripts/keysyms.txt gives xdotool's keysym for the names that are not keysyms: every name of
// the table then types as an X keysym that gives its code (a character's keysym is its Latin-1
// code; the special keys are X's cursor and motion keys).
TEST(KeyNames, EveryNameTypesAsItsKeysym)
{
    std::map<std::string, std::string> sym;
    for (const std::string &line :
         lines(fileText(std::string(KVO_SOURCE_DIR) + "/scripts/keysyms.txt"))) {
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> w = words(line);
        ASSERT_EQ(2u, w.size()) << line;
        EXPECT_TRUE(viewerKeyNamed(w[0].c_str())) << w[0];
        EXPECT_TRUE(sym.emplace(w[0], w[1]).second) << w[0] << " twice";
    }
    for (int i = 0; i < viewerKeyCount; ++i) {
        const KeyRow &k = viewerKeys[i];
        SCOPED_TRACE(k.name);
        const KeySym s = XStringToKeysym(sym.count(k.name) ? sym[k.name].c_str() : k.name);
        if (k.key.special)
            EXPECT_TRUE(s >= XK_Home && s <= XK_Insert) << s;
        else if (k.key.code == KEY_ESCAPE)
            EXPECT_EQ((KeySym)XK_Escape, s);
        else if (k.key.code == KEY_DELETE)
            EXPECT_EQ((KeySym)XK_Delete, s);
        else
            EXPECT_EQ((KeySym)k.key.code, s);
    }
}

}   // namespace

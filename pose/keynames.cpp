// SPDX-License-Identifier: MIT
#include "pose/keynames.h"

#include "viewer/keys.h"
#include "viewer/viewer.h"

#include <string.h>

const PoseKeyName poseKeys[POSE_KEY_NAMES] = {
    {"Escape", {0, KEY_ESCAPE}},
    {"+", {0, '+'}},
    {"-", {0, '-'}},
    {"1", {0, '1'}},
    {"2", {0, '2'}},
    {"3", {0, '3'}},
    {"4", {0, '4'}},
    {"5", {0, '5'}},
    {"6", {0, '6'}},
    {"7", {0, '7'}},
    {"c", {0, 'c'}},
    {"C", {0, 'C'}},
    {"d", {0, 'd'}},
    {"D", {0, 'D'}},
    {"f", {0, 'f'}},
    {"F", {0, 'F'}},
    {"p", {0, 'p'}},
    {"P", {0, 'P'}},
    {"e", {0, 'e'}},
    {"E", {0, 'E'}},
    {"V", {0, 'V'}},
    {"v", {0, 'v'}},
    {"Delete", {0, KEY_DELETE}},
    {"x", {0, 'x'}},
    {"X", {0, 'X'}},
    {"y", {0, 'y'}},
    {"Y", {0, 'Y'}},
    {"z", {0, 'z'}},
    {"Z", {0, 'Z'}},
    {"l", {0, 'l'}},
    {"L", {0, 'L'}},
    {"t", {0, 't'}},
    {"T", {0, 'T'}},
    {"r", {0, 'r'}},
    {"R", {0, 'R'}},
    {"Left", {1, SPECIAL_LEFT}},
    {"Up", {1, SPECIAL_UP}},
    {"Right", {1, SPECIAL_RIGHT}},
    {"Down", {1, SPECIAL_DOWN}},
    {"PageUp", {1, SPECIAL_PAGE_UP}},
    {"PageDown", {1, SPECIAL_PAGE_DOWN}},
    {"Home", {1, SPECIAL_HOME}},
    {"End", {1, SPECIAL_END}},
    {"Insert", {1, SPECIAL_INSERT}},
};
const char *poseKeyNamed(PoseKey *key, const char *name)
{
    for (int i = 0; i < POSE_KEY_NAMES; ++i)
        if (strcmp(poseKeys[i].name, name) == 0) {
            *key = poseKeys[i].key;
            return poseKeys[i].name;
        }
    return nullptr;
}

int poseKeyApply(Viewer *v, const PoseKey *key)
{
    if (!key->special) return viewerKey(v, (unsigned char)key->code);
    viewerSpecial(v, key->code);
    return 0;
}

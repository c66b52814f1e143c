// SPDX-License-Identifier: MIT
// pose/keynames.h -- the viewer's keys by name: the one table of the names that kvo_pose --keys,
// the Python module and the page's links and key pad use, and a key applied through the viewer's
// own rules. Needs neither GL nor Eigen.
#ifndef POSE_KEYNAMES_H
#define POSE_KEYNAMES_H

#include "viewer/viewer.h"

// A key as the viewer's handlers take it: a character code, or a GLUT special-key code.
struct PoseKey {
    int special;   // 0: character key (viewerKey), 1: special key (viewerSpecial)
    int code;
};

struct PoseKeyName {
    const char *name;
    PoseKey key;
};
enum { POSE_KEY_NAMES = 44 };
// Every key the viewer's tables list, in their order: the characters + - 1-7 c C d D f F p P e E
// V v x X y Y z Z l L t T r R by themselves, the other keys by the names Escape Delete Left Up
// Right Down PageUp PageDown Home End Insert.
extern const PoseKeyName poseKeys[POSE_KEY_NAMES];

// When name is in poseKeys (case counts), fills key and returns the table's own copy of the name
// (it lives as long as the program); else null.
const char *poseKeyNamed(PoseKey *key, const char *name);

// Applies key to v through the viewer's own rules. Returns 1 for Escape: the viewer would end
// there, v is unchanged; else 0.
int poseKeyApply(Viewer *v, const PoseKey *key);

#endif

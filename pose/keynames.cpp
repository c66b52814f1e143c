// SPDX-License-Identifier: MIT
#include "pose/keynames.h"

#include "viewer/keys.h"
#include "viewer/keytable.h"
#include "viewer/viewer.h"

// Finds a key by name in the viewer's table and applies it through viewerKey or viewerSpecial;
// only a character key can report Escape.
const char *poseKeyNamed(PoseKey *key, const char *name)
{
    const KeyRow *row = viewerKeyNamed(name);
    if (!row) return nullptr;
    *key = row->key;
    return row->name;
}

int poseKeyApply(Viewer *v, const PoseKey *key)
{
    if (!key->special) return viewerKey(v, (unsigned char)key->code);
    viewerSpecial(v, key->code);
    return 0;
}

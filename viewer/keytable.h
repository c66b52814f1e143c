// SPDX-License-Identifier: MIT
// viewer/keytable.h -- the viewer's keys, each described once: its name (kvo_pose --keys, the
// Python module, the page's links), the code its handler takes, the rule of viewer/keys.cpp that
// acts on it, its button on the page's key pad, and the row of the key card (docs/keys.md) that
// tells what it does; beside them the help window's lines, each with the keys it names. The lists
// of keys elsewhere are made from here (the pad, the help window, the tests' loops) or checked
// against it (kvo_pose --help, the Python docstrings, the manual page, docs/keys.md, the keysyms
// the X tests type). No GL.
#ifndef VIEWER_KEYTABLE_H
#define VIEWER_KEYTABLE_H

// A key as the viewer's handlers take it: a character code, or a GLUT special-key code.
struct ViewerKeyCode {
    int special;   // 0: character key (viewerKey), 1: special key (viewerSpecial)
    int code;
};

// Which rule of viewerKey or viewerSpecial acts on a key, by what it changes.
enum KeyRule {
    KEY_RULE_JOG,               // cartJog: the tool along or about an axis, oki
    KEY_RULE_JOG_LIMIT,         // dQl
    KEY_RULE_JOINT_SELECT,      // selAxe
    KEY_RULE_JOINT_TURN,        // axe[selAxe]
    KEY_RULE_CAMERA_TURN,       // AziCam, SitCam
    KEY_RULE_CAMERA_DISTANCE,   // DistCam
    KEY_RULE_LIGHT_TURN,        // AziSol, SitSol, then the light's place
    KEY_RULE_LIGHT_DISTANCE,    // DistSol, then the light's place
    KEY_RULE_PRESET_VIEW,       // AziCam, SitCam, orthographic; the saved angles on the first
    KEY_RULE_PERSPECTIVE,       // the saved angles back, perspective
    KEY_RULE_END                // Escape: the viewer ends, nothing changes
};

// The groups of the page's key pad, in the pad's order; KEY_PAD_NONE: no button.
enum KeyPad {
    KEY_PAD_NONE,
    KEY_PAD_TRANSLATION,
    KEY_PAD_ROTATION,
    KEY_PAD_AXES,
    KEY_PAD_CAMERA,
    KEY_PAD_LIGHT,
    KEY_PAD_VIEWS,
    KEY_PAD_GROUPS
};

struct KeyRow {
    const char *name;   // kvo_pose's name: the character itself, or Escape, Delete, Left, ...
    ViewerKeyCode key;
    KeyRule rule;
    KeyPad pad;
    // The pad button's text and accessible name, UTF-8 as the page's own texts; a null name: the
    // text is the name.
    const char *padLabel, *padName;
    // The key card's row, by its first cell as docs/keys.md writes it (UTF-8).
    const char *card;
};

// Every key the viewer's rules act on, in the key pad's order; the keys without a button last
// in their group. Names are unique, case counts.
extern const KeyRow viewerKeys[];
extern const int viewerKeyCount;

// The heading of each pad group (UTF-8), KEY_PAD_NONE's empty.
extern const char *const keyPadGroups[KEY_PAD_GROUPS];

// One line of the help window: its Windows-1252 text (the blanks are part of it) and the names
// of the keys it tells of, blank-separated ("" for none).
struct HelpLine {
    const char *text;
    const char *keys;
};
extern const HelpLine helpLines[];
extern const int helpLineCount;

// The row of the key named name (case counts), or null.
const KeyRow *viewerKeyNamed(const char *name);
// The row of a key by its code, or null for a key no rule acts on.
const KeyRow *viewerKeyOf(const ViewerKeyCode *key);

#endif

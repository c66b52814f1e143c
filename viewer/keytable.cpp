// SPDX-License-Identifier: MIT
#include "viewer/keytable.h"

#include "viewer/keys.h"

#include <string.h>

// The key card's rows that tell of several keys; " \xC2\xB7 " is the card's middle dot.
static const char CARD_XYZ[] = "`x` `X` \xC2\xB7 `y` `Y` \xC2\xB7 `z` `Z`";
// One text for the six arm joints, so their rows cannot drift apart. Key 7 has a row of its own on
// the card, because it selects the gripper opening rather than a joint. The three dots are plain
// ASCII full stops.
static const char CARD_JOINTS[] = "`1` ... `6`";
// Special keys stand bare here, while character keys are wrapped in backquotes. The blank after
// \xB7 also ends the hex escape, which would otherwise swallow any hex digit that followed it.
static const char CARD_CAMERA[] = "Left Right \xC2\xB7 Up Down";
// The azimuth pair comes first, then the elevation pair. This is card text, not a list of lookup
// names: the card writes Page Up with a blank, but the row is named PageUp, so viewerKeyNamed
// would not find the card's spelling.
static const char CARD_LIGHT[] = "Home End \xC2\xB7 Page Up Page Down";
// The six preset views share this row. p and P stay out of it because they restore the saved
// camera angles and the perspective instead of setting fixed angles.
static const char CARD_VIEWS[] = "`f` `F` \xC2\xB7 `c` `C` \xC2\xB7 `d` `D`";

// The pad's texts are UTF-8 (arrows, è, é, ô); the help window's are Windows-1252 (ê, é).
// clang-format off
const KeyRow viewerKeys[] = {
    // name, code, rule, pad group, pad label and accessible name, key card row
    {"x", {0, 'x'}, KEY_RULE_JOG, KEY_PAD_TRANSLATION, "x", "x : +x", CARD_XYZ},
    {"X", {0, 'X'}, KEY_RULE_JOG, KEY_PAD_TRANSLATION, "X", "X : -x", CARD_XYZ},
    {"y", {0, 'y'}, KEY_RULE_JOG, KEY_PAD_TRANSLATION, "y", "y : +y", CARD_XYZ},
    {"Y", {0, 'Y'}, KEY_RULE_JOG, KEY_PAD_TRANSLATION, "Y", "Y : -y", CARD_XYZ},
    {"z", {0, 'z'}, KEY_RULE_JOG, KEY_PAD_TRANSLATION, "z", "z : +z", CARD_XYZ},
    {"Z", {0, 'Z'}, KEY_RULE_JOG, KEY_PAD_TRANSLATION, "Z", "Z : -z", CARD_XYZ},
    {"l", {0, 'l'}, KEY_RULE_JOG, KEY_PAD_ROTATION, "l", "l : lacet +", "`l` `L`"},
    {"L", {0, 'L'}, KEY_RULE_JOG, KEY_PAD_ROTATION, "L", "L : lacet -", "`l` `L`"},
    {"t", {0, 't'}, KEY_RULE_JOG, KEY_PAD_ROTATION, "t", "t : tangage +", "`t` `T`"},
    {"T", {0, 'T'}, KEY_RULE_JOG, KEY_PAD_ROTATION, "T", "T : tangage -", "`t` `T`"},
    {"r", {0, 'r'}, KEY_RULE_JOG, KEY_PAD_ROTATION, "r", "r : roulis +", "`r` `R`"},
    {"R", {0, 'R'}, KEY_RULE_JOG, KEY_PAD_ROTATION, "R", "R : roulis -", "`r` `R`"},
    {"1", {0, '1'}, KEY_RULE_JOINT_SELECT, KEY_PAD_AXES, "1", nullptr, CARD_JOINTS},
    {"2", {0, '2'}, KEY_RULE_JOINT_SELECT, KEY_PAD_AXES, "2", nullptr, CARD_JOINTS},
    {"3", {0, '3'}, KEY_RULE_JOINT_SELECT, KEY_PAD_AXES, "3", nullptr, CARD_JOINTS},
    {"4", {0, '4'}, KEY_RULE_JOINT_SELECT, KEY_PAD_AXES, "4", nullptr, CARD_JOINTS},
    {"5", {0, '5'}, KEY_RULE_JOINT_SELECT, KEY_PAD_AXES, "5", nullptr, CARD_JOINTS},
    {"6", {0, '6'}, KEY_RULE_JOINT_SELECT, KEY_PAD_AXES, "6", nullptr, CARD_JOINTS},
    {"7", {0, '7'}, KEY_RULE_JOINT_SELECT, KEY_PAD_AXES, "7", "7 : la pince", "`7`"},
    {"+", {0, '+'}, KEY_RULE_JOINT_TURN, KEY_PAD_AXES, "+", "+ : rotation +", "`+` `-`"},
    {"-", {0, '-'}, KEY_RULE_JOINT_TURN, KEY_PAD_AXES, "-", "- : rotation -", "`+` `-`"},
    {"V", {0, 'V'}, KEY_RULE_JOG_LIMIT, KEY_PAD_AXES, "V", "V : dQl + 0,5", "`V` `v`"},
    {"v", {0, 'v'}, KEY_RULE_JOG_LIMIT, KEY_PAD_AXES, "v", "v : dQl - 0,5", "`V` `v`"},
    {"Left", {1, SPECIAL_LEFT}, KEY_RULE_CAMERA_TURN, KEY_PAD_CAMERA,
     "\xE2\x86\x90", "Gauche : azimut +", CARD_CAMERA},
    {"Right", {1, SPECIAL_RIGHT}, KEY_RULE_CAMERA_TURN, KEY_PAD_CAMERA,
     "\xE2\x86\x92", "Droite : azimut -", CARD_CAMERA},
    {"Up", {1, SPECIAL_UP}, KEY_RULE_CAMERA_TURN, KEY_PAD_CAMERA,
     "\xE2\x86\x91", "Haut : site +", CARD_CAMERA},
    {"Down", {1, SPECIAL_DOWN}, KEY_RULE_CAMERA_TURN, KEY_PAD_CAMERA,
     "\xE2\x86\x93", "Bas : site -", CARD_CAMERA},
    {"e", {0, 'e'}, KEY_RULE_CAMERA_DISTANCE, KEY_PAD_CAMERA, "e", "e : plus loin", "`e` `E`"},
    {"E", {0, 'E'}, KEY_RULE_CAMERA_DISTANCE, KEY_PAD_CAMERA,
     "E", "E : plus pr\xC3\xA8s", "`e` `E`"},
    {"Home", {1, SPECIAL_HOME}, KEY_RULE_LIGHT_TURN, KEY_PAD_LIGHT,
     "Orig.", "Orig. (origine) : azimut +", CARD_LIGHT},
    {"End", {1, SPECIAL_END}, KEY_RULE_LIGHT_TURN, KEY_PAD_LIGHT,
     "Fin", "Fin : azimut -", CARD_LIGHT},
    {"PageUp", {1, SPECIAL_PAGE_UP}, KEY_RULE_LIGHT_TURN, KEY_PAD_LIGHT,
     "Pg\xE2\x86\x91", "Pg (page pr\xC3\xA9" "c\xC3\xA9" "dente) : site +", CARD_LIGHT},
    {"PageDown", {1, SPECIAL_PAGE_DOWN}, KEY_RULE_LIGHT_TURN, KEY_PAD_LIGHT,
     "Pg\xE2\x86\x93", "Pg (page suivante) : site -", CARD_LIGHT},
    {"Delete", {0, KEY_DELETE}, KEY_RULE_LIGHT_DISTANCE, KEY_PAD_LIGHT,
     "Suppr", "Suppr : plus loin", "Delete Insert"},
    {"Insert", {1, SPECIAL_INSERT}, KEY_RULE_LIGHT_DISTANCE, KEY_PAD_LIGHT,
     "Inser", "Inser : plus pr\xC3\xA8s", "Delete Insert"},
    {"f", {0, 'f'}, KEY_RULE_PRESET_VIEW, KEY_PAD_VIEWS, "f", "f : face", CARD_VIEWS},
    {"F", {0, 'F'}, KEY_RULE_PRESET_VIEW, KEY_PAD_VIEWS, "F", "F : dos", CARD_VIEWS},
    {"c", {0, 'c'}, KEY_RULE_PRESET_VIEW, KEY_PAD_VIEWS,
     "c", "c : c\xC3\xB4t\xC3\xA9 droit", CARD_VIEWS},
    {"C", {0, 'C'}, KEY_RULE_PRESET_VIEW, KEY_PAD_VIEWS,
     "C", "C : c\xC3\xB4t\xC3\xA9 gauche", CARD_VIEWS},
    {"d", {0, 'd'}, KEY_RULE_PRESET_VIEW, KEY_PAD_VIEWS, "d", "d : dessus", CARD_VIEWS},
    {"D", {0, 'D'}, KEY_RULE_PRESET_VIEW, KEY_PAD_VIEWS, "D", "D : dessous", CARD_VIEWS},
    {"p", {0, 'p'}, KEY_RULE_PERSPECTIVE, KEY_PAD_VIEWS, "p", "p : perspective", "`p` `P`"},
    {"P", {0, 'P'}, KEY_RULE_PERSPECTIVE, KEY_PAD_NONE, nullptr, nullptr, "`p` `P`"},
    {"Escape", {0, KEY_ESCAPE}, KEY_RULE_END, KEY_PAD_NONE, nullptr, nullptr, "Escape"},
};
// clang-format on
const int viewerKeyCount = sizeof viewerKeys / sizeof *viewerKeys;

// Indexed by KeyPad, so the order must follow that enum: KEY_PAD_CAMERA is 4 and picks the fifth
// text. The explicit bound rejects an extra heading at compile time, but a forgotten one would
// just leave a null pointer at the end. The accented letters are followed by r, which is no hex
// digit, so these literals need no splitting.
const char *const keyPadGroups[KEY_PAD_GROUPS] = {
    "", "Translation", "Rotation", "Axes", "Cam\xC3\xA9ra", "Lumi\xC3\xA8re", "Points de vue",
};

// Blanks are part of the text: the indents line the entries up in the 8-pixel font.
const HelpLine helpLines[] = {
    {"Lorsque la fen\xEAtre principale est active :", ""},
    {"ESC pour exit.", "Escape"},
    {"Mouvements cart\xE9siens : ", ""},
    {"    x, X : +/- Translation en x", "x X"},
    {"    y, Y : +/- Translation en y", "y Y"},
    {"    z, Z : +/- Translation en z", "z Z"},
    {"    l, L : +/- Rotation en lacet(z)", "l L"},
    {"    t, T : +/- Rotation en tangage(x)", "t T"},
    {"    r, R : +/- Rotation en roulis (y)", "r R"},
    {"Mouvements articulaires : ", ""},
    {"    1,2..,7 : choix de l'axe", "1 2 3 4 5 6 7"},
    {"    +, -    : rotation +/-", "+ -"},
    {"Mouvements observateur : ", ""},
    {"    e, E         : +/- eloignement", "e E"},
    {"Points de vue", ""},
    {"    d, D  : dessus, dessous", "d D"},
    {"    f, F  : face, Dos", "f F"},
    {"    c, C  : cot\xE9 droit, gauche", "c C"},
    {"    p, P  : perspective", "p P"},
    {"ATTENTION : FIN VISU EN FERMANT CETTE FENETRE", ""},
    {"   !!! FERMER A L'AIDE DU MENU CONTEXTUEL !!!", ""},
};
// Counts headings as well as key lines, 21 entries at present. It has to be computed here, where
// the initialiser gives the array its size; the header declares the array without a bound, so
// sizeof cannot be applied to it elsewhere.
const int helpLineCount = sizeof helpLines / sizeof *helpLines;

// Scans the table from the top and compares whole names byte for byte, so "Delete" yields the row
// with character code 127 while "delete" yields null. name must not be null, since strcmp reads
// it. The row returned belongs to the static table and must not be freed.
const KeyRow *viewerKeyNamed(const char *name)
{
    // k has to be a reference: the address returned must point into the table, not at a loop copy
    // that dies on return.
    for (const KeyRow &k : viewerKeys)
        if (strcmp(k.name, name) == 0) return &k;
    // An unknown or empty name ends here, so callers must test the result before using it.
    return nullptr;
}

// Both fields take part in the match because the two code ranges overlap: 100 is the letter d as a
// character but SPECIAL_LEFT as a special key. So {0, 100} gives the view from above and {1, 100}
// the Left arrow.
const KeyRow *viewerKeyOf(const ViewerKeyCode *key)
{
    // special is compared for equality, not for truth, so a special key must be passed as exactly
    // 1; another non-zero value matches no row.
    for (const KeyRow &k : viewerKeys)
        if (k.key.special == key->special && k.key.code == key->code) return &k;
    // For example, the character q has no row and ends here.
    return nullptr;
}

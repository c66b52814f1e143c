// SPDX-License-Identifier: MIT
// The page around the viewer in a browser: the calls web/page/page.js makes. The link to a state
// (#keys=...&from=...&dql=..., read with kvo_pose's key names, key sequence and number rules, and
// replayed one frame per key before the first frame, as kvo_pose --keys replays it), the keys
// typed since, the link to the present state, the overlay's lines as page text after every frame,
// the help window's lines and the key pad's keys from the viewer's key table. Each part is a file
// of its own (page.h).
#include "web/page/page.h"

#include "app/callbacks.h"
#include "app/help.h"
#include "viewer/keytable.h"
#include "viewer/viewer.h"

#include <GL/glut.h>
#include <emscripten.h>

namespace {

char linkIn[LINK_SIZE], linkOut[LINK_SIZE];

// The start options of the link the page opened with, written back into the link it gives.
PoseStart start = optionsDefaults.start;

int mainWindow;

void pageKeyboard(unsigned char key, int x, int y)
{
    const PoseKey k = {0, key};
    keyboardMain(key, x, y);   // Escape ends the program here
    recordKey(&k);
}

void pageSpecial(int key, int x, int y)
{
    const PoseKey k = {1, key};
    specialMain(key, x, y);
    recordKey(&k);
}

}   // namespace

extern "C" {

// Where the page writes the link's fragment (after '#', as the address holds it), LINK_SIZE bytes.
EMSCRIPTEN_KEEPALIVE char *kvoPageLinkBuffer(void)
{
    return linkIn;
}

EMSCRIPTEN_KEEPALIVE int kvoPageLinkSize(void)
{
    return LINK_SIZE;
}

// After main, before the first frame: wraps the main window's callbacks, then opens the state of
// the link in kvoPageLinkBuffer(). Returns 0 (the state is the link's; a note may be in
// kvoPageMessage, for an Escape), or -1: the link is refused, the viewer stays in its start state
// and kvoPageMessage says why.
EMSCRIPTEN_KEEPALIVE int kvoPageStart(void)
{
    mainWindow = glutGetWindow();
    glutDisplayFunc(textDisplay);
    glutKeyboardFunc(pageKeyboard);
    glutSpecialFunc(pageSpecial);
    messageClear();
    linkIn[LINK_SIZE - 1] = '\0';
    PoseStart o = optionsDefaults.start;
    int why = 0;
    AnnotateOptions draw = {0, 0, 0};
    if (linkRead(linkIn, &o, &why, &draw)) return -1;
    pageDrawings = draw;
    optionsStart(&viewer, &o);
    start = o;
    if (const long long escape = replayLink(o.keys)) messageSay(MESSAGE_ESCAPE, escape);
    explainShow(why);
    glutPostRedisplay();
    return 0;
}

// The panel "Pourquoi ?": shown (1) or not (0); kvoPageExplainShown says which, the link's at
// start; kvoPageExplainLines gives its lines, ASCII, one per line.
EMSCRIPTEN_KEEPALIVE void kvoPageExplainShow(int on)
{
    explainShow(on);
}

EMSCRIPTEN_KEEPALIVE int kvoPageExplainShown(void)
{
    return explainShown();
}

EMSCRIPTEN_KEEPALIVE const char *kvoPageExplainLines(void)
{
    return explainLines();
}

EMSCRIPTEN_KEEPALIVE const char *kvoPageMessage(void)
{
    return pageMessage();
}

// The fragment of the link to the present state (without '#').
EMSCRIPTEN_KEEPALIVE const char *kvoPageLink(void)
{
    return recordLink(linkOut, &start);
}

// The drawings over the arm, as the page's controls set them: the ellipsoid (0 none, 1 velocity,
// 2 force), the singular configurations' lines and the frames (0 or 1); the main window is drawn
// again.
EMSCRIPTEN_KEEPALIVE void kvoPageDraw(int ellipsoid, int singular, int axes)
{
    pageDrawings.ellipsoid = ellipsoid == ELLIPSOID_VELOCITY || ellipsoid == ELLIPSOID_FORCE
                                 ? ellipsoid
                                 : ELLIPSOID_NONE;
    pageDrawings.singular = singular != 0;
    pageDrawings.axes = axes != 0;
    const int current = glutGetWindow();
    glutSetWindow(mainWindow);
    glutPostRedisplay();
    if (current) glutSetWindow(current);
}

// What is drawn over the arm: the ellipsoid (as kvoPageDraw takes it), singular, axes.
EMSCRIPTEN_KEEPALIVE int kvoPageDrawn(int which)
{
    return which == 0   ? pageDrawings.ellipsoid
           : which == 1 ? pageDrawings.singular
           : which == 2 ? pageDrawings.axes
                        : 0;
}

// The overlay's four lines of the last frame, Windows-1252, one per line.
EMSCRIPTEN_KEEPALIVE const char *kvoPageText(void)
{
    return textLines();
}

EMSCRIPTEN_KEEPALIVE int kvoPageHelpLines(void)
{
    return helpLineCount;
}

// Line k of the help window (1 to kvoPageHelpLines()), Windows-1252.
EMSCRIPTEN_KEEPALIVE const char *kvoPageHelpLine(int k)
{
    return k >= 1 && k <= helpLineCount ? helpLines[k - 1].text : "";
}

// The names of the keys line k tells of, blank-separated.
EMSCRIPTEN_KEEPALIVE const char *kvoPageHelpLineKeys(int k)
{
    return k >= 1 && k <= helpLineCount ? helpLines[k - 1].keys : "";
}

EMSCRIPTEN_KEEPALIVE int kvoPageKeyCount(void)
{
    return viewerKeyCount;
}

// Key i of the viewer's key table (0 to kvoPageKeyCount() - 1), in the key pad's order: its
// kvo_pose name; its pad group (0: no button) and the group's heading; its button's text and
// accessible name ("": the text is the name). UTF-8.
EMSCRIPTEN_KEEPALIVE const char *kvoPageKeyName(int i)
{
    return i >= 0 && i < viewerKeyCount ? viewerKeys[i].name : "";
}

EMSCRIPTEN_KEEPALIVE int kvoPageKeyPad(int i)
{
    return i >= 0 && i < viewerKeyCount ? viewerKeys[i].pad : KEY_PAD_NONE;
}

EMSCRIPTEN_KEEPALIVE const char *kvoPagePadGroup(int g)
{
    return g > KEY_PAD_NONE && g < KEY_PAD_GROUPS ? keyPadGroups[g] : "";
}

EMSCRIPTEN_KEEPALIVE const char *kvoPageKeyLabel(int i)
{
    return kvoPageKeyPad(i) != KEY_PAD_NONE ? viewerKeys[i].padLabel : "";
}

EMSCRIPTEN_KEEPALIVE const char *kvoPageKeyAccessibleName(int i)
{
    return kvoPageKeyPad(i) != KEY_PAD_NONE && viewerKeys[i].padName ? viewerKeys[i].padName : "";
}

// A key by its kvo_pose name, as GLUT reports it to the page: the character's code, 0x100 + the
// special key's code, or -1 for no such name.
EMSCRIPTEN_KEEPALIVE int kvoPageKeyCode(const char *name)
{
    PoseKey key;
    if (!poseKeyNamed(&key, name)) return -1;
    return key.special ? 0x100 + key.code : key.code;
}

EMSCRIPTEN_KEEPALIVE int kvoPageMainWindow(void)
{
    return mainWindow;
}

// The joint that + and - turn, 1 to 7 as the keys 1 to 7 select it.
EMSCRIPTEN_KEEPALIVE int kvoPageSelectedJoint(void)
{
    return viewer.model.selAxe + 1;
}
}

// SPDX-License-Identifier: MIT
// The page around the viewer in a browser: the link to a state (#keys=...&from=...&dql=..., read
// with kvo_pose's key names, key sequence and number rules, and replayed one frame per key before
// the first frame, as kvo_pose --keys replays it), the keys typed since, kept as runs so that the
// page can give the link to the present state, the overlay's lines as page text after every frame,
// and the key pad's names. Above app/: it wraps the main window's callbacks and leaves their rules
// to them. The page's side is web/page/page.js.
#include "app/callbacks.h"
#include "app/help.h"
#include "pose/overlaylines.h"
#include "pose/keynames.h"
#include "pose/keyseq.h"
#include "pose/options.h"
#include "viewer/viewer.h"
#include "overlaytext/overlaytext.h"
#include "kinematics/kinematics.h"
#include "numeric/geom3.h"

#include <GL/glut.h>
#include <emscripten.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

extern "C" {
void kvoPageTextChanged(void);   // web/page/page.js
}

namespace {

// A link replays at most this many presses: a longer one is refused, so that no link can hold
// the page for minutes (a million presses take about a second and a half).
constexpr long PRESS_MAX = 1000000;

// The keys since the start, as runs of one key. A run holds up to KEY_REPEAT_MAX presses, the
// most one word of a key sequence can say. When RUN_MAX runs are used the link can no longer
// follow; the keys still act.
enum { RUN_MAX = 32768 };
struct Run {
    unsigned char key;   // index into poseKeys
    int count;
};
Run runs[RUN_MAX];
int runCount, runsFull;

// The start options of the link the page opened with, written back into the link it gives.
int fromCount, dqlGiven;
double from[AXE_COUNT], dql;

// The link's bytes, in and out: a word of a run takes at most KEY_NAME_SIZE bytes, with its blank
// written as %20; the start options fit in the rest.
enum { LINK_SIZE = RUN_MAX * (KEY_NAME_SIZE + 3) + 1024, MESSAGE_SIZE = 512 };
char linkIn[LINK_SIZE], linkOut[LINK_SIZE];
char message[MESSAGE_SIZE];   // what was refused, in French, UTF-8; "" when nothing was

// The overlay's lines of the last frame, Windows-1252, '\n' between them.
char pageText[OVERLAY_LINES * OVERLAY_LINE_SIZE];

int mainWindow;

int keyIndex(const PoseKey *key)
{
    for (int i = 0; i < POSE_KEY_NAMES; ++i)
        if (poseKeys[i].key.special == key->special && poseKeys[i].key.code == key->code) return i;
    return -1;
}

void record(const PoseKey *key)
{
    const int k = keyIndex(key);
    if (k < 0 || runsFull) return;   // a key the rules do not act on changes nothing
    Run *last = runCount ? &runs[runCount - 1] : nullptr;
    if (last && last->key == k && last->count < KEY_REPEAT_MAX) {
        ++last->count;
        return;
    }
    if (runCount == RUN_MAX) {
        runsFull = 1;
        return;
    }
    runs[runCount++] = Run{(unsigned char)k, 1};
}

// The overlay's lines as drawOverlay draws them from the same state and the same carried angles.
void textOf(char *out, const Vec3 *angles)
{
    OverlayView view;
    OverlayText text;
    Vec3 a = *angles;
    overlayLines(&text, viewerOverlay(&view, &viewer), &a);
    out[0] = '\0';
    for (int i = 0; i < OVERLAY_LINES; ++i) {
        if (i) strcat(out, "\n");
        strcat(out, text.line[i]);
    }
}

// The frame the viewer draws, then its text for the page when it changed.
void pageDisplay()
{
    const Vec3 before = viewer.toolAngles;
    displayMain();
    if (viewer.winH == 0) return;
    static char now[sizeof pageText];
    textOf(now, &before);
    if (strcmp(now, pageText) == 0) return;
    strcpy(pageText, now);
    kvoPageTextChanged();
}

void pageKeyboard(unsigned char key, int x, int y)
{
    const PoseKey k = {0, key};
    keyboardMain(key, x, y);   // Escape ends the program here
    record(&k);
}

void pageSpecial(int key, int x, int y)
{
    const PoseKey k = {1, key};
    specialMain(key, x, y);
    record(&k);
}

// %XX and the rest of a link's value, in place; 0, or -1 for a bad escape or a zero byte.
int unescape(char *s)
{
    char *out = s;
    for (const char *p = s; *p; ++p) {
        if (*p != '%') {
            *out++ = *p;
            continue;
        }
        unsigned v = 0;
        for (int i = 1; i <= 2; ++i) {
            const char c = p[i];
            const int d = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
            if (d < 0) return -1;
            v = v * 16 + (unsigned)d;
        }
        if (v == 0) return -1;
        *out++ = (char)v;
        p += 2;
    }
    *out = '\0';
    return 0;
}

// A value as the page's messages show it: in guillemets, printable ASCII only, cut.
const char *shown(char buf[48], const char *s)
{
    int n = 0;
    for (; s[n] && n < 32; ++n) buf[n] = (unsigned char)s[n] >= 0x20 && s[n] < 0x7F ? s[n] : '?';
    buf[n] = '\0';
    if (s[n]) strcat(buf, "...");
    return buf;
}

int refuse(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
int refuse(const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    vsnprintf(message, sizeof message, fmt, args);
    va_end(args);
    return -1;
}

// One number of the link by kvo_pose's rule; what names it in a refusal.
int numberOf(double *x, const char *s, const char *what)
{
    char q[48];
    switch (numberRead(x, s)) {
    case NUMBER_OK:
        return 0;
    case NUMBER_INFINITE:
        return refuse("%s : « %s » n'est pas un nombre fini.", what, shown(q, s));
    default:
        return refuse("%s : « %s » n'est pas un nombre (les décimales s'écrivent avec un point : "
                      "1.5).",
                      what, shown(q, s));
    }
}

// from=A1,...,A6[,A7]
int readFrom(char *s, double *values, int *count)
{
    int n = 0;
    for (char *p = s;; ++n) {
        char *comma = strchr(p, ',');
        if (comma) *comma = '\0';
        if (n == AXE_COUNT)
            return refuse("from : plus de 7 valeurs ; il en faut 6 (les axes en degrés), ou 7 avec "
                          "l'ouverture de la pince.");
        char what[32];
        snprintf(what, sizeof what, "from, valeur %d", n + 1);
        if (numberOf(&values[n], p, what)) return -1;
        if (!comma) break;
        p = comma + 1;
    }
    if (++n < 6)
        return refuse("from : %d valeur%s ; il en faut 6 (les axes en degrés), ou 7 avec "
                      "l'ouverture de la pince.",
                      n, n > 1 ? "s" : "");
    *count = n;
    return 0;
}

// Every word of keys checked, with the presses counted, before any is applied.
int checkKeys(const char *keys)
{
    KeyRun run;
    long presses = 0;
    char q[48];
    while (keyRunNext(&keys, &run)) {
        const long n = presses + 1;
        presses += run.count;
        if (run.fault == KEY_RUN_UNKNOWN)
            return refuse("keys : « %s » n'est pas un nom de touche (touche %ld).",
                          shown(q, run.word), n);
        if (run.fault == KEY_RUN_BAD_COUNT)
            return refuse("keys : « %s » répète sa touche un nombre de fois qui n'est pas entre 1 "
                          "et %d (touche %ld).",
                          shown(q, run.word), KEY_REPEAT_MAX, n);
        if (presses > PRESS_MAX)
            return refuse("keys : plus de %ld touches ; un lien en rejoue au plus autant.",
                          PRESS_MAX);
    }
    return 0;
}

// The link's parameters into their places; 0, or -1 with the message.
int readLink(char *link, const char **keys, char **fromText, char **dqlText)
{
    char *values[3] = {nullptr, nullptr, nullptr};   // keys, from, dql
    static const char *const names[3] = {"keys", "from", "dql"};
    char q[48];
    for (char *p = link; *p;) {
        char *amp = strchr(p, '&'), *next = amp ? amp + 1 : p + strlen(p);
        if (amp) *amp = '\0';
        if (*p != '\0') {   // an empty parameter, as a trailing & leaves, is nothing
            char *eq = strchr(p, '=');
            if (!eq) return refuse("« %s » n'est pas de la forme nom=valeur.", shown(q, p));
            *eq = '\0';
            int k = 0;
            while (k < 3 && strcmp(p, names[k]) != 0) ++k;
            if (k == 3)
                return refuse("paramètre inconnu « %s » (le lien prend keys, from et dql).",
                              shown(q, p));
            if (values[k]) return refuse("%s est donné deux fois.", names[k]);
            if (unescape(eq + 1))
                return refuse("%s : la valeur contient un échappement %% invalide.", names[k]);
            values[k] = eq + 1;
        }
        p = next;
    }
    *keys = values[0] ? values[0] : "";
    *fromText = values[1];
    *dqlText = values[2];
    return 0;
}

// The keys of a checked sequence applied one by one, a frame's overlay after each (its carried
// angles, as kvo_pose --keys draws them), up to an Escape; each applied key is recorded.
void replay(const char *keys, long *escape)
{
    KeyRun run;
    long n = 0;
    *escape = 0;
    OverlayText text;
    overlayOf(&text, &viewer);
    while (keyRunNext(&keys, &run)) {
        for (int i = 0; i < run.count && !*escape; ++i) {
            ++n;
            if (poseKeyApply(&viewer, &run.key)) {
                *escape = n;
                break;
            }
            if (kinLimit(viewer.oki)) {   // as the key would end the viewer (keyboardMain)
                fputs(kinResultText(viewer.oki), stdout);
                exit(1);
            }
            record(&run.key);
            overlayOf(&text, &viewer);
        }
        if (*escape) break;
    }
}

// The shortest of %.15g and %.17g that reads back as x.
void exact(char *out, size_t size, double x)
{
    snprintf(out, size, "%.15g", x);
    if (strtod(out, nullptr) != x) snprintf(out, size, "%.17g", x);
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
    glutDisplayFunc(pageDisplay);
    glutKeyboardFunc(pageKeyboard);
    glutSpecialFunc(pageSpecial);
    message[0] = '\0';
    linkIn[LINK_SIZE - 1] = '\0';
    const char *keys;
    char *fromText, *dqlText;
    double values[AXE_COUNT], d = 0;
    int count = 0;
    if (readLink(linkIn, &keys, &fromText, &dqlText)) return -1;
    if (fromText && readFrom(fromText, values, &count)) return -1;
    if (dqlText && numberOf(&d, dqlText, "dql")) return -1;
    if (dqlText && !(d >= DQL_FLOOR)) {
        char q[48];
        return refuse("dql : « %s » est sous 0.5, le plus petit dQl du visualiseur.",
                      shown(q, dqlText));
    }
    if (checkKeys(keys)) return -1;
    memcpy(viewer.axe, values, count * sizeof values[0]);   // 6 keep the start's gripper
    memcpy(from, values, sizeof from);
    fromCount = count;
    if (dqlText) viewer.dQl = dql = d, dqlGiven = 1;
    long escape;
    replay(keys, &escape);
    if (escape)
        snprintf(message, sizeof message,
                 "keys : Échap (touche %ld) aurait arrêté le visualiseur ; les touches à partir "
                 "de là ne sont pas rejouées.",
                 escape);
    glutPostRedisplay();
    return 0;
}

EMSCRIPTEN_KEEPALIVE const char *kvoPageMessage(void)
{
    return message;
}

// The fragment of the link to the present state (without '#'): the keys since the start as a key
// sequence, NAME*N for N presses in a row, then the start options; "" when the session has more
// runs than the link can follow.
EMSCRIPTEN_KEEPALIVE const char *kvoPageLink(void)
{
    if (runsFull) return "";
    char *p = linkOut, *end = linkOut + sizeof linkOut;
    p += snprintf(p, (size_t)(end - p), "keys=");
    for (int i = 0; i < runCount; ++i) {
        const char *name = poseKeys[runs[i].key].name;
        p += snprintf(p, (size_t)(end - p), i ? "%%20%s" : "%s", name);
        if (runs[i].count > 1) p += snprintf(p, (size_t)(end - p), "*%d", runs[i].count);
    }
    char x[32];
    if (fromCount) {
        p += snprintf(p, (size_t)(end - p), "&from=");
        for (int i = 0; i < fromCount; ++i) {
            exact(x, sizeof x, from[i]);
            p += snprintf(p, (size_t)(end - p), i ? ",%s" : "%s", x);
        }
    }
    if (dqlGiven) {
        exact(x, sizeof x, dql);
        snprintf(p, (size_t)(end - p), "&dql=%s", x);
    }
    return linkOut;
}

// The overlay's four lines of the last frame, Windows-1252, one per line.
EMSCRIPTEN_KEEPALIVE const char *kvoPageText(void)
{
    return pageText;
}

EMSCRIPTEN_KEEPALIVE int kvoPageHelpLines(void)
{
    return HELP_LINES;
}

// Line k of the help window (1 to kvoPageHelpLines()), Windows-1252.
EMSCRIPTEN_KEEPALIVE const char *kvoPageHelpLine(int k)
{
    return k >= 1 && k <= HELP_LINES ? helpLines[k - 1] : "";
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
}

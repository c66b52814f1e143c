// SPDX-License-Identifier: MIT
// web/page/page.h -- the parts of the page around the viewer in a browser, one file each: the
// record of the keys typed since the start and the link written from it (record.cpp), the link
// read into kvo_pose's options (link.cpp), its keys replayed (replay.cpp), the overlay's lines as
// page text (text.cpp), the panel "Pourquoi ?" (explain.cpp), the page's messages (messages.cpp)
// and the calls page.js makes (page.cpp). Above app/: the page wraps the main window's callbacks
// and leaves their rules to them. Everything acts on the one `viewer`; nothing here allocates.
#ifndef WEB_PAGE_PAGE_H
#define WEB_PAGE_PAGE_H

#include "pose/keynames.h"
#include "pose/keyseq.h"
#include "pose/options.h"

#include "viewer/annotations.h"

// --- The key record.

// A key the viewer's rules act on, pressed or replayed, added to the record; any other key is
// left out. Once the record is full the keys still act, but the link can no longer follow.
void recordKey(const PoseKey *key);

// The link's bytes, in and out: a word of a run takes at most KEY_NAME_SIZE bytes, with its blank
// written as %20; the start options fit in the rest.
enum { RECORD_RUNS = 32768, LINK_SIZE = RECORD_RUNS * (KEY_NAME_SIZE + 3) + 1024 };

// The fragment of the link to the present state (without '#') into out, LINK_SIZE bytes: the
// keys since the start as a key sequence, NAME*N for N presses in a row, then start's --from
// and --dql, why=1 while the panel "Pourquoi ?" is shown, then the drawings over the arm asked
// for (draw=, drawText); "" when the session has more runs than the link can follow.
const char *recordLink(char out[LINK_SIZE], const PoseStart *start);

// --- Reading the link.

// A link replays at most this many presses: a longer one is refused, so that no link can hold
// the page for minutes (a million presses take about a second and a half).
constexpr long long PRESS_MAX = 1000000;

// The fragment link (after '#', as the address holds it; unescaped in place) into o, which holds
// optionsDefaults.start: its keys (o->keys, "" without them), from and dql, every key checked; and
// into *why, why=1 or why=0 (the panel "Pourquoi ?" shown or not; 0 without it); and into draw,
// all zero before, the drawings of draw= (drawRead). 0, or -1 with the refusal in pageMessage.
int linkRead(char *link, PoseStart *o, int *why, AnnotateOptions *draw);

// --- The replay.

// The keys of a checked sequence applied to `viewer` one by one, a frame's overlay after each
// (its carried angles, as kvo_pose --keys draws them), up to an Escape; each applied key is
// recorded. Returns the Escape's position in presses, or 0.
long long replayLink(const char *keys);

// --- The drawings over the arm (drawings.cpp), off at the start: the page's controls set them.

extern AnnotateOptions pageDrawings;

// draw=: a comma-separated list of velocity or force (the ellipsoid), singular and axes, into
// draw. 0, or -1 with the refusal in pageMessage.
int drawRead(char *value, AnnotateOptions *draw);
// The list draw= writes for draw ("" for none) into out, DRAW_TEXT_SIZE bytes.
enum { DRAW_TEXT_SIZE = 32 };
const char *drawText(char out[DRAW_TEXT_SIZE], const AnnotateOptions *draw);

// The main window's frame: displayMain's, with the drawings asked for between the scene and the
// status lines (nothing asked for: displayMain itself).
void drawingsFrame();

// --- The page text.

// The main window's display callback: the frame the viewer draws, then its overlay's lines for
// the page when they changed.
void textDisplay();

// The overlay's lines of the last frame, Windows-1252, '\n' between them.
const char *textLines();

// --- The panel "Pourquoi ?", not shown at start.

// Shows it (on) or not. Shown, its lines are made at once and after every frame (explainFrame,
// which the display callback calls) whose joints or dQl changed, and page.js is told
// (kvoPageExplainChanged); not shown, nothing is computed.
void explainShow(int on);
int explainShown();
void explainFrame();
// kvo_pose --explain's lines (its four after the title, without their indent) for the last state
// they were made for, ASCII, '\n' between them.
const char *explainLines();

// --- The page's messages: French, UTF-8, one row of the table in messages.cpp each.

enum PageMessage {
    MESSAGE_NOT_NAME_VALUE,      // the parameter, quoted
    MESSAGE_UNKNOWN_PARAMETER,   // its name, quoted
    MESSAGE_GIVEN_TWICE,         // its name
    MESSAGE_BAD_ESCAPE,          // its name
    MESSAGE_NOT_FINITE,          // what the number is ("dql"), the number quoted
    MESSAGE_NOT_A_NUMBER,        // the same
    MESSAGE_FROM_TOO_MANY,       // nothing
    MESSAGE_FROM_TOO_FEW,        // the count (int), then "s" or ""
    MESSAGE_DQL_BELOW_FLOOR,     // the value, quoted
    MESSAGE_UNKNOWN_KEY,         // the word quoted, its press (long long)
    MESSAGE_BAD_COUNT,           // the word quoted, KEY_REPEAT_MAX (int), its press (long long)
    MESSAGE_TOO_MANY_KEYS,       // PRESS_MAX (long long)
    MESSAGE_ESCAPE,              // the Escape's press (long long)
    MESSAGE_NOT_SWITCH,          // the parameter's name, the value quoted
    MESSAGE_BAD_DRAW,            // the word, quoted
    PAGE_MESSAGES
};

// The message of row id, formatted with the row's arguments (values quoted by messageQuoted),
// into the one the page shows; returns -1, for a refusal. messageClear empties it.
int messageSay(int id, ...);
void messageClear();
const char *pageMessage();   // "" when nothing was refused or noted

// A value as the page's messages show it: its first 32 bytes, each control byte as '?'. Returns
// buf.
const char *messageQuoted(char buf[QUOTED_SIZE], const char *s);

#endif

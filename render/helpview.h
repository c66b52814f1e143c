// SPDX-License-Identifier: MIT
// render/helpview.h -- what the help window shows: its lines of text (helpLines, beside the keys
// they tell of in viewer/keytable.h), in black on its own paper. The window itself (its opening
// from the menu, its callbacks) is the program's (app/help.h); whatever draws the window's
// picture draws it from here.
#ifndef RENDER_HELPVIEW_H
#define RENDER_HELPVIEW_H

#include "viewer/keytable.h"

enum { HELP_LINE_STEP = 15 };

// Baseline of line k (1 to helpLineCount) in a window helpH pixels high, origin bottom-left: the
// lines hang from the top edge, so a low window loses the last ones below its lower edge.
int helpLineY(int helpH, int k);

// Once in the help window's own context, right after it is created: the paper's colour.
void helpSetUp();
// The help window's picture, helpW x helpH pixels: viewport, paper, the lines in black 8x13 text.
// Flushes; the window is single-buffered, so nothing is swapped.
void drawHelp(int helpW, int helpH);

#endif

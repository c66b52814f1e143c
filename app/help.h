// SPDX-License-Identifier: MIT
// app/help.h -- the right-button menu of the main window and the help window it opens.
#ifndef APP_HELP_H
#define APP_HELP_H

enum { HELP_LINES = 21, HELP_LINE_STEP = 15, HELP_MENU_ENTRY = 1 };

// The help text, top line first, Windows-1252 bytes.
extern const char *const helpLines[HELP_LINES];

// Baseline of line k (1 to HELP_LINES) in a window helpH pixels high, origin bottom-left: the
// lines hang from the top edge, so a low window loses the last ones below its lower edge.
int helpLineY(int helpH, int k);

// Menu callback: value 1 opens the help window (helpW x helpH, single-buffered) or closes it,
// relabelling the entry; every call ends with a redisplay request for the current window.
void menuMain(int value);
// Help window callbacks; reshapeHelp only stores the size, which outlives the window.
void displayHelp();
void reshapeHelp(int w, int h);

#endif

// SPDX-License-Identifier: MIT
// app/help.h -- the right-button menu of the main window and the help window it opens.
#ifndef APP_HELP_H
#define APP_HELP_H

#include "render/helpview.h"   // the window's lines and their drawing

enum { HELP_MENU_ENTRY = 1 };

// Menu callback: value 1 opens the help window (helpW x helpH, single-buffered) or closes it,
// relabelling the entry; every call ends with a redisplay request for the current window.
void menuMain(int value);
// Help window callbacks; reshapeHelp only stores the size, which outlives the window.
void displayHelp();
void reshapeHelp(int w, int h);

#endif

// SPDX-License-Identifier: MIT
// platform/platform.h -- the main window's class for the window system, where it has one.
#ifndef APP_CLASSHINT_H
#define APP_CLASSHINT_H

// Names the current window "kvo_visu" / "Kvo_visu" to the window system, which ties it to the
// desktop entry (StartupWMClass). Called right after glutCreateWindow, while that window is
// current. Only the X11 build defines it (platform/desktop/classhint_x11.cpp); a build for another
// window system supplies its own, or a no-op where windows carry no class.
void setMainWindowClass();

#endif

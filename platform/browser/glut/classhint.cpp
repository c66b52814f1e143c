// SPDX-License-Identifier: MIT
// A page's canvases carry no window-system class: the main window's class hint is a no-op here.
#include "platform/platform.h"

void setMainWindowClass() {}

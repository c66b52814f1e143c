// SPDX-License-Identifier: MIT
// Runs before the program: the page's counters, and the program's exit reported to the GLUT
// layer (platform/browser/glut/glut.js), which stops everything and tells the page.
window.kvoFrames = 0;
window.kvoEnded = false;
Module['quit'] = function(status, toThrow) {
  if (Module['kvoEnd']) Module['kvoEnd'](status);
  throw toThrow;
};

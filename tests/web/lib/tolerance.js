// SPDX-License-Identifier: MIT
// The scene tolerance between the page and the desktop program, MEASURED by scripts_test.js (it
// prints every count; KVO_WEB_MEASURE=1 prints them for other LEVELS too). The rule is
// tests/picdiff.cpp's with more levels: a differing pixel counts when no pixel in the other
// picture's 3x3 neighbourhood holds its colour within LEVELS per channel. WebGL through SwiftShader
// is not Mesa's llvmpipe: lit faces come out a few levels apart over whole faces, edges one pixel
// off.
//   FIGURES
'use strict';
module.exports = { LEVELS: 1, LIMIT: 50 };

// SPDX-License-Identifier: MIT
// The scene tolerance between the page and the desktop program, MEASURED by scripts_test.js (it
// prints every count; KVO_WEB_MEASURE=1 prints them for LEVELS 0 to 12 too). The rule is
// tests/picdiff.cpp's: a differing pixel counts when no pixel in the other picture's 3x3
// neighbourhood holds its colour within LEVELS per channel, here 1 level instead of 2.
//
// Measured here (Chromium 156 with SwiftShader against Mesa 22.3.6 llvmpipe, 720x576 = 414,720
// pixels). Noise, the same state on both: 20 to 3,707 pixels differ (lit faces one level apart,
// edges one pixel off), of which at most 11 count over the 14 key scripts and at most 26 over the
// 77 keys of keys_test.js (26 once: the front view after joint steps, where a face seen exactly
// edge-on makes a one-pixel sliver on the desktop and none on the page). Planted faults, each
// against the page's normal picture: one key more 101 to 8,457 count (the least: a half degree
// more on joint 3), one finger missing 163 to 250, the collar's colour 686 to 2,324, the forearm
// 5% long 434 to 3,316. The limit of 50 lies twice above the worst noise and twice below the
// least fault. With LEVELS 2 the noise stays the same (11) but a half degree of the light's
// elevation falls from 268 to 10: one level is what the two rasterisers agree on.
//
// Below what a picture shows: a 0.5 step of the gripper opening (17 count) or of joint 4 (42)
// moves an edge by under a pixel; every second such step changes the overlay's rounded figure,
// which the exact text comparison sees.
'use strict';
module.exports = { LEVELS: 1, LIMIT: 50 };

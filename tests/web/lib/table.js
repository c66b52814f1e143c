// SPDX-License-Identifier: MIT
// What the desktop references are made of, shared by the script that makes them (desktop_refs.js)
// and the browser tests that compare with them.
'use strict';

// Key scripts, each from a fresh start: name, keys (KEY*N is N presses), the one key more that
// the browser types as a planted fault, and whether picture_variants can draw the row (character
// keys only) for the planted missing finger, wrong colour and long link.
const SCRIPTS = [
  { name: 'start', keys: '', extra: '+', variants: true },
  { name: 'joints', keys: '2 +*6 3 -*4', extra: '-', variants: true },
  { name: 'wrist', keys: '5 -*20 6 +*10 4 +*6', extra: '+', variants: true },
  { name: 'gripper', keys: '7 -*30', extra: '-', variants: true },
  { name: 'jog_xyz', keys: 'x*3 Y*2 z*2', extra: 'x', variants: true },
  { name: 'jog_turns', keys: 'l*4 T*3 r*2', extra: 'l', variants: true },
  { name: 'dql', keys: 'v*18 X*4 V*2', extra: 'X', variants: true },
  { name: 'camera', keys: 'Left*10 Up*6 E*20', extra: 'Left', variants: false },
  { name: 'light', keys: 'Home*20 PageDown*20 Insert*8 Delete*2', extra: 'PageDown', variants: false },
  { name: 'front', keys: 'f', extra: '2', variants: true },
  { name: 'right', keys: 'c 2 +*10', extra: '+', variants: true },
  { name: 'above', keys: 'd', extra: 'E', variants: true },
  { name: 'below_back', keys: 'D F C', extra: 'e', variants: true },
  { name: 'perspective', keys: 'f Right*8 p e*12', extra: 'e', variants: false },
];

// One long sequence, in one run: every key of docs/keys.md but Escape (which ends the run; its
// own test ends the page with it), F1 (a key the viewer does not act on: it only redraws), and keys
// that change only the scene: e and Delete from the start (DistCam and DistSol print rounded).
const SEQUENCE = 'e Delete + F1 x X y y Y z Z z l L l t T T r R r V V v v v v 2 + + - 7 - - - + ' +
  '1 - 3 + 4 + 5 - 6 + f F c C d D p P e E E Left Left Right Up Up Down Home End End PageUp ' +
  'PageDown PageDown Delete Insert Insert c Left p x F1';

module.exports = { SCRIPTS, SEQUENCE };

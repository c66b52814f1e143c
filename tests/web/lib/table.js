// SPDX-License-Identifier: MIT
// What the desktop references are made of, shared by the script that makes them (desktop_refs.js)
// and the browser tests that compare with them.
'use strict';

// Key scripts, each from a fresh start: name, keys (KEY*N is N presses), the one key more that
// the browser types as a planted fault, and the faults of picture_variants (character keys only)
// that show in the row's picture: where the fingers stand one behind the other (front, right) or
// behind the arm (below), a missing finger changes nothing a picture could show.
const ALL = ['finger', 'colour', 'link'];
const SCRIPTS = [
  { name: 'start', keys: '', extra: '+', faults: ALL },
  { name: 'joints', keys: '2 +*6 3 -*4', extra: '-', faults: ALL },
  { name: 'wrist', keys: '5 -*20 6 +*10 4 +*6', extra: 'z', faults: ALL },
  { name: 'gripper', keys: '7 -*30', extra: 'y', faults: ALL },
  { name: 'jog_xyz', keys: 'x*3 Y*2 z*2', extra: 'x', faults: ALL },
  { name: 'jog_turns', keys: 'l*4 T*3 r*2', extra: 'l', faults: ALL },
  { name: 'dql', keys: 'v*18 X*4 V*2', extra: 'X', faults: ALL },
  { name: 'camera', keys: 'Left*10 Up*6 E*20', extra: 'Left', faults: [] },
  { name: 'light', keys: 'Home*20 PageDown*20 Insert*8 Delete*2', extra: 'PageDown', faults: [] },
  { name: 'front', keys: 'f', extra: 'z', faults: ['colour', 'link'] },
  { name: 'right', keys: 'c 2 +*10', extra: '+', faults: ['colour', 'link'] },
  { name: 'above', keys: 'd', extra: '+', faults: ALL },
  { name: 'below_back', keys: 'D F C', extra: 'e', faults: ['colour', 'link'] },
  { name: 'perspective', keys: 'f Right*8 p e*12', extra: 'e', faults: [] },
];

// One long sequence, in one run: every key of docs/keys.md but Escape (which ends the run; its
// own test ends the page with it), F1 (a key the viewer does not act on: it only redraws), and keys
// that change only the scene: e and Delete from the start (DistCam and DistSol print rounded).
const SEQUENCE = 'e Delete + F1 x X y y Y z Z z l L l t T T r R r V V v v v v 2 + + - 7 - - - + ' +
  '1 - 3 + 4 + 5 - 6 + f F c C d D p P e E E Left Left Right Up Up Down Home End End PageUp ' +
  'PageDown PageDown Delete Insert Insert c Left p x F1';

// Rows K, K + N, K + 2N... of a table: the scripts in N shards that run side by side.
const shard = (rows, k, n) => rows.filter((_, i) => i % n === k);

module.exports = { SCRIPTS, SEQUENCE, shard };

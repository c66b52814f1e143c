#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Every key of docs/keys.md reaches the page's viewer with its case, Shift and the special keys
// included: one long sequence (lib/table.js) typed into the page as desktop_refs.js typed it
// into the desktop program, and after each key the overlay's text identical to the desktop's,
// pixel for pixel, and the scene within the tolerance. Where the key changed the desktop's scene
// and not its text, the page's picture must change too; where it changed nothing there, nothing
// on the page either. Planted fault: the page one key behind, each page picture against the desktop's
// before its key, must show other text wherever the key changed the desktop's. F1, a key the viewer does not act on, only redraws on the desktop; the page
// leaves it to the browser and draws no frame for it (the picture is the same).
'use strict';
const path = require('path');
const { run } = require('./lib/run');
const { open, press, shot } = require('./lib/browser');
const { readPpm, textDifference, sceneDifference, equalPictures } = require('./lib/picture');
const { SEQUENCE } = require('./lib/table');
const { expand, documentedKeys } = require('./lib/keys');
const { LEVELS, LIMIT } = require('./lib/tolerance');

run('keys_test', async ({ browser, url, refs, check }) => {
  const seq = expand(SEQUENCE);
  const documented = documentedKeys(path.join(__dirname, '..', '..', 'docs', 'keys.md'));
  check(documented.length >= 40, `docs/keys.md names ${documented.length} keys`);
  const missing = documented.filter((k) => k !== 'Escape' && !seq.includes(k));
  check(missing.length === 0, `the sequence types every key of docs/keys.md but Escape ${missing.join(' ')}`);

  const page = await open(browser, url);
  const ref = (i) => readPpm(path.join(refs, 'keys', `${String(i).padStart(3, '0')}.ppm`));
  let pic = await shot(page), desk = ref(0);
  check(textDifference(desk, pic) === null, 'start: overlay text as on the desktop');
  let textBad = [], sceneBad = [], sceneOnly = [], nothing = [], worst = 0, behind = 0, unseen = [];
  for (let i = 1; i <= seq.length; i++) {
    const k = seq[i - 1], label = `${i} (${k})`;
    await press(page, k, k !== 'F1');
    const prevPic = pic, prevDesk = desk;
    pic = await shot(page);
    desk = ref(i);
    const text = textDifference(desk, pic);
    if (text) textBad.push(`${label} line ${text.line} character ${text.char}`);
    const scene = sceneDifference(desk, pic, LEVELS).unexplained;
    worst = Math.max(worst, scene);
    if (scene > LIMIT) sceneBad.push(`${label}: ${scene}`);
    if (textDifference(prevDesk, desk) !== null) {
      behind++;
      if (textDifference(prevDesk, pic) === null) unseen.push(label);
    }
    if (equalPictures(prevDesk, desk)) {
      nothing.push(k);
      if (!equalPictures(prevPic, pic)) textBad.push(`${label} changed the page, not the desktop`);
    } else if (textDifference(prevDesk, desk) === null) {
      sceneOnly.push(k);
      if (equalPictures(prevPic, pic)) sceneBad.push(`${label} changed the desktop's scene, not the page's`);
    }
  }
  check(textBad.length === 0, `${seq.length} keys: overlay text as on the desktop after each ${textBad.slice(0, 8).join(', ')}`);
  check(sceneBad.length === 0, `${seq.length} keys: scene within the tolerance after each (at most ${worst} count, limit ${LIMIT}) ${sceneBad.slice(0, 8).join(', ')}`);
  check(behind > 40 && unseen.length === 0, `planted fault, the page one key behind: the text differs after all ${behind} keys that change it ${unseen.join(', ')}`);
  check(sceneOnly.length > 0, `keys that changed only the scene, on the page too: ${sceneOnly.join(' ')}`);
  check(nothing.includes('F1'), `keys that changed nothing, on the page either: ${nothing.join(' ')}`);
  check(page.errors.length === 0, `no error in the page ${page.errors.join('; ')}`);
});

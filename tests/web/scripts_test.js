#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The page against the desktop program, script by script (lib/table.js), each from a fresh start:
// the overlay's text identical to the desktop's, pixel for pixel; the scene within the measured
// tolerance; and planted faults caught by the scene comparison alone: one key more typed into the
// page, and picture_variants' desktop pictures of the same state with one finger missing, the
// orange collar in the arm's yellow, the forearm 5% long, each against the page's normal picture.
// Usage: scripts_test.js BUILD_WEB REFS_DIR [K N]: the scripts K, K + N, K + 2N... (all without).
// The tolerance and the figures it comes from: lib/tolerance.js. KVO_WEB_MEASURE=1 prints the
// counts for other LEVELS too.
'use strict';
const path = require('path');
const { run } = require('./lib/run');
const { open, pressAll, press, shot } = require('./lib/browser');
const { readPpm, textDifference, sceneDifference } = require('./lib/picture');
const { SCRIPTS, shard } = require('./lib/table');
const { expand } = require('./lib/keys');
const { LEVELS, LIMIT } = require('./lib/tolerance');

run('scripts_test', async ({ browser, url, refs, check }) => {
  const noise = [], caught = [];
  const measure = process.env.KVO_WEB_MEASURE === '1';
  const [k = '0', n = '1'] = process.argv.slice(4);
  // A shard past the table's end, or K N that are not numbers, would select nothing and pass.
  const list = shard(SCRIPTS, Number(k), Number(n));
  if (!check(list.length > 0, `shard ${k} of ${n}: ${list.length} of ${SCRIPTS.length} scripts`)) return;
  for (const s of list) {
    const page = await open(browser, url);
    await pressAll(page, expand(s.keys));
    const pic = await shot(page);
    const ref = readPpm(path.join(refs, 'scripts', `${s.name}.ppm`));
    const text = textDifference(ref, pic);
    check(text === null, `${s.name}: overlay text as on the desktop${text ? ` (differs at line ${text.line}, character ${text.char})` : ''}`);
    const scene = sceneDifference(ref, pic, LEVELS);
    noise.push(scene.unexplained);
    check(scene.unexplained <= LIMIT, `${s.name}: scene within the tolerance: ${scene.differing} pixels differ, ${scene.unexplained} count (limit ${LIMIT})`);
    if (measure) {
      const row = [0, 1, 2, 3, 4, 6, 8, 12].map((l) => `${l}:${sceneDifference(ref, pic, l).unexplained}`);
      console.log(`     measure ${s.name} noise by levels ${row.join(' ')}`);
    }

    const faults = [];
    for (const f of s.faults) faults.push([f, readPpm(path.join(refs, 'variants', s.name, `${f}.ppm`)), pic]);
    await press(page, s.extra);
    faults.push([`key ${s.extra} more`, ref, await shot(page)]);
    for (const [what, a, b] of faults) {
      const d = sceneDifference(a, b, LEVELS);
      caught.push(d.unexplained);
      check(d.unexplained > LIMIT, `${s.name}, fault ${what}: ${d.differing} pixels differ, ${d.unexplained} count (limit ${LIMIT})`);
      if (measure) {
        const row = [0, 1, 2, 3, 4, 6, 8, 12].map((l) => `${l}:${sceneDifference(a, b, l).unexplained}`);
        console.log(`     measure ${s.name} fault ${what} by levels ${row.join(' ')}`);
      }
    }
    check(page.errors.length === 0, `${s.name}: no error in the page ${page.errors.join('; ')}`);
    await page.close();
  }
  console.log(`noise: at most ${Math.max(...noise)} pixels count; planted faults: at least ${Math.min(...caught)}`);
});

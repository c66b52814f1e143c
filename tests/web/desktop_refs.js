#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Makes the desktop references the browser tests compare with: the desktop program's frames
// after each key script of lib/table.js (each from a fresh start) and after each key of its long
// sequence, its help window, and for the scripts of character keys picture_variants' planted
// faults of the same state (a finger missing, the collar's colour wrong, the forearm long).
// Usage (under tests/with-xvfb.sh): desktop_refs.js VIEWER PICTURE_VARIANTS OUT_DIR PART [K N]
//   PART scripts: OUT_DIR/scripts/NAME.ppm and OUT_DIR/variants/NAME/*.ppm, for the scripts
//   K, K + N, K + 2N... (all without K N); PART keys: OUT_DIR/keys/NNN.ppm (000 the start) and
//   OUT_DIR/help.ppm. The parts and the shards can run side by side.
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { Desktop } = require('./lib/desktop');
const { writePpm, readPpm, parsePng, equalPictures, sceneDifference } = require('./lib/picture');
const { SCRIPTS, SEQUENCE, shard } = require('./lib/table');
const { expand } = require('./lib/keys');

async function main() {
  const [viewer, variants, out, part, k = '0', n = '1'] = process.argv.slice(2);
  if (part !== 'scripts' && part !== 'keys')
    throw new Error('usage: desktop_refs.js VIEWER PICTURE_VARIANTS OUT_DIR scripts|keys [K N]');
  const t0 = Date.now();
  if (part === 'scripts') await scripts(viewer, variants, out, shard(SCRIPTS, Number(k), Number(n)));
  else await sequence(viewer, out);
  console.log(`desktop references (${part}) in ${out}, ${((Date.now() - t0) / 1000).toFixed(1)} s`);
}

async function scripts(viewer, variants, out, list) {
  for (const s of list) {
    const desk = new Desktop(viewer);
    await desk.start();
    const pic = await desk.keys(expand(s.keys));
    await desk.stop();
    fs.mkdirSync(path.join(out, 'scripts'), { recursive: true });
    writePpm(path.join(out, 'scripts', `${s.name}.ppm`), pic);
    if (s.faults.length) {
      const dir = path.join(out, 'variants', s.name);
      fs.rmSync(dir, { recursive: true, force: true });
      fs.mkdirSync(dir, { recursive: true });
      execFileSync(variants, [dir, ...s.keys.split(/\s+/).filter(Boolean)], { stdio: 'inherit' });
      // picture_variants draws the state through the program's own routines, off the main loop:
      // its normal picture must be the frame the program showed, or its faults are of another state.
      if (!equalPictures(readPpm(path.join(dir, 'viewer.ppm')), pic))
        throw new Error(`${s.name}: picture_variants' frame is not the program's`);
    }
    console.log(`script ${s.name}: ${expand(s.keys).length} keys`);
  }
}

async function sequence(viewer, out) {
  fs.rmSync(path.join(out, 'keys'), { recursive: true, force: true });
  fs.mkdirSync(path.join(out, 'keys'), { recursive: true });
  const desk = new Desktop(viewer);
  const seq = expand(SEQUENCE);
  writePpm(path.join(out, 'keys', '000.ppm'), await desk.start());
  for (let i = 0; i < seq.length; i++)
    writePpm(path.join(out, 'keys', `${String(i + 1).padStart(3, '0')}.ppm`), await desk.key(seq[i]));
  console.log(`sequence: ${seq.length} keys`);
  // The window the menu opens must show kvo_shot's help picture (the display-free build draws
  // the same window with the same routines): a grab that shows anything else is waited past,
  // and kept beside the references when it never gives way.
  let expected = null;
  if (process.env.KVO_SHOT) {
    const png = path.join(out, 'help-shot.png');
    execFileSync(process.env.KVO_SHOT, ['--window', 'help', '-o', png], { stdio: 'inherit' });
    expected = parsePng(fs.readFileSync(png));
  }
  try {
    writePpm(path.join(out, 'help.ppm'), await desk.openHelp(expected));
  } catch (e) {
    if (e.help) {
      writePpm(path.join(out, 'help-grabbed.ppm'), e.help);
      const off = expected.w === e.help.w && expected.h === e.help.h
        ? `${sceneDifference(expected, e.help, 0).differing} pixels off kvo_shot's`
        : `${e.help.w}x${e.help.h} where kvo_shot's is ${expected.w}x${expected.h}`;
      e.message += ` (the last grab, ${off}, is ${path.join(out, 'help-grabbed.ppm')})`;
    }
    throw e;
  }
  await desk.stop();
  if (!desk.exit || desk.exit.code !== 0) throw new Error(`Escape ended the program with ${JSON.stringify(desk.exit)}`);
}

main().catch((e) => {
  console.error(`FAIL: ${e.message}`);
  process.exit(1);
});

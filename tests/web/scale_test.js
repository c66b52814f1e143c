#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// kvo_shot --scale K against the page on a screen of K device pixels a pixel (devicePixelRatio
// 2 and 3): the page shows every canvas pixel as a K x K block, kvo_shot draws the window's text
// as K x K blocks of the same glyphs over a scene drawn at the full size. The text's black
// pixels, device pixel for device pixel, are the same in both (the scene, drawn at another
// resolution, never is black); the help window, all text on its paper, is the same picture.
// Usage: scale_test.js BUILD_WEB REFS_DIR KVO_SHOT
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { run } = require('./lib/run');
const { openOn, deviceShot, openHelp } = require('./lib/browser');
const { parsePng } = require('./lib/picture');

// kvo_shot's picture for ARGS, as { w, h, rgb }.
function shotOf(kvoShot, args) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-scale-'));
  try {
    const file = path.join(dir, 'p.png');
    execFileSync(kvoShot, [...args, '-o', file]);
    return parsePng(fs.readFileSync(file));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Pixels black in one picture and not in the other, and black in both.
function blackDifference(a, b) {
  let differ = 0, both = 0;
  for (let i = 0; i < a.rgb.length; i += 3) {
    const x = a.rgb[i] === 0 && a.rgb[i + 1] === 0 && a.rgb[i + 2] === 0;
    const y = b.rgb[i] === 0 && b.rgb[i + 1] === 0 && b.rgb[i + 2] === 0;
    if (x !== y) differ++;
    else if (x) both++;
  }
  return { differ, both };
}

function samePixels(a, b) {
  return a.w === b.w && a.h === b.h && Buffer.compare(Buffer.from(a.rgb), Buffer.from(b.rgb)) === 0;
}

run('scale_test', async ({ browser, url, check }) => {
  const kvoShot = process.argv[4];
  if (!kvoShot) throw new Error('usage: scale_test.js BUILD_WEB REFS_DIR KVO_SHOT');
  const keys = '4 +*7 x*3 Y*2 V*3 Left*9 PageUp*5';
  for (const k of [2, 3]) {
    const page = await openOn(browser, `${url}#keys=${encodeURIComponent(keys)}`,
                              { width: 1280, height: 1024, deviceScaleFactor: k });
    const main = await deviceShot(page, 'kvo-main');
    const shot = shotOf(kvoShot, ['--keys', keys, '--scale', String(k)]);
    check(main.pic.w === shot.w && main.pic.h === shot.h,
          `scale ${k}: the page's canvas is ${main.pic.w} x ${main.pic.h} device pixels, kvo_shot's picture ${shot.w} x ${shot.h}`);
    const d = blackDifference(main.pic, shot);
    check(d.differ === 0 && d.both > 2000 * k * k,
          `scale ${k}: the text's ${d.both} black device pixels are the page's (${d.differ} differ)`);
    // The help window, from the menu.
    await openHelp(page);
    const help = await deviceShot(page, 'kvo-help');
    check(samePixels(help.pic, shotOf(kvoShot, ['--window', 'help', '--scale', String(k)])),
          `scale ${k}: the help window is the page's, every device pixel`);
    check(page.errors.length === 0, `scale ${k}: no error in the page ${page.errors.join('; ')}`);
    await page.close();
  }
});

#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The page on every screen, and its text:
// - at devicePixelRatio 1.25, 1.5, 1.75, 2 and 3 each canvas pixel covers k x k whole device
//   pixels at a whole-pixel position: the screenshot, in device pixels, is made of exact k x k
//   blocks, and read back one pixel per block it is the picture at 1, glyph cell by glyph cell
//   (at 1.5 the old page dropped rows of the 8x13 font: = read as -, Axe4 as Axe1);
// - the overlay's four lines are page text, #kvo-text: after every key of the long sequence
//   (lib/table.js) they are kvo_pose's lines for the keys so far while the canvas shows the
//   desktop's text for them; they announce themselves politely; select-all copies them;
// - the help panel holds the help window's text as page text and says that keys act in the main
//   window; the canvases have names.
// Usage: screen_test.js BUILD_WEB REFS_DIR KVO_POSE
'use strict';
const fs = require('fs');
const path = require('path');
const { run } = require('./lib/run');
const { open, openOn, press, shot, deviceShot, openHelp } = require('./lib/browser');
const { readPpm, textDifference, overlayRows } = require('./lib/picture');
const { SEQUENCE } = require('./lib/table');
const { expand } = require('./lib/keys');
const { poseLines } = require('./lib/pose');

// The k x k blocks of pic: one pixel per block, and the count of blocks that are not one colour.
function blocks(pic, k) {
  const w = pic.w / k, h = pic.h / k, rgb = new Uint8Array(3 * w * h);
  let mixed = 0;
  for (let y = 0; y < h; y++)
    for (let x = 0; x < w; x++) {
      const o = 3 * (y * k * pic.w + x * k);
      rgb.set(pic.rgb.subarray(o, o + 3), 3 * (y * w + x));
      let same = true;
      for (let j = 0; j < k && same; j++)
        for (let i = 0; i < k && same; i++) {
          const p = 3 * ((y * k + j) * pic.w + x * k + i);
          same = pic.rgb[p] === pic.rgb[o] && pic.rgb[p + 1] === pic.rgb[o + 1] && pic.rgb[p + 2] === pic.rgb[o + 2];
        }
      if (!same) mixed++;
    }
  return { pic: { w, h, rgb }, mixed };
}

// The overlay's glyph cells (8 x 14 pixels of a text row) that differ between a and b.
function cellsDiffering(a, b) {
  let n = 0;
  for (const [top, bottom] of overlayRows(a.h))
    for (let cx = 0; cx < a.w; cx += 8) {
      let differs = false;
      for (let y = top; y <= bottom && !differs; y++)
        for (let x = cx; x < cx + 8 && !differs; x++) {
          const i = 3 * (y * a.w + x);
          differs = a.rgb[i] !== b.rgb[i] || a.rgb[i + 1] !== b.rgb[i + 1] || a.rgb[i + 2] !== b.rgb[i + 2];
        }
      if (differs) n++;
    }
  return n;
}

run('screen_test', async ({ browser, url, refs, check }) => {
  const posePath = process.argv[4];
  if (!posePath) throw new Error('usage: screen_test.js BUILD_WEB REFS_DIR KVO_POSE');

  // Every scaling against the picture at 1, for a state whose text has every digit and sign.
  const state = `${url}#keys=4%20+*7%20x*3%20Y*2%20V*3%20Left*9%20PageUp*5`;
  const one = await open(browser, state);
  const flat = await shot(one);
  await one.close();
  for (const dpr of [1.25, 1.5, 1.75, 2, 3]) {
    const page = await openOn(browser, state, { width: 1280, height: 1024, deviceScaleFactor: dpr });
    for (const id of ['kvo-main', 'kvo-help']) {
      if (id === 'kvo-help') await openHelp(page);   // the help window, from the menu
      const s = await deviceShot(page, id);
      const k = s.pic.w / (id === 'kvo-main' ? 720 : 420);
      const at = `${dpr}, ${id}`;
      check(Number.isInteger(k) && k === Math.floor(dpr) && s.pic.h === k * (id === 'kvo-main' ? 576 : 335),
            `${at}: ${s.pic.w} x ${s.pic.h} device pixels, ${k} per canvas pixel`);
      const ox = s.x * dpr, oy = s.y * dpr;
      check(Math.abs(ox - Math.round(ox)) < 0.02 && Math.abs(oy - Math.round(oy)) < 0.02, `${at}: at device pixel (${ox.toFixed(3)}, ${oy.toFixed(3)})`);
      if (!Number.isInteger(k)) continue;
      const b = blocks(s.pic, k);
      check(b.mixed === 0, `${at}: every canvas pixel is one colour on the screen (${b.mixed} blocks mixed)`);
      if (id === 'kvo-main') {
        const cells = cellsDiffering(flat, b.pic);
        check(cells === 0 && textDifference(flat, b.pic) === null, `${at}: the overlay's glyph cells read back as at 1 (${cells} differ)`);
      }
    }
    check(page.errors.length === 0, `${dpr}: no error in the page ${page.errors.join('; ')}`);
    await page.close();
  }

  // The page text after every key, against kvo_pose; the canvas against the desktop.
  const page = await open(browser, url);
  const text = () => page.$eval('#kvo-text', (e) => e.textContent);
  const ref = (i) => readPpm(path.join(refs, 'keys', `${String(i).padStart(3, '0')}.ppm`));
  check(await text() === poseLines(posePath, ''), 'start: the page text is kvo_pose\'s');
  const seq = expand(SEQUENCE);
  const bad = [];
  for (let i = 1; i <= seq.length; i++) {
    await press(page, seq[i - 1], seq[i - 1] !== 'F1');
    const want = poseLines(posePath, seq.slice(0, i).filter((k) => k !== 'F1').join(' '));
    const canvas = textDifference(ref(i), await shot(page));
    if (await text() !== want || canvas) bad.push(`${i} (${seq[i - 1]})${canvas ? ' canvas' : ' text'}`);
  }
  check(bad.length === 0, `after each of ${seq.length} keys the page text is kvo_pose's and the canvas the desktop's ${bad.join(', ')}`);
  const live = await page.$eval('#kvo-text', (e) => [e.getAttribute('aria-live'), getComputedStyle(e).userSelect]);
  check(live[0] === 'polite' && live[1] !== 'none', `the lines announce themselves politely and can be selected (${live})`);
  const all = await page.evaluate(() => {
    const r = document.createRange();
    r.selectNodeContents(document.body);
    getSelection().removeAllRanges();
    getSelection().addRange(r);
    return getSelection().toString();
  });
  check(all.includes((await text()).split('\n')[1]), 'select-all takes the overlay\'s lines');

  // Names, and the help panel's text.
  const names = await page.$eval('#kvo-main', (c) => [c.getAttribute('aria-label'), c.getAttribute('role')]);
  check(names[0] && /KVO_Visu/.test(names[0]) && names[1], `the main canvas has a name: ${names}`);
  const box = await (await page.$('#kvo-main')).boundingBox();
  await page.mouse.click(box.x + 100, box.y + 100, { button: 'right' });
  await page.click('#kvo-menu .kvo-menu-entry');
  await page.waitForFunction(() => !!document.querySelector('#kvo-help-window .kvo-help-text'));
  const keys = fs.readFileSync(path.join(__dirname, '..', '..', 'docs', 'keys.md'), 'utf8');
  const block = /\*\*The help window, as the program shows it\*\*\n\n```\n([\s\S]*?)\n```/.exec(keys)[1];
  const help = await page.evaluate(() => ({
    text: document.querySelector('#kvo-help-window .kvo-help-text').textContent,
    note: document.querySelector('#kvo-help-window .kvo-help-note').textContent,
    name: document.getElementById('kvo-help').getAttribute('aria-label'),
  }));
  check(help.text === block, 'the help panel holds the help window\'s 21 lines as text');
  check(/fenêtre principale/.test(help.note), `it says where keys act: ${help.note}`);
  check(!!help.name, `the help canvas has a name: ${help.name}`);
  check(page.errors.length === 0, `no error in the page ${page.errors.join('; ')}`);
});

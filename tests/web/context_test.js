#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Lost WebGL contexts, taken and given back with WEBGL_lose_context, on the main canvas, the help
// canvas and both. While a context is lost the viewer stays alive: keys act, and no frame is drawn
// or counted in kvoFrames. Given back, each canvas shows exactly what it showed before, pixel for
// pixel, or, after keys typed while it was lost, exactly what a page that never lost its context
// shows after the same keys; and WebGL reports no error. A context that does not come back gets,
// after a few seconds and not before, a message over its window with a "Relancer" control; a late
// return takes the message away, and the control starts the viewer again at its start frame. At
// devicePixelRatio 1.5 the message covers the canvas as the whole-pixel scaling draws it.
'use strict';
const path = require('path');
const { run } = require('./lib/run');
const { open, settle, shown, visible, waitShown, typeKeys, pressAll, shot, frames } =
  require('./lib/browser');
const { readPpm, textDifference, equalPictures, sceneDifference } = require('./lib/picture');

const WAIT_MS = 5000;   // platform/browser/glut/lost.js: how long a lost context is waited for

const CASES = [
  { name: 'the main canvas', lose: ['kvo-main'], keys: [] },
  { name: 'the help canvas', lose: ['kvo-help'], keys: [] },
  { name: 'both canvases', lose: ['kvo-main', 'kvo-help'], keys: [] },
  { name: 'the main canvas, keys typed while lost', lose: ['kvo-main'],
    keys: ['x', 'x', 'Left', '2', '+', 'PageUp'] },
  { name: 'both canvases again, keys typed while lost', lose: ['kvo-main', 'kvo-help'],
    keys: ['z', 'l', 'Up'] },
];

const frame = (page, n = 10) => page.evaluate((n) => new Promise((resolve) => {
  let i = 0;
  const tick = () => (++i > n ? resolve() : requestAnimationFrame(tick));
  tick();
}), n);

// Takes the contexts of the canvases away and waits for the page to be told.
const lose = (page, ids) => page.evaluate((ids) => Promise.all(ids.map((id) => {
  const c = document.getElementById(id);
  const gl = c.getContext('webgl2') || c.getContext('webgl');
  (window.kvoLose = window.kvoLose || {})[id] = gl.getExtension('WEBGL_lose_context');
  const told = new Promise((resolve) => c.addEventListener('webglcontextlost', resolve, { once: true }));
  window.kvoLose[id].loseContext();
  return told;
})), ids);

// Gives them back; true when each came back (a page that did not allow it never gets it back).
const restore = (page, ids) => page.evaluate((ids) => Promise.all(ids.map((id) => new Promise((resolve) => {
  const c = document.getElementById(id);
  c.addEventListener('webglcontextrestored', () => resolve(true), { once: true });
  setTimeout(() => resolve(false), 5000);
  window.kvoLose[id].restoreContext();
}))).then((back) => back.every(Boolean)), ids);

// The canvas's WebGL error flags that are up (GL's error codes), as they stand since the last
// look: the page never reads them, so a draw that failed leaves its flag up. A lost context's own
// flag, the one WebGL raises at the loss, is not a fault.
const glErrors = (page, id) => page.evaluate((id) => {
  const c = document.getElementById(id), gl = c.getContext('webgl2') || c.getContext('webgl');
  const codes = [];
  for (let e = gl.getError(); e !== gl.NO_ERROR && codes.length < 8; e = gl.getError())
    if (e !== gl.CONTEXT_LOST_WEBGL) codes.push('0x' + e.toString(16));
  return codes;
}, id);

// The canvas's picture once it equals want (5 s at most), else the last one.
async function until(page, id, want) {
  let pic = null;
  for (let i = 0; i < 50; i++) {
    pic = await shot(page, id);
    if (equalPictures(pic, want)) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  return pic;
}

async function openHelp(page, refs) {
  const box = await (await page.$('#kvo-main')).boundingBox();
  await page.mouse.click(box.x + 360, box.y + 288, { button: 'right' });
  await waitShown(page, 'kvo-menu');
  await page.click('#kvo-menu .kvo-menu-entry');
  await waitShown(page, 'kvo-help');
  await page.focus('#kvo-main');
  return until(page, 'kvo-help', readPpm(path.join(refs, 'help.ppm')));
}

// The main canvas of a page that never lost its context, after the keys.
async function unlost(browser, url, keys, back) {
  const page = await open(browser, url);
  await pressAll(page, keys);
  const pic = await shot(page);
  await page.close();
  await back.bringToFront();
  await back.focus('#kvo-main');
  return pic;
}

run('context_test', async ({ browser, url, refs, check }) => {
  const page = await open(browser, url);
  const complaints = [];   // what WebGL or the page reports, as the browser's console shows it
  page.on('console', (m) => {
    if (m.type() === 'error' || m.type() === 'warning') complaints.push(m.text());
  });
  const start = await shot(page);
  const helpRef = readPpm(path.join(refs, 'help.ppm'));
  check(equalPictures(await openHelp(page, refs), helpRef), 'the help window is open and drawn');
  const typed = [];

  for (const c of CASES) {
    const before = { 'kvo-main': await shot(page), 'kvo-help': await shot(page, 'kvo-help') };
    const mainLost = c.lose.includes('kvo-main');
    await lose(page, c.lose);
    const n = await frames(page);
    await typeKeys(page, c.keys);
    typed.push(...c.keys);
    await typeKeys(page, ['Right', 'Left']);   // a redraw and no change
    typed.push('Right', 'Left');
    await frame(page);
    if (mainLost)
      check(await frames(page) === n, `${c.name}: no frame drawn or counted while lost (kvoFrames ${n} -> ${await frames(page)})`);
    else
      check(await frames(page) > n, `${c.name}: the main window draws on while the help's context is lost`);
    check(await restore(page, c.lose), `${c.name}: the page lets the browser give the context back`);
    if (mainLost) await settle(page, n);
    else await settle(page);
    const want = c.keys.length ? await unlost(browser, url, typed, page) : before['kvo-main'];
    for (const id of ['kvo-main', 'kvo-help']) {
      const expect = id === 'kvo-main' ? want : before[id];
      const pic = await until(page, id, expect);
      const d = sceneDifference(expect, pic, 0).differing;
      check(equalPictures(pic, expect), `${c.name}: #${id} after the return is ${c.keys.length && id === 'kvo-main' ? 'the unlost page\'s after the same keys' : 'the frame before'}, pixel for pixel (${d} differ)`);
      const errors = await glErrors(page, id);
      check(errors.length === 0, `${c.name}: #${id} draws with no WebGL error ${JSON.stringify(errors)}`);
    }
    check(!(await visible(page, 'kvo-main-lost')) && !(await visible(page, 'kvo-help-lost')),
          `${c.name}: a quick return shows no message`);
  }
  check(complaints.length === 0, `no complaint in the console ${JSON.stringify(complaints.slice(0, 5))}`);

  // Contexts that do not come back: a message after a few seconds, over each window.
  const before = await shot(page, 'kvo-help');
  const t0 = Date.now();
  await lose(page, ['kvo-main', 'kvo-help']);
  const n = await frames(page);
  await typeKeys(page, ['y']);
  typed.push('y');
  await new Promise((r) => setTimeout(r, WAIT_MS / 3));
  check(!(await visible(page, 'kvo-main-lost')), 'no message in the first seconds');
  await page.waitForFunction(`(${shown})('kvo-main-lost') && (${shown})('kvo-help-lost')`,
                             { timeout: WAIT_MS + 5000 });
  check(Date.now() - t0 >= WAIT_MS - 500, `a message over each window after ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  for (const id of ['kvo-main', 'kvo-help']) {
    const note = await page.$eval(`#${id}-lost`, (e) => ({
      text: e.querySelector('p').textContent, button: e.querySelector('button').textContent,
      over: (() => {
        const a = e.getBoundingClientRect(), b = document.getElementById(e.id.replace(/-lost$/, '')).getBoundingClientRect();
        return a.left <= b.left && a.top <= b.top && a.right >= b.right && a.bottom >= b.bottom;
      })(),
    }));
    check(/contexte WebGL/.test(note.text) && /perdu/.test(note.text), `#${id}: the message says what happened: ${JSON.stringify(note.text)}`);
    check(note.button === 'Relancer', `#${id}: with the control "Relancer"`);
    check(note.over, `#${id}: the message covers the window`);
  }
  check(await frames(page) === n, 'no frame while the contexts stay lost');

  // A late return: the message goes, the window draws what it would have drawn.
  check(await restore(page, ['kvo-help']), 'the help context comes back late');
  check(equalPictures(await until(page, 'kvo-help', before), before), 'the help window is drawn again');
  check(!(await visible(page, 'kvo-help-lost')) && await visible(page, 'kvo-main-lost'),
        'its message is gone, the main window\'s stays');
  check(await restore(page, ['kvo-main']), 'the main context comes back late');
  await settle(page, n);
  const want = await unlost(browser, url, typed, page);
  check(equalPictures(await until(page, 'kvo-main', want), want), 'the main window shows the keys typed while it was lost');
  check(!(await visible(page, 'kvo-main-lost')), 'and its message is gone');

  // "Relancer" starts the viewer again.
  await lose(page, ['kvo-main']);
  await page.waitForFunction(`(${shown})('kvo-main-lost')`, { timeout: WAIT_MS + 5000 });
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#kvo-main-lost-restart')]);
  await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await settle(page);
  const again = await shot(page);
  check(equalPictures(again, start), '"Relancer": the viewer starts again at its start frame, pixel for pixel');
  const ref = readPpm(path.join(refs, 'keys', '000.ppm'));
  check(textDifference(ref, again) === null, '"Relancer": the start frame\'s text is the desktop\'s');
  check(!(await visible(page, 'kvo-main-lost')), '"Relancer": no message');
  check(page.errors.length === 0, `no error in the page ${page.errors.join('; ')}`);

  // At devicePixelRatio 1.5 the canvas is drawn smaller than its layout box (the whole-pixel
  // scaling): the message covers the canvas as drawn, and no more.
  await page.setViewport({ width: 1280, height: 1024, deviceScaleFactor: 1.5 });
  await page.reload({ waitUntil: 'load' });
  await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await lose(page, ['kvo-main']);
  await page.waitForFunction(`(${shown})('kvo-main-lost')`, { timeout: WAIT_MS + 5000 });
  const fit = await page.evaluate(() => {
    const a = document.getElementById('kvo-main-lost').getBoundingClientRect();
    const b = document.getElementById('kvo-main').getBoundingClientRect();
    return { note: [a.left, a.top, a.width, a.height], canvas: [b.left, b.top, b.width, b.height] };
  });
  check(fit.note.every((v, i) => Math.abs(v - fit.canvas[i]) < 0.5),
        `at devicePixelRatio 1.5 the message is the canvas's box: ${fit.note.map((v) => v.toFixed(1))} for ${fit.canvas.map((v) => v.toFixed(1))}`);
  await restore(page, ['kvo-main']);
});

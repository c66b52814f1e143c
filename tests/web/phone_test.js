#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The page on phones and in course pages, in both engines unless said:
// - axe-core finds no violation on the desktop page (at start, with the pad shown, with the help
//   open) nor on the phones (Chromium);
// - a held pad button repeats as a held key does: one key at once, none more before the delay,
//   then never faster than the rate; its keys give the overlay of typing them (a mouse here, a
//   finger held through the DevTools protocol on the phone);
// - the joint buttons 1 to 7 show the selected joint (aria-pressed), the pad's control whether the
//   pad is shown (aria-expanded), each button's accessible name holds its visible text;
// - in a frame the link button says whose address it gives: the viewer's alone, or the course
//   page's when the snippet gives it (page=);
// - on a phone (Chromium's touch emulation), portrait 390 x 844 and landscape 844 x 390: the whole
//   main window in view at every tap of a 40-tap sequence, 90% of the width in portrait; every
//   control at least 44 x 44; the help panel over the arm, the pad where it was; the page text
//   tells of a long press; the close control asks once, and ending keeps the state: "Relancer"
//   comes back to it.
'use strict';
const fs = require('fs');
const path = require('path');
const { spawn } = require('child_process');
const { run } = require('./lib/run');
const { open, openOn, settle, frames, typeAll, ENGINE } = require('./lib/browser');
const { expand } = require('./lib/keys');

const AXE = fs.readFileSync(require.resolve('axe-core/axe.min.js'), 'utf8');
const PORTRAIT = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const LANDSCAPE = { width: 844, height: 390, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const DELAY_MS = 500, REPEAT_MS = 33;   // the page's repeat: a held key's usual delay and rate
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// axe-core's violations on the page as it is now: [rule, count, first element].
async function violations(page) {
  if (!(await page.evaluate(() => !!window.axe))) await page.addScriptTag({ content: AXE });
  return page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => [v.id, v.nodes.length, v.nodes[0].target.join(' ')]));
}

// The keys of the page's link to the present state, as kvo_pose names them.
const linkKeys = (page) => page.evaluate(() => {
  const m = /(?:^|&)keys=([^&]*)/.exec(UTF8ToString(Module._kvoPageLink()));
  return m ? decodeURIComponent(m[1]) : '';
});

// A pad button's key held for ms by `hold` (mouse or finger); the presses it gave, from the link.
async function held(page, key, ms, hold) {
  const n = await frames(page);
  const box = await (await page.$(`#kvo-pad button[data-key="${key}"]`)).boundingBox();
  await hold(box.x + box.width / 2, box.y + box.height / 2, ms);
  await settle(page, n);
  const keys = expand(await linkKeys(page));
  return keys.every((k) => k === key) ? keys.length : -1;
}

const mouseHold = (page) => async (x, y, ms) => {
  await page.mouse.move(x, y);
  await page.mouse.down();
  await sleep(ms);
  await page.mouse.up();
};

const fingerHold = (page) => async (x, y, ms) => {
  const cdp = await page.createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
  await sleep(ms);
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  await cdp.detach();
};

// A held button: one press before the delay; over a longer hold, repeats no faster than the rate
// and at least at half of it (a loaded machine runs timers late); the presses give the overlay of
// typing them.
async function checkHold(browser, url, page, hold, check, what) {
  // From the start state each time, the pad shown.
  const fresh = async () => {
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
    await settle(page);
    if (await page.$eval('#kvo-pad', (e) => getComputedStyle(e).display === 'none')) await page.click('#kvo-pad-toggle');
  };
  await fresh();
  check(await held(page, 'x', 300, hold) === 1, `${what}: a button held 300 ms gives one key`);
  await fresh();
  const t0 = Date.now();
  const n = await held(page, 'x', 1500, hold);
  const ms = Date.now() - t0;
  const most = 1 + Math.floor((ms - DELAY_MS) / REPEAT_MS) + 1;
  check(n > 1 + (1500 - DELAY_MS) / REPEAT_MS / 2 && n <= most,
        `${what}: held 1.5 s, it repeats at the key rate: ${n} keys (at most ${most} in ${ms} ms)`);
  const typed = await open(browser, url);
  await typeAll(typed, Array(n).fill('x'));
  const lines = (p) => p.$eval('#kvo-text', (e) => e.textContent.split('\n').slice(0, 3).join('\n'));
  check(await lines(page) === await lines(typed), `${what}: its ${n} keys are ${n} typed x`);
  await typed.close();
  await page.bringToFront();
}

// The pad's joint buttons that are pressed.
const pressed = (page) => page.$$eval('#kvo-pad button[aria-pressed=true]', (bs) => bs.map((b) => b.textContent).join(' '));

// Every control shown that is smaller than a finger: [name, width, height].
const small = (page) => page.evaluate(() => [...document.querySelectorAll('button, input, select, summary, a[href], [role=menuitem]')]
  .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden')
  .map((e) => { const r = e.getBoundingClientRect(); return [e.id || e.textContent.trim(), r.width, r.height]; })
  .filter(([, w, h]) => w < 44 - 0.01 || h < 44 - 0.01));

const inView = (page) => page.$eval('#kvo-main', (c) => {
  const r = c.getBoundingClientRect();
  return { whole: r.left >= -0.01 && r.top >= -0.01 && r.right <= innerWidth + 0.01 && r.bottom <= innerHeight + 0.01,
           share: r.width / innerWidth };
});

async function phone(browser, url, viewport, check, name) {
  const page = await openOn(browser, url, viewport);
  check(await page.$eval('#kvo-pad-toggle', (e) => e.getAttribute('aria-expanded')) === 'true',
        `${name}: the pad is shown and its control says so`);
  check(/Appui long pour menu contextuel/.test(await page.$eval('#kvo-text', (e) => e.textContent)),
        `${name}: the page text tells of a long press`);
  // 40 taps, the whole main window in view at each.
  const taps = expand('x*3 Y 2 +*4 Left*3 PageUp*2 V v 7 - l T r e E Home Insert Delete f p c C d D F p Z z X y L 1');
  let worst = { whole: true, share: 1 };
  for (const key of taps) {
    const n = await frames(page);
    await page.tap(`#kvo-pad button[data-key="${key}"]`);
    await settle(page, n);
    const v = await inView(page);
    worst = { whole: worst.whole && v.whole, share: Math.min(worst.share, v.share) };
  }
  check(taps.length === 40 && worst.whole, `${name}: the whole main window is in view at each of ${taps.length} taps`);
  if (viewport === PORTRAIT) check(worst.share >= 0.9, `${name}: it is ${(worst.share * 100).toFixed(1)}% of the width`);
  check(await pressed(page) === '1', `${name}: after 1, the pad marks joint 1 (${await pressed(page)})`);
  // The help panel over the arm; the pad stays where it was.
  const padAt = await page.$eval('#kvo-pad', (e) => e.getBoundingClientRect().top);
  await page.tap('#kvo-pad-help');
  await page.waitForFunction(() => !!document.getElementById('kvo-help'));
  const over = await page.evaluate(() => {
    const h = document.getElementById('kvo-help-window').getBoundingClientRect();
    const m = document.getElementById('kvo-main').getBoundingClientRect();
    return h.top < m.bottom && h.bottom > m.top && h.left < m.right && h.right > m.left;
  });
  check(over && await page.$eval('#kvo-pad', (e) => e.getBoundingClientRect().top) === padAt,
        `${name}: "Aide" opens the help over the arm, the pad stays in place`);
  const tiny = await small(page);
  check(tiny.length === 0, `${name}: every control is at least 44 x 44 ${JSON.stringify(tiny)}`);
  const found = await violations(page);
  check(found.length === 0, `${name}: axe-core finds no violation with the help open ${JSON.stringify(found)}`);
  await page.tap('#kvo-pad-help');
  await page.waitForFunction(() => !document.getElementById('kvo-help'));
  return page;
}

// run.sh --web's server on the build folder, at a port the kernel picks: {url, close}.
function served(web) {
  const server = spawn('/usr/bin/python3', [path.join(__dirname, '..', '..', 'scripts', 'serve.py'), '0', web],
                       { stdio: ['ignore', 'pipe', 'ignore'] });
  return new Promise((resolve, reject) => {
    let out = '';
    server.once('exit', (code) => reject(new Error(`serve.py ended with status ${code}`)));
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+\//.exec(out += d);
      if (m) resolve({ url: m[0], close: () => { server.removeAllListeners('exit'); server.kill(); } });
    });
  });
}

// The page through run.sh --web's server: it starts through the hashed names, which come
// compressed and kept a year; index.html is revalidated.
async function checkServer(browser, web, check) {
  const server = await served(web);
  try {
    const page = await browser.newPage();
    const seen = {};
    page.on('response', (r) => { seen[new URL(r.url()).pathname] = r.headers(); });
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
    const names = Object.keys(seen);
    const hashed = names.filter((n) => /^\/kvo_visu\.[0-9a-f]{16}\.(js|wasm)$/.test(n));
    check(hashed.length === 2 && !names.includes('/kvo_visu.js') && !names.includes('/kvo_visu.wasm'),
          `through serve.py the page draws from hashed names: ${names.join(' ')}`);
    check(hashed.every((n) => /max-age=31536000/.test(seen[n]['cache-control'] || '') && seen[n]['content-encoding'] === 'gzip'),
          `they come gzipped, kept a year: ${hashed.map((n) => `${seen[n]['content-encoding']} ${seen[n]['cache-control']}`).join('; ')}`);
    check(seen['/']['cache-control'] === 'no-cache' && seen['/']['content-encoding'] === 'gzip',
          `index.html gzipped, no-cache: ${seen['/']['content-encoding']} ${seen['/']['cache-control']}`);
    await page.close();
  } finally {
    server.close();
  }
}

run('phone_test', async ({ browser, url, web, check }) => {
  await checkServer(browser, web, check);

  // The desktop page: no violation, at start, with the pad shown, with the help open.
  const desk = await open(browser, url);
  let found = await violations(desk);
  check(found.length === 0, `desktop: axe-core finds no violation ${JSON.stringify(found)}`);
  check(await desk.evaluate(() => document.querySelectorAll('main h1, main #kvo-desk').length === 2 &&
                            !!document.querySelector('meta[name=description]').content),
        'desktop: a main landmark, with the h1 and the windows, and a description');
  const toggle = () => desk.$eval('#kvo-pad-toggle', (e) => e.getAttribute('aria-expanded'));
  check(await toggle() === 'false', 'desktop: the pad is hidden and its control says so');
  await desk.click('#kvo-pad-toggle');
  check(await toggle() === 'true', 'desktop: shown, its control says so');
  found = await violations(desk);
  check(found.length === 0, `desktop: no violation with the pad shown ${JSON.stringify(found)}`);
  // Accessible names hold the visible text (its letters: an arrow is a symbol).
  const names = await desk.$$eval('#kvo-pad button', (bs) => bs.map((b) => [b.textContent, b.getAttribute('aria-label') || b.textContent]));
  const lost = names.filter(([t, n]) => !n.includes(t.replace(/[^\p{L}\p{N}.+-]/gu, '')));
  check(lost.length === 0, `desktop: every pad button's name holds its text ${JSON.stringify(lost)}`);
  // The joint marked after keys and pad buttons.
  check(await pressed(desk) === '1', `desktop: at start joint 1 is marked (${await pressed(desk)})`);
  await desk.focus('#kvo-main');
  let n = await frames(desk);
  await desk.keyboard.press('2');
  await settle(desk, n);
  check(await pressed(desk) === '2', `desktop: after the key 2, joint 2 (${await pressed(desk)})`);
  n = await frames(desk);
  await desk.click('#kvo-pad button[data-key="5"]');
  await settle(desk, n);
  check(await pressed(desk) === '5', `desktop: after the pad's 5, joint 5 (${await pressed(desk)})`);
  await desk.click('#kvo-main');
  const box = await (await desk.$('#kvo-main')).boundingBox();
  await desk.mouse.click(box.x + 360, box.y + 288, { button: 'right' });
  await desk.click('#kvo-menu .kvo-menu-entry');
  await desk.waitForFunction(() => !!document.getElementById('kvo-help-text'));
  found = await violations(desk);
  check(found.length === 0, `desktop: no violation with the help open ${JSON.stringify(found)}`);
  await desk.close();

  // A held pad button, with the mouse.
  const pad = await open(browser, url);
  await checkHold(browser, url, pad, mouseHold(pad), check, 'mouse');
  await pad.close();

  // In a frame: the link says whose address it gives.
  for (const [query, want] of [['', /visualiseur seul/], ['?page=' + encodeURIComponent('https://cours.example/bras.html#vieux'), /page du cours/]]) {
    const course = await open(browser, url);
    await course.evaluate((src) => new Promise((resolve) => {
      document.body.textContent = '';
      const f = document.createElement('iframe');
      f.width = 900;
      f.height = 1000;
      f.onload = resolve;
      f.src = src;
      document.body.appendChild(f);
    }), url + query);
    const frame = course.frames().find((f) => f !== course.mainFrame());
    await frame.waitForFunction(() => window.kvoFrames > 0);
    await frame.click('#kvo-link');
    await frame.waitForFunction(() => document.getElementById('kvo-link-done').textContent !== '');
    const said = await frame.$eval('#kvo-link-done', (e) => e.textContent);
    const href = await frame.$eval('#kvo-link-text', (e) => e.value);
    check(want.test(said), `in a frame${query ? ' given page=' : ''}: ${JSON.stringify(said)}`);
    check(query ? href.startsWith('https://cours.example/bras.html#') && !/vieux/.test(href) : href.startsWith(url),
          `and the link is ${query ? 'the course page\'s' : 'the viewer\'s'}: ${href}`);
    await course.close();
  }

  if (ENGINE !== 'chromium') {
    console.log(`skip the phones: no touch emulation in ${ENGINE}`);
    return;
  }
  for (const [viewport, name] of [[PORTRAIT, 'portrait phone'], [LANDSCAPE, 'landscape phone']]) {
    const page = await phone(browser, url, viewport, check, name);
    if (viewport === PORTRAIT) await checkHold(browser, url, page, fingerHold(page), check, `${name}, a held finger`);
    await page.close();
  }

  // The close control on a phone: asked once; ended, the viewer comes back in its state.
  const page = await openOn(browser, url, PORTRAIT);
  for (const key of ['x', 'x', 'Left', '3', '+']) {
    const k = await frames(page);
    await page.tap(`#kvo-pad button[data-key="${key}"]`);
    await settle(page, k);
  }
  const before = await page.$eval('#kvo-text', (e) => e.textContent);
  const link = await page.evaluate(() => UTF8ToString(Module._kvoPageLink()));
  await page.tap('#kvo-main-close');
  const asked = await page.$eval('.kvo-confirm', (e) => e.querySelector('p').textContent).catch(() => null);
  check(asked === 'Fermer la fenêtre termine la visu : continuer ?', `phone: the close control asks ${JSON.stringify(asked)}`);
  check(!(await page.evaluate(() => window.kvoEnded)), 'phone: and the viewer runs on while it asks');
  await page.tap('.kvo-confirm-no');
  check(!(await page.$('.kvo-confirm')) && !(await page.evaluate(() => window.kvoEnded)), 'phone: "Annuler" keeps it running');
  await page.tap('#kvo-main-close');
  await page.tap('.kvo-confirm-yes');
  await page.waitForFunction(() => window.kvoEnded === true);
  check(await page.evaluate(() => location.hash.slice(1)) === link, `phone: "Continuer" ends it, the address holds the state's link #${link}`);
  await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.tap('#kvo-restart')]);
  await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await settle(page);
  check(await page.$eval('#kvo-text', (e) => e.textContent) === before, 'phone: "Relancer" comes back to the state it ended in');
  check(page.errors.length === 0, `phone: no error in the page ${page.errors.join('; ')}`);
  await page.close();
});

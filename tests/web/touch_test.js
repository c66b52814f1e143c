#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The page on touch screens, under Chromium's touch emulation (in Firefox, the desktop's part):
// - a tablet (820 x 1180, coarse pointer): the key pad #kvo-pad is shown; each of its buttons
//   names a key of the viewer in data-key, and together they hold every key of the help window's
//   text and of the key card but those the viewer's key table gives no button; tapping a sequence on the pad gives the overlay and the
//   scene of typing it, pixel for pixel, and the link holds the tapped keys; the pad's Aide opens
//   and closes the help window as the menu does; a long press on the main window opens the menu,
//   a short tap does not;
// - a phone (390 x 844, devicePixelRatio 3): no sideways scrolling, the pad and the page text
//   within the width, the main window filling it;
// - a desktop (fine pointer): the pad is hidden until its control shows it, and then works.
'use strict';
const path = require('path');
const { run } = require('./lib/run');
const { open, openOn, pressAll, shot, settle, frames, ENGINE } = require('./lib/browser');
const { textDifference, sceneDifference } = require('./lib/picture');
const { expand, documentedKeys } = require('./lib/keys');

const TABLET = { width: 820, height: 1180, deviceScaleFactor: 1, isMobile: true, hasTouch: true };
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

// Taps the pad's button for each key name, each followed by its frame.
async function tapAll(page, names) {
  for (const name of names) {
    const n = await frames(page);
    await page.tap(`#kvo-pad button[data-key="${name.replace(/"/g, '\\"')}"]`);
    await settle(page, n);
  }
}

// The page text a touch screen shows for a desktop's: the menu a long press away.
const onTouch = (text) => text.replace('Clic droit pour menu contextuel', 'Appui long pour menu contextuel');

const shownOf = (page, id) => page.$eval(`#${id}`, (e) => getComputedStyle(e).display !== 'none' && e.getClientRects().length > 0);

run('touch_test', async ({ browser, url, check }) => {
  // Touch emulation is Chromium's alone: Firefox keeps navigator.maxTouchPoints at 0 and its
  // pointer fine whatever the viewport says, so there only the desktop's part runs.
  if (ENGINE !== 'chromium') {
    console.log(`skip the tablet and the phone: no touch emulation in ${ENGINE}`);
  } else {
    // Tablet: the pad is there, and it covers the keys.
    const tablet = await openOn(browser, url, TABLET);
    check(await tablet.evaluate(() => matchMedia('(pointer: coarse)').matches), 'the tablet has a coarse pointer');
    check(await shownOf(tablet, 'kvo-pad'), 'the pad is shown on a touch screen');
    const pad = await tablet.$$eval('#kvo-pad button[data-key]', (bs) => bs.map((b) => [b.getAttribute('data-key'), b.disabled]));
    const names = pad.map(([k]) => k);
    check(pad.every(([, off]) => !off), `every data-key is a key name of the viewer ${pad.filter(([, off]) => off).map(([k]) => k).join(' ')}`);
    // The key table as the program has it: the keys without a button, and those the help
    // window's lines tell of.
    const table = await tablet.evaluate(() => {
      const text = (p) => UTF8ToString(p), keys = { buttonless: [], help: [] };
      for (let i = 0; i < Module._kvoPageKeyCount(); i++)
        if (!Module._kvoPageKeyPad(i)) keys.buttonless.push(text(Module._kvoPageKeyName(i)));
      for (let k = 1; k <= Module._kvoPageHelpLines(); k++)
        keys.help.push(...text(Module._kvoPageHelpLineKeys(k)).split(' ').filter(Boolean));
      return keys;
    });
    const card = documentedKeys(path.join(__dirname, '..', '..', 'docs', 'keys.md')).filter((k) => !table.buttonless.includes(k));
    const missing = card.filter((k) => !names.includes(k));
    check(missing.length === 0, `the pad holds every key of the key card but ${table.buttonless.join(' ')} ${missing.join(' ')}`);
    const help = table.help.filter((k) => !table.buttonless.includes(k));
    check(help.length > 0 && help.every((k) => names.includes(k)), `and every key of the help window (${help.join(' ')})`);
    check(await tablet.$('#kvo-pad-help') !== null && await tablet.$('#kvo-pad-link') !== null, 'and Aide and Lien');

    // Tapping a sequence gives the picture of typing it.
    const sequence = expand('x*3 Y 2 +*4 Left*3 PageUp*2 V v 7 - l T r e E Home Insert Delete f p c C d D F p Z z X y L t R 1 3 4 5 6 Right Up Down End PageDown');
    await tapAll(tablet, sequence);
    const tapped = await shot(tablet);
    const typed = await open(browser, url);
    await pressAll(typed, sequence);
    const keyed = await shot(typed);
    check(textDifference(keyed, tapped) === null, `${sequence.length} taps: the overlay's text of typing them`);
    check(sceneDifference(keyed, tapped, 0).differing === 0, `and the scene, pixel for pixel`);
    check(await tablet.$eval('#kvo-text', (e) => e.textContent) === onTouch(await typed.$eval('#kvo-text', (e) => e.textContent)),
          'and the page text, where the menu is a long press away');
    await tablet.bringToFront();   // a page behind another draws no frames
    await tablet.tap('#kvo-pad-link');
    await tablet.waitForFunction(() => document.getElementById('kvo-link-text').value !== '');
    const link = await tablet.$eval('#kvo-link-text', (e) => e.value);
    const linked = await open(browser, link);
    check(textDifference(keyed, await shot(linked)) === null, `the pad's Lien gives the link to the tapped state`);
    for (const p of [typed, linked]) await p.close();
    await tablet.bringToFront();

    // Aide opens and closes the help window.
    await tablet.tap('#kvo-pad-help');
    await tablet.waitForFunction(() => !!document.getElementById('kvo-help'));
    check(true, 'the pad\'s Aide opens the help window');
    await tablet.tap('#kvo-pad-help');
    await tablet.waitForFunction(() => !document.getElementById('kvo-help'));
    check(true, 'and closes it');

    // A long press on the main window opens the menu; a tap does not.
    const box = await (await tablet.$('#kvo-main')).boundingBox();
    const [cx, cy] = [Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2)];
    await tablet.touchscreen.tap(cx, cy);
    await new Promise((r) => setTimeout(r, 800));
    check(!(await tablet.evaluate(() => { const m = document.getElementById('kvo-menu'); return !!m && m.style.display !== 'none'; })),
          'a short tap on the main window opens no menu');
    await tablet.touchscreen.touchStart(cx, cy);
    await tablet.waitForFunction(() => { const m = document.getElementById('kvo-menu'); return !!m && m.style.display !== 'none'; }, { timeout: 3000 });
    await tablet.touchscreen.touchEnd();
    await new Promise((r) => setTimeout(r, 300));
    const menu = await tablet.evaluate(() => { const m = document.getElementById('kvo-menu'); return m && m.style.display !== 'none' ? m.textContent.trim() : null; });
    check(menu === 'Aide Visu', `a long press opens the menu and it stays open (${menu})`);
    await tablet.tap('#kvo-menu .kvo-menu-entry');
    await tablet.waitForFunction(() => !!document.getElementById('kvo-help'));
    check(true, 'its entry, tapped, opens the help window');
    check(tablet.errors.length === 0, `tablet: no error in the page ${tablet.errors.join('; ')}`);
    await tablet.close();

    // Phone: nothing wider than the screen.
    const phone = await openOn(browser, url, PHONE);
    const wide = await phone.evaluate(() => ({
      scroll: document.scrollingElement.scrollWidth, inner: window.innerWidth,
      over: [...document.querySelectorAll('body *')].filter((e) => e.getBoundingClientRect().right > window.innerWidth + 0.5).map((e) => e.id || e.tagName),
    }));
    check(wide.scroll <= wide.inner, `phone: the page is ${wide.scroll} CSS pixels wide in ${wide.inner}`);
    check(wide.over.length === 0, `phone: no element reaches past the right edge ${wide.over.join(' ')}`);
    check(await shownOf(phone, 'kvo-pad') && await shownOf(phone, 'kvo-text'), 'phone: the pad and the page text are shown');
    // The main window fills the width, a whole number of device pixels wide.
    const css = await phone.$eval('#kvo-main', (c) => c.getBoundingClientRect().width * devicePixelRatio);
    check(Math.abs(css - Math.round(css)) < 1e-6 && css >= 0.9 * PHONE.width * PHONE.deviceScaleFactor,
          `phone: the main window is whole device pixels wide and fills the width (${css} of ${PHONE.width * PHONE.deviceScaleFactor})`);
    await tapAll(phone, ['x', 'x', 'Left']);
    const typedOnPhone = await open(browser, url);
    await pressAll(typedOnPhone, ['x', 'x', 'Left']);
    check(await phone.$eval('#kvo-text', (e) => e.textContent) === onTouch(await typedOnPhone.$eval('#kvo-text', (e) => e.textContent)), 'phone: taps act as keys');
    check(phone.errors.length === 0, `phone: no error in the page ${phone.errors.join('; ')}`);
    for (const p of [phone, typedOnPhone]) await p.close();
  }

  // Desktop: the pad is hidden, its control shows it.
  const desk = await open(browser, url);
  check(!(await shownOf(desk, 'kvo-pad')), 'desktop: the pad is hidden');
  await desk.click('#kvo-pad-toggle');
  check(await shownOf(desk, 'kvo-pad'), 'its control shows it');
  await desk.focus('#kvo-main');
  const n = await frames(desk);
  await desk.click('#kvo-pad button[data-key="x"]');
  await settle(desk, n);
  check(await desk.evaluate(() => document.activeElement.id) === 'kvo-main', 'a click on the pad leaves the focus on the main window');
  const one = await open(browser, url);
  await pressAll(one, ['x']);
  const byKey = await shot(one);
  await desk.bringToFront();
  check(textDifference(byKey, await shot(desk)) === null, 'a click on the pad is the key');
  await desk.click('#kvo-pad-toggle');
  check(!(await shownOf(desk, 'kvo-pad')), 'and hides it again');
  for (const p of [desk, one]) await p.close();
});

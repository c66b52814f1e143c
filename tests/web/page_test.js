#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The page's windows and its end, against the desktop program: the right-button menu's label
// before and after opening the help ("Aide Visu", "Fermer Aide"), the help window identical to the
// desktop's, pixel for pixel, visible only while open; Escape and the help panel's close control
// each end the viewer as closing a window ends the desktop program: kvoEnded, a message that says
// so and a control that starts it again, and no more frames; started again after Escape, the
// viewer shows the start frame, after the close control the frame it showed before it (the close
// keeps the state in the address).
'use strict';
const path = require('path');
const { run } = require('./lib/run');
const { open, press, settle, shot, frames, visible, waitShown } = require('./lib/browser');
const { readPpm, writePpm, textDifference, equalPictures, sceneDifference } = require('./lib/picture');
const { LEVELS, LIMIT } = require('./lib/tolerance');

// Opens the menu with a right click on the main canvas and returns its label.
async function menu(page) {
  const box = await (await page.$('#kvo-main')).boundingBox();
  await page.mouse.click(box.x + 360, box.y + 288, { button: 'right' });
  await waitShown(page, 'kvo-menu');
  return page.$eval('#kvo-menu', (e) => e.textContent.trim());
}

// The controls shown now that were not shown in `before` (ids or texts of buttons and links).
const controls = (page) => page.evaluate(() => [...document.querySelectorAll('button, a, input[type=button]')]
  .filter((e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden')
  .map((e) => e.id || e.textContent.trim()));

// Ends the viewer through `how`, then checks the end as a user sees it, and starts it again: in
// the start state, or with how.keeps in the state it ended in.
async function endAndRestart(page, how, check, refs) {
  const ended = await shot(page);
  const textBefore = await page.evaluate(() => document.body.innerText);
  const controlsBefore = await controls(page);
  await how();
  await page.waitForFunction(() => window.kvoEnded === true);
  check(true, `${how.label}: kvoEnded`);
  await settle(page);
  const textAfter = await page.evaluate(() => document.body.innerText);
  const added = textAfter.split('\n').map((l) => l.trim()).filter((l) => l && !textBefore.includes(l));
  check(added.length > 0, `${how.label}: the page says so: ${JSON.stringify(added)}`);
  const again = (await controls(page)).filter((c) => !controlsBefore.includes(c));
  check(again.length > 0, `${how.label}: a control to start again: ${JSON.stringify(again)}`);
  check(!(await visible(page, 'kvo-help')), `${how.label}: the help window is gone`);
  const n = await frames(page), main = await shot(page).catch(() => null);
  await page.focus('#kvo-main').catch(() => {});
  for (const k of ['x', 'ArrowLeft', 'Escape']) await page.keyboard.press(k);
  await page.evaluate(() => new Promise((r) => { let i = 0; const t = () => (++i > 10 ? r() : requestAnimationFrame(t)); t(); }));
  check(await frames(page) === n, `${how.label}: no frame drawn after the end (kvoFrames stays ${n})`);
  const hidden = !(await visible(page, 'kvo-main'));
  check(hidden || (main && equalPictures(main, await shot(page))),
        `${how.label}: the main window ${hidden ? 'is hidden' : 'shows no new picture'}`);

  const id = (await page.evaluate((labels) => {
    const e = [...document.querySelectorAll('button, a, input[type=button]')]
      .find((e) => e.getClientRects().length > 0 && labels.includes(e.id || e.textContent.trim()));
    e.setAttribute('data-kvo-test', 'restart');
    return true;
  }, again));
  check(id, `${how.label}: start again`);
  await page.click('[data-kvo-test=restart]');
  await page.waitForFunction(() => window.kvoEnded !== true && window.kvoFrames > 0);
  await settle(page);
  await page.focus('#kvo-main');
  const start = await shot(page);
  const ref = how.keeps ? ended : readPpm(path.join(refs, 'keys', '000.ppm'));
  const which = how.keeps ? 'the frame it ended on' : 'the start frame';
  check(textDifference(ref, start) === null, `${how.label}, started again: ${which}'s text`);
  check(sceneDifference(ref, start, LEVELS).unexplained <= LIMIT, `${how.label}, started again: ${which}'s scene`);
  await press(page, 'x');
  check(textDifference(ref, await shot(page)) !== null, `${how.label}, started again: keys act`);
}

run('page_test', async ({ browser, url, refs, check }) => {
  const page = await open(browser, url);
  check(!(await visible(page, 'kvo-help')), 'the help window is hidden at start');
  check(!(await visible(page, 'kvo-menu')), 'the menu is hidden at start');
  check(await menu(page) === 'Aide Visu', 'the menu offers "Aide Visu" while the help is closed');
  // The menu's frame above its entry chooses nothing; the menu stays open.
  const mbox = await (await page.$('#kvo-menu')).boundingBox();
  const [fx, fy] = [mbox.x + mbox.width / 2, mbox.y + 1.5];
  const hit = await page.evaluate((x, y) => document.elementFromPoint(x, y).id, fx, fy);
  check(hit === 'kvo-menu', `a point of the menu's frame, not of its entry (${JSON.stringify(hit)})`);
  await page.mouse.click(fx, fy);
  await page.evaluate(() => new Promise((r) => { let i = 0; const t = () => (++i > 5 ? r() : requestAnimationFrame(t)); t(); }));
  check(!(await visible(page, 'kvo-help')) && await visible(page, 'kvo-menu'),
        'a click on the menu\'s frame chooses nothing and leaves it open');
  // A click on the menu, at its centre: its entry.
  await page.click('#kvo-menu');
  await waitShown(page, 'kvo-help');
  check(true, 'choosing it shows the help window');
  const ref = readPpm(path.join(refs, 'help.ppm'));
  let help = null;
  for (let i = 0; i < 50; i++) {   // until it has drawn what the desktop's shows (5 s at most)
    help = await shot(page, 'kvo-help');
    if (equalPictures(help, ref)) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  const d = sceneDifference(ref, help, 0);
  if (!equalPictures(help, ref)) {   // kept beside the reference, to see which side is off
    const kept = path.join(refs, `help-${process.env.KVO_BROWSER || 'chromium'}-${process.pid}.ppm`);
    try {
      writePpm(kept, help);
      console.log(`the help window the page showed: ${kept}`);
    } catch (e) { console.log(`the help window the page showed could not be kept: ${e.message}`); }
  }
  check(equalPictures(help, ref), `the help window is the desktop's, pixel for pixel (${d.differing} pixels differ)`);
  check(await menu(page) === 'Fermer Aide', 'the menu offers "Fermer Aide" while the help is open');
  await page.click('#kvo-menu .kvo-menu-entry');
  await waitShown(page, 'kvo-help', false);
  check(true, 'choosing it again hides the help window');
  check(await menu(page) === 'Aide Visu', 'and the menu offers "Aide Visu" again');
  // Closes the menu without choosing: a left click away from the canvas and the menu.
  const box = await (await page.$('#kvo-main')).boundingBox();
  await page.mouse.click(box.x + box.width + 40, box.y + box.height + 40);
  await page.focus('#kvo-main');
  const n = await frames(page);
  await press(page, 'Left');
  check(await frames(page) > n, 'the main window draws after the help window is closed');

  const escape = async () => {
    await page.focus('#kvo-main');
    await page.keyboard.press('Escape');
  };
  escape.label = 'Escape';
  await endAndRestart(page, escape, check, refs);

  const close = async () => {
    if ((await menu(page)) !== 'Aide Visu') throw new Error('the menu does not offer the help');
    await page.click('#kvo-menu .kvo-menu-entry');
    await waitShown(page, 'kvo-help');
    await page.click('#kvo-help-close');
  };
  close.label = 'the help panel\'s close control';
  close.keeps = true;
  await endAndRestart(page, close, check, refs);
  check(page.errors.length === 0, `no error in the page ${page.errors.join('; ')}`);
});

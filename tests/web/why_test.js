#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The panel "Pourquoi ?" (#kvo-why) under the windows, against kvo_pose --explain:
// - not shown at start, its control #kvo-why-toggle not pressed, and the link says nothing of it;
// - shown by its control, or by a link's why=1: its lines are kvo_pose --explain's for the same
//   keys (the singular values, the nearest singular configuration, the lost motion, the way out),
//   after the link's keys and after every key typed since, through the wrist singularity and out
//   of it by the way out it names;
// - the link to the present state holds why=1 while it is shown, and opens it shown; hidden again,
//   the link drops it; why= other than 0 and 1 is refused.
// Usage: why_test.js BUILD_WEB REFS_DIR KVO_POSE
'use strict';
const { run } = require('./lib/run');
const { open, press, visible } = require('./lib/browser');
const { expand } = require('./lib/keys');
const { explainLines, linkKeys } = require('./lib/pose');

const panelText = (page) => page.$eval('#kvo-why-text', (e) => e.textContent);
const pressed = (page) => page.$eval('#kvo-why-toggle', (e) => e.getAttribute('aria-expanded'));

async function givenLink(page) {
  await page.$eval('#kvo-link-text', (e) => { e.value = ''; });
  await page.click('#kvo-link');
  await page.waitForFunction(() => document.getElementById('kvo-link-text').value !== '');
  const link = await page.$eval('#kvo-link-text', (e) => e.value);
  await page.focus('#kvo-main');
  return link;
}

run('why_test', async ({ browser, url, check }) => {
  const posePath = process.argv[4];
  if (!posePath) throw new Error('usage: why_test.js BUILD_WEB REFS_DIR KVO_POSE');

  // Off at start; its control shows it with the present state's lines, and hides it again.
  {
    const page = await open(browser, `${url}#keys=x*3`);
    check(!(await visible(page, 'kvo-why')), 'not shown at start');
    check(await pressed(page) === 'false', 'its control is not pressed');
    check(!/why=/.test(await givenLink(page)), 'the link says nothing of it');
    await page.click('#kvo-why-toggle');
    await page.focus('#kvo-main');
    check(await visible(page, 'kvo-why'), 'its control shows it');
    check(await pressed(page) === 'true', 'and is pressed');
    check(await panelText(page) === explainLines(posePath, 'x*3'), 'its lines are kvo_pose --explain\'s');
    await press(page, 'y');
    check(await panelText(page) === explainLines(posePath, 'x*3 y'), 'after a key, kvo_pose --explain\'s');
    const link = await givenLink(page);
    check(link.endsWith('#keys=x*3%20y&why=1'), `the link holds why=1: ${link.slice(url.length)}`);
    const again = await open(browser, link);
    check(await visible(again, 'kvo-why') && await pressed(again) === 'true', 'which opens it shown');
    check(await panelText(again) === explainLines(posePath, 'x*3 y'), 'with the same lines');
    await again.close();
    await page.click('#kvo-why-toggle');
    check(!(await visible(page, 'kvo-why')), 'its control hides it again');
    check((await givenLink(page)).endsWith('#keys=x*3%20y'), 'and the link drops why');
    check(page.errors.length === 0, `no error in the page ${page.errors.join('; ')}`);
    await page.close();
  }

  // Into the wrist singularity by a link, then key by key out of it by the way out named.
  {
    const keys = '5 -*118';
    const page = await open(browser, `${url}#keys=${linkKeys(keys)}&why=1`);
    check(await visible(page, 'kvo-why'), 'why=1 shows it');
    check(await panelText(page) === explainLines(posePath, keys), `${keys}: kvo_pose --explain's lines`);
    let typed = keys;
    for (const k of ['-', '-', 'x', '+', 'V', 'y', '+', '+']) {
      await press(page, k);
      typed += ` ${k}`;
      const want = explainLines(posePath, typed);
      check(await panelText(page) === want, `${typed.slice(keys.length + 1)}: kvo_pose --explain's lines`);
    }
    const at = explainLines(posePath, `${keys} - -`);
    check(/NEAR/.test(at) && /Way out: 5 [+-],/.test(at), `at the singular wrist the way out is joint 5: ${at.split('\n')[3]}`);
    check(page.errors.length === 0, `no error in the page ${page.errors.join('; ')}`);
    await page.close();
  }

  // why= is 0 or 1.
  for (const [hash, shownWant] of [['keys=x&why=0', false], ['why=1', true]]) {
    const page = await open(browser, `${url}#${hash}`);
    check(await visible(page, 'kvo-why') === shownWant, `#${hash}: ${shownWant ? '' : 'not '}shown`);
    if (shownWant) check(await panelText(page) === explainLines(posePath, ''), `#${hash}: the start's lines`);
    await page.close();
  }
  {
    const page = await open(browser, `${url}#keys=x&why=2`);
    const n = await page.$eval('#kvo-notice', (e) => (e.hidden ? '' : e.textContent));
    check(/^Lien refusé : why : « 2 » n'est ni 0 ni 1/.test(n), `why=2 refused: ${n}`);
    check(!(await visible(page, 'kvo-why')), 'and the panel is not shown');
    await page.close();
  }
});

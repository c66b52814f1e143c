#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The link to a state: #keys=...&from=...&dql=... replayed before the first frame.
// - For the key scripts of lib/table.js (written in the compact form NAME*N) the page opened by
//   their link shows the desktop's frame after them: the overlay's text identical pixel for pixel,
//   the scene within the tolerance; its page text is kvo_pose --keys's four lines.
// - With from= and dql=, the page text is kvo_pose --from ... --dql ... --keys ...'s, and the
//   canvas's text is the one of the page opened at from= and dql= alone with the keys then typed.
// - The first frame drawn is already the link's (no start frame before it).
// - #kvo-link gives the link to the present state (the link's keys, the keys typed since, the
//   start options), which opens the same picture in a new page; 1,000 presses of a few keys
//   held down make a link of less than 2,000 characters.
// - Refused links (a bad key name, count, number, parameter) open the start state and say what
//   was refused.
// Usage: link_test.js BUILD_WEB REFS_DIR KVO_POSE
'use strict';
const path = require('path');
const { run } = require('./lib/run');
const { open, pressAll, typeAll, shot, settle } = require('./lib/browser');
const { readPpm, textDifference, sceneDifference } = require('./lib/picture');
const { SCRIPTS } = require('./lib/table');
const { expand } = require('./lib/keys');
const { LEVELS, LIMIT } = require('./lib/tolerance');
const { poseLines, linkKeys } = require('./lib/pose');

const pageText = (page) => page.$eval('#kvo-text', (e) => e.textContent);
const notice = (page) => page.$eval('#kvo-notice', (e) => (e.hidden ? '' : e.textContent));

// The link that #kvo-link gives, read from the field it fills.
async function givenLink(page) {
  await page.click('#kvo-link');
  await page.waitForFunction(() => document.getElementById('kvo-link-text').value !== '');
  return page.$eval('#kvo-link-text', (e) => e.value);
}

run('link_test', async ({ browser, url, refs, check }) => {
  const posePath = process.argv[4];
  if (!posePath) throw new Error('usage: link_test.js BUILD_WEB REFS_DIR KVO_POSE');
  const start = poseLines(posePath, '');

  // The scripts of the desktop comparison, each opened by its link.
  for (const s of SCRIPTS) {
    const page = await open(browser, `${url}#keys=${linkKeys(s.keys)}`);
    const pic = await shot(page), ref = readPpm(path.join(refs, 'scripts', `${s.name}.ppm`));
    const text = textDifference(ref, pic);
    check(text === null, `${s.name}: the link's frame has the desktop's text${text ? ` (line ${text.line}, character ${text.char})` : ''}`);
    const scene = sceneDifference(ref, pic, LEVELS);
    check(scene.unexplained <= LIMIT, `${s.name}: the link's scene is the desktop's (${scene.unexplained} pixels count, limit ${LIMIT})`);
    check(await pageText(page) === poseLines(posePath, s.keys), `${s.name}: page text is kvo_pose --keys "${s.keys}"`);
    check(await notice(page) === '', `${s.name}: no notice`);
    check(page.errors.length === 0, `${s.name}: no error in the page ${page.errors.join('; ')}`);
    await page.close();
  }

  // Start options and both spellings of the keys (percent-escaped or as the page writes them).
  const rows = [
    { keys: 'y y', from: '0,0,-30,0,60,0', dql: '2' },
    { keys: 'x*12 3 +*30', from: '10,50,-100,5,40,-20,25', dql: null },
    { keys: '2 -*5 x*4', from: null, dql: '0.5' },
    { keys: 'V*3 x*6 Z*3', from: '0,60,-120,0,60,0', dql: '1.25' },
  ];
  for (const r of rows) {
    const opts = (r.from ? `&from=${r.from}` : '') + (r.dql ? `&dql=${r.dql}` : '');
    const label = `keys=${r.keys}${opts}`;
    const want = poseLines(posePath, r.keys, r.from, r.dql);
    const page = await open(browser, `${url}#keys=${linkKeys(r.keys)}${opts}`);
    check(await pageText(page) === want, `${label}: page text is kvo_pose's`);
    const linked = await shot(page);
    const typed = await open(browser, `${url}#${opts.slice(1)}`);
    await pressAll(typed, expand(r.keys));
    check(await pageText(typed) === want, `${label}: typed after the start options, the same text`);
    check(textDifference(linked, await shot(typed)) === null, `${label}: and the canvas's text is the same`);
    const plain = await open(browser, `${url}#keys=${r.keys.replace(/ /g, '%20')}${opts}`);
    check(await pageText(plain) === want, `${label}: with + and * as they stand`);
    for (const p of [page, typed, plain]) await p.close();
  }

  // The first frame is the link's: every frame drawn shows the link's text, counted as drawn.
  {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      window.kvoSeen = [];
      const tick = () => {
        const e = document.getElementById('kvo-text');
        if (window.kvoFrames > 0 && e) window.kvoSeen.push(e.textContent);
        if (window.kvoSeen.length < 5) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    });
    await page.goto(`${url}#keys=x*5`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kvoSeen.length >= 5, { polling: 'raf' });
    const seen = await page.evaluate(() => window.kvoSeen);
    const want = poseLines(posePath, 'x*5');
    check(seen.every((t) => t === want), 'the first frame already shows the link\'s state');
    await page.close();
  }

  // #kvo-link: the link's keys, the keys typed since, the options; it opens the same picture.
  {
    const page = await open(browser, `${url}#keys=x*3&from=0,60,-90,0,30,0&dql=4`);
    await pressAll(page, expand('x Left*3 2 +*4 Up'));
    const link = await givenLink(page);
    check(link === `${url}#keys=x*4%20Left*3%202%20+*4%20Up&from=0,60,-90,0,30,0&dql=4`, `the link to the present state: ${link}`);
    // The clipboard answers in a promise: the page says so once it has.
    await page.waitForFunction(() => document.getElementById('kvo-link-done').textContent !== '').catch(() => {});
    check(/Lien copi/.test(await page.$eval('#kvo-link-done', (e) => e.textContent)), 'the page says the link is copied');
    const copied = await page.evaluate(() => navigator.clipboard.readText().catch(() => null));
    check(copied === null || copied === link, `the clipboard holds it (${copied === null ? 'not readable here' : 'read back'})`);
    const before = await shot(page), text = await pageText(page);
    const again = await open(browser, link);
    check(await pageText(again) === text, 'the given link opens the same text');
    const after = await shot(again);
    check(textDifference(before, after) === null, 'and the same canvas text');
    check(sceneDifference(before, after, 0).differing === 0, 'and the same scene, pixel for pixel');
    await again.close();
    // A thousand presses of four keys held in turns, typed: the link stays short and opens them.
    const held = 'x*250 Left*250 +*250 PageUp*250';
    await page.focus('#kvo-main');   // the link's field took it
    await typeAll(page, expand(held));
    const long = await givenLink(page);
    check(long.length - url.length < 2000, `1,000 more presses: a link of ${long.length - url.length} characters after the address`);
    const reopened = await open(browser, long);
    check(await pageText(reopened) === poseLines(posePath, `x*4 Left*3 2 +*4 Up ${held}`, '0,60,-90,0,30,0', '4'),
          'it opens kvo_pose\'s state after all the keys');
    for (const p of [page, reopened]) await p.close();
  }

  // Refused links: the start state, and a notice that says what was refused.
  const refused = [
    ['keys=x%20Lft%20y', /« Lft » n'est pas un nom de touche \(touche 2\)/],
    ['keys=x*3%20y*0', /« y\*0 » répète sa touche .* entre 1 et 100000 \(touche 4\)/],
    ['keys=x*100001', /« x\*100001 » répète sa touche/],
    ['keys=x*1e3', /« x\*1e3 » répète sa touche/],
    ['keys=x*100000' + '%20Left*100000'.repeat(10), /plus de 1000000 touches/],
    ['keys=x&from=0,60,abc,0,60,0', /from, valeur 3 : « abc » n'est pas un nombre/],
    ['keys=x&from=0,60,-120,0,60', /from : 5 valeurs ; il en faut 6/],
    ['keys=x&from=0,60,-120,0,60,0,40,1', /from : plus de 7 valeurs/],
    ['keys=x&from=0,60,inf,0,60,0', /« inf » n'est pas un nombre fini/],
    ['keys=x&dql=0.25', /dql : « 0.25 » est sous 0.5/],
    ['keys=x&dql=1%2C5', /dql : « 1,5 » n'est pas un nombre \(les décimales s'écrivent avec un point/],
    ['keys=x&foo=1', /paramètre inconnu « foo »/],
    ['keys=x&keys=y', /keys est donné deux fois/],
    ['keys=x%zz', /échappement % invalide/],
    ['keys=x%00y', /échappement % invalide/],
    ['x', /« x » n'est pas de la forme nom=valeur/],
  ];
  for (const [hash, message] of refused) {
    const page = await open(browser, `${url}#${hash}`);
    const n = await notice(page);
    check(/^Lien refusé : /.test(n) && message.test(n) && /état de départ/.test(n), `#${hash.slice(0, 60)}: refused: ${n}`);
    check(await pageText(page) === start, `#${hash.slice(0, 60)}: the start state`);
    // And the link it then gives is the start's, with the keys typed since.
    await page.focus('#kvo-main');
    await pressAll(page, ['y']);
    const link = await givenLink(page);
    check(link === `${url}#keys=y`, `#${hash.slice(0, 60)}: then its link holds the typed keys alone (${link.slice(url.length)})`);
    await page.close();
  }
  // Escape in a link: the keys up to it, as kvo_pose replays them, and a note.
  {
    const page = await open(browser, `${url}#keys=x*2%20Escape%20y`);
    check(await pageText(page) === poseLines(posePath, 'x*2 Escape y'), 'Escape in a link: kvo_pose\'s state before it');
    check(/Échap \(touche 3\)/.test(await notice(page)), `and a note: ${await notice(page)}`);
    check(await page.evaluate(() => window.kvoEnded !== true), 'the viewer goes on');
    await page.close();
  }
  // A new link in the address bar opens its state.
  {
    const page = await open(browser, `${url}#keys=x`);
    await Promise.all([page.waitForNavigation(), page.evaluate(() => { location.hash = '#keys=y*3'; })]);
    await page.waitForFunction((w) => document.getElementById('kvo-text').textContent === w, {}, poseLines(posePath, 'y*3'));
    await settle(page);
    check(true, 'a new link in the address opens its state');
    await page.close();
  }
});

#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The drawings over the arm in the page: the controls "Ellipsoïde", "Singularités" and "Repères"
// beside the canvas, and draw= in the link.
// - A link with draw= shows what kvo_shot draws with the same keys and options (the text
//   identical pixel for pixel, the scene within the tolerance of the desktop comparison), for a
//   table of poses, drawings and both projections; the controls show the link's drawings.
// - The controls start off; setting them draws what kvo_shot draws, every key after that draws
//   its own pose's, and #kvo-link's link carries them.
// - A draw= that names no drawing is refused and says so.
// Usage: drawings_test.js BUILD_WEB REFS_DIR KVO_SHOT
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { run } = require('./lib/run');
const { open, press, settle, shot } = require('./lib/browser');
const { parsePng, textDifference, sceneDifference } = require('./lib/picture');
const { LEVELS, LIMIT } = require('./lib/tolerance');

const OPTIONS = { velocity: ['--ellipsoid', 'velocity'], force: ['--ellipsoid', 'force'],
                  singular: ['--singular'], axes: ['--axes'] };

// (keys as the link writes them, draw=)
const TABLE = [
  { keys: '', draw: 'velocity,axes' },
  { keys: '5 -*112', draw: 'velocity,singular,axes' },
  { keys: '2 -*120 3 +*240', draw: 'force,singular' },
  { keys: '1 +*30 Left*40 Up*20', draw: 'singular,axes' },
  { keys: '5 -*60 f', draw: 'velocity,singular,axes' },
];

run('drawings_test', async ({ browser, url, check }) => {
  const kvoShot = process.argv[4];
  if (!kvoShot) throw new Error('usage: drawings_test.js BUILD_WEB REFS_DIR KVO_SHOT');
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-drawings.'));
  const shotOf = (keys, draw) => {
    const out = path.join(work, 'shot.png');
    const args = [].concat(...draw.split(',').filter((d) => d).map((d) => OPTIONS[d]));
    execFileSync(kvoShot, (keys ? ['--keys', keys] : []).concat(args, ['-o', out]));
    return parsePng(fs.readFileSync(out));
  };
  const same = async (page, keys, draw, what) => {
    const pic = await shot(page), ref = shotOf(keys, draw);
    const text = textDifference(ref, pic);
    check(text === null, `${what}: kvo_shot's text${text ? ` (line ${text.line}, character ${text.char})` : ''}`);
    const scene = sceneDifference(ref, pic, LEVELS);
    check(scene.unexplained <= LIMIT, `${what}: kvo_shot's scene (${scene.unexplained} pixels count, limit ${LIMIT})`);
  };
  const controls = (page) => page.evaluate(() => ({
    ellipsoid: document.getElementById('kvo-ellipsoid').value,
    singular: document.getElementById('kvo-singular').checked,
    axes: document.getElementById('kvo-axes').checked,
  }));
  try {
    for (const row of TABLE) {
      const what = `#keys=${row.keys}&draw=${row.draw}`;
      const page = await open(browser, `${url}#keys=${encodeURIComponent(row.keys)}&draw=${row.draw}`);
      await settle(page);
      await same(page, row.keys, row.draw, what);
      const c = await controls(page), d = row.draw.split(',');
      check(c.ellipsoid === (d.includes('velocity') ? '1' : d.includes('force') ? '2' : '0') &&
            c.singular === d.includes('singular') && c.axes === d.includes('axes'),
            `${what}: the controls show the link's drawings`);
      check(page.errors.length === 0, `${what}: no error in the page ${page.errors.join('; ')}`);
      await page.close();
    }

    // The controls, off at the start, then set by hand; a key after them.
    const page = await open(browser, url);
    await settle(page);
    const off = await controls(page);
    check(off.ellipsoid === '0' && !off.singular && !off.axes, 'the controls start off');
    const names = await page.evaluate(() => ['kvo-ellipsoid', 'kvo-singular', 'kvo-axes'].map(
      (id) => document.getElementById(id).labels[0].textContent.trim()));
    check(names[0].startsWith('Ellipsoïde') && names[1] === 'Singularités' && names[2] === 'Repères',
          `the controls are named Ellipsoïde, Singularités, Repères (${names.join(', ')})`);
    await page.select('#kvo-ellipsoid', '1');
    await page.click('#kvo-singular');
    await page.click('#kvo-axes');
    await settle(page);
    await same(page, '', 'velocity,singular,axes', 'the controls set');
    await page.focus('#kvo-main');
    for (const k of ['5', '-', '-', '-']) await press(page, k);
    await same(page, '5 -*3', 'velocity,singular,axes', 'the controls set, then keys');
    await page.click('#kvo-link');
    await page.waitForFunction(() => document.getElementById('kvo-link-text').value !== '');
    const link = await page.$eval('#kvo-link-text', (e) => e.value);
    check(/#keys=5%20-\*3&draw=velocity,singular,axes$/.test(link), `#kvo-link carries the drawings (${link})`);
    await page.close();

    const refused = await open(browser, `${url}#keys=x&draw=velocity,foo`);
    await settle(refused);
    const notice = await refused.$eval('#kvo-notice', (e) => (e.hidden ? '' : e.textContent));
    check(/^Lien refusé : draw : « foo »/.test(notice), `draw=velocity,foo is refused (${notice})`);
    await refused.close();
  } finally {
    fs.rmSync(work, { recursive: true, force: true });
  }
});

#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// kvo.view in a notebook, as Jupyter's own tools make it: a notebook of three views run by
// jupyter nbconvert --execute in a real kernel (Debian's interpreter with the module built here)
// and exported to HTML, then opened from file: with every request that is not the file's own
// refused (the network off). Each view draws, its page text is kvo_pose's for its state, it takes
// keys after a click in it, and the link its "Lien vers cet état" gives goes back into Python:
// kvo.replay(link=...) has the frame's overlay.
// Usage: notebook_test.js BUILD_WEB REFS_DIR KVO_POSE MODULE_DIR
'use strict';
const fs = require('fs');
const path = require('path');
const { execFileSync } = require('child_process');
const { run } = require('./lib/run');
const { settle, typeKeys, TIMEOUT } = require('./lib/browser');
const { poseLines } = require('./lib/pose');
const { notebook, jupyterHome } = require('./lib/notebook');

const START = '0,60,-90,0,30,0';
// Each view: its cell, and the state kvo_pose is given for it.
const VIEWS = [
  { cell: `kvo.view("x*3 2 +*4", [${START}], 2)`, keys: 'x*3 2 +*4', from: START, dql: '2' },
  { cell: 'kvo.view()', keys: '' },
  { cell: 'kvo.view(["y", "Z"], dql_deg=4, q=[0, 1, -1.5, 0, 0.5, 0], width=800, height=700)',
    keys: 'y Z', dql: '4',
    from: [0, 1, -1.5, 0, 0.5, 0].map((r) => String(r * 57.29577951308232)).join(',') },
];

// The overlay kvo.replay(link=...) gives, as the page's text writes it.
function replayed(moduleDir, link) {
  const code = 'import kvo, sys; print("\\n".join(kvo.replay(link=sys.argv[1])["overlay"]), end="")';
  return execFileSync('/usr/bin/python3', ['-c', code, link],
                      { env: { ...process.env, PYTHONPATH: moduleDir }, encoding: 'latin1' });
}

run('notebook_test', async ({ browser, check }) => {
  const [posePath, moduleArg] = process.argv.slice(4);
  const moduleDir = moduleArg && path.resolve(moduleArg);
  if (!posePath || !moduleArg) throw new Error('usage: notebook_test.js BUILD_WEB REFS_DIR KVO_POSE MODULE_DIR');
  const jupyter = jupyterHome(moduleDir);
  try {
    const nb = path.join(jupyter.home, 'views.ipynb');
    fs.writeFileSync(nb, notebook(['import kvo', ...VIEWS.map((v) => v.cell)]));
    const t0 = Date.now();
    execFileSync('jupyter', ['nbconvert', '--to', 'html', '--execute', nb], { env: jupyter.env, stdio: 'pipe' });
    const exported = path.join(jupyter.home, 'views.html');
    check(fs.existsSync(exported), `nbconvert --execute --to html in ${((Date.now() - t0) / 1000).toFixed(1)} s: ${fs.statSync(exported).size} bytes`);

    const page = await browser.newPage();
    page.setDefaultTimeout(TIMEOUT);
    const refused = [], errors = [];
    page.on('pageerror', (e) => errors.push(String(e)));
    await page.setRequestInterception(true);
    const own = 'file://' + exported;
    page.on('request', (r) => {
      const u = r.url();
      if (u === own || u.startsWith('data:') || u.startsWith('about:')) return r.continue();
      refused.push(u);
      return r.abort();
    });
    await page.goto(own, { waitUntil: 'load' });
    const frames = await page.$$('iframe[sandbox="allow-scripts"]');
    check(frames.length === VIEWS.length, `the exported page holds ${frames.length} views (${VIEWS.length} wanted)`);
    for (let i = 0; i < Math.min(frames.length, VIEWS.length); i++) {
      const v = VIEWS[i];
      await frames[i].evaluate((e) => e.scrollIntoView());
      const frame = await frames[i].contentFrame();
      await frame.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
      await settle(frame);
      const text = () => frame.$eval('#kvo-text', (e) => e.textContent);
      check(await text() === poseLines(posePath, v.keys, v.from, v.dql), `${v.cell}: it draws kvo_pose's state`);
      const box = await (await frame.$('#kvo-main')).boundingBox();
      await page.mouse.click(box.x + 300, box.y + 200);
      const n = await frame.evaluate(() => window.kvoFrames);
      await typeKeys(page, ['x', 'l']);
      await settle(frame, n);
      const typed = await text();
      check(typed === poseLines(posePath, `${v.keys} x l`, v.from, v.dql), `${v.cell}: after a click, it takes the keys`);
      await frame.click('#kvo-link');
      await frame.waitForFunction(() => document.getElementById('kvo-link-text').value !== '');
      const link = await frame.$eval('#kvo-link-text', (e) => e.value);
      check(replayed(moduleDir, link) === typed, `${v.cell}: kvo.replay(link=${link}) is the frame's state`);
    }
    check(errors.length === 0, `no error in the page ${errors.join('; ')}`);
    console.log(`(the exported page's own requests for the network, refused: ${refused.length})`);
    await page.close();
  } finally {
    jupyter.close();
  }
});

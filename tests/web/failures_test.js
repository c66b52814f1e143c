#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Loads that cannot start: a kvo_visu.wasm or kvo_visu.js that the server does not have (404) or
// that is cut short, the page opened as a file: address, and a browser without WebGL. For each,
// within 10 s of the navigation #kvo-error says in French what failed and what to do, and
// "Chargement..." is gone; no frame is drawn, and the viewer's controls stay hidden. The page from the build, served as it is, starts
// and shows no error box.
// Usage: failures_test.js BUILD_WEB REFS_DIR KVO_POSE
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { run } = require('./lib/run');
const { serve } = require('./lib/serve');
const { launch, ENGINE } = require('./lib/browser');

const WITHIN_MS = 10000;

// The build's three files in a folder of their own, changed by edit(dir).
function copyOf(web, edit) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-failure-'));
  for (const f of ['index.html', 'kvo_visu.js', 'kvo_visu.wasm'])
    fs.copyFileSync(path.join(web, f), path.join(dir, f));
  edit(dir);
  return dir;
}

const cut = (file) => (dir) => {
  const p = path.join(dir, file), body = fs.readFileSync(p);
  fs.writeFileSync(p, body.subarray(0, Math.floor(body.length / 2)));
};
const drop = (file) => (dir) => fs.rmSync(path.join(dir, file));

// A browser whose canvases give no WebGL context, as where the user or an administrator turned
// WebGL off: every page script sees it before it runs.
const NO_WEBGL = `(() => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function(kind, ...rest) {
    return /webgl/i.test(String(kind)) ? null : get.call(this, kind, ...rest);
  };
})()`;

// Each case: the page's folder (edit of the build's), how it is opened, and what the message
// must name (the failure) and tell (what to do).
const CASES = [
  { name: 'kvo_visu.wasm missing', edit: drop('kvo_visu.wasm'),
    what: /kvo_visu\.wasm/, todo: /vérifiez|serveur/ },
  { name: 'kvo_visu.wasm cut short', edit: cut('kvo_visu.wasm'),
    what: /kvo_visu\.wasm est endommagé/, todo: /copiez-le de nouveau/ },
  { name: 'kvo_visu.js missing', edit: drop('kvo_visu.js'),
    what: /kvo_visu\.js n’a pas pu être chargé/, todo: /vérifiez/ },
  { name: 'kvo_visu.js cut short', edit: cut('kvo_visu.js'),
    what: /kvo_visu\.js est endommagé/, todo: /copiez-le de nouveau/ },
  { name: 'a file: address', file: true,
    what: /adresse file:/, todo: /serveur web/ },
  { name: 'no WebGL (getContext gives none)', script: NO_WEBGL,
    what: /WebGL n’est pas disponible/, todo: /activez|autre navigateur/ },
  { name: 'no WebGL (Chromium started with --disable-webgl)', switches: ['--disable-webgl'],
    what: /WebGL n’est pas disponible/, todo: /activez|autre navigateur/, engine: 'chromium' },
];

// Opens url and waits, up to WITHIN_MS from the navigation, for the error box or a first frame.
async function outcome(browser, url, script) {
  const page = await browser.newPage();
  try {
    if (script) await page.evaluateOnNewDocument(script);
    const t0 = Date.now();
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    const left = WITHIN_MS - (Date.now() - t0);
    await page.waitForFunction(() => {
      const e = document.getElementById('kvo-error');
      return window.kvoFrames > 0 || (e && !e.hidden && e.textContent.length > 0);
    }, { timeout: Math.max(left, 1), polling: 100 }).catch(() => {});
    const ms = Date.now() - t0;
    return Object.assign(await page.evaluate(() => {
      const e = document.getElementById('kvo-error'), s = document.getElementById('kvo-status');
      return { error: e.hidden ? '' : e.textContent, frames: window.kvoFrames || 0,
               loading: getComputedStyle(s).display !== 'none',
               tools: !document.getElementById('kvo-tools').hidden };
    }), { ms });
  } finally {
    await page.close();
  }
}

run('failures_test', async ({ web, url, browser, check }) => {
  const good = await outcome(browser, url);
  check(good.frames > 0 && good.error === '', `the build as it is starts, no error box (${good.error})`);

  for (const c of CASES) {
    if (c.engine && c.engine !== ENGINE) {
      console.log(`skip ${c.name}: a launch switch of ${c.engine}'s`);
      continue;
    }
    const dir = copyOf(web, c.edit || (() => {}));
    const own = c.switches ? await launch(c.switches) : null;
    let server = null;
    try {
      server = c.file ? null : await serve(dir);
      const url = c.file ? 'file://' + path.join(dir, 'index.html') : server.url;
      const r = await outcome(own || browser, url, c.script);
      check(r.error !== '' && r.ms <= WITHIN_MS, `${c.name}: #kvo-error within ${WITHIN_MS / 1000} s (${r.ms} ms): ${r.error}`);
      check(c.what.test(r.error), `${c.name}: it says what failed (${c.what})`);
      check(c.todo.test(r.error), `${c.name}: and what to do (${c.todo})`);
      check(!r.loading && r.frames === 0, `${c.name}: "Chargement…" is gone, no frame drawn`);
      check(!r.tools, `${c.name}: no link or pad control for a viewer that is not there`);
    } finally {
      if (server) await server.close();
      if (own) await own.close();
      fs.rmSync(dir, { recursive: true, force: true });
    }
  }
});

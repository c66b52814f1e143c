#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The one file kvo_visu.html, where the served page cannot go, with every request but its own
// refused (no network after it is loaded):
// - opened from a file: address, with a link: it draws the link's state (the page text is
//   kvo_pose's), and takes keys; with a state block #kvo-state, the block's state, unless the
//   address has a hash;
// - in a frame with sandbox="allow-scripts" alone, of a course page from a server: the same, after
//   a click in it;
// - in a srcdoc frame, whose state is the #kvo-state block (keys, from, dql);
// and the start check: frames of the one file in a closed <details> and far below the view show
// no message after the check's 8 s, and draw once shown; the served page in a sandboxed frame
// (its wasm fetch refused: origin null) says at once that the wasm could not be loaded, and why;
// a runtime that starts after the 8 s takes the check's message away.
// Usage: onefile_test.js BUILD_WEB REFS_DIR KVO_POSE
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { run } = require('./lib/run');
const { serve } = require('./lib/serve');
const { settle, typeKeys, TIMEOUT } = require('./lib/browser');
const { poseLines, linkKeys } = require('./lib/pose');

const CHECK_MS = 8000;   // the page's start check

// A page whose requests are refused unless their address starts with one of `own`: what the one
// file would fetch shows up in `refused`.
async function guarded(browser, own) {
  const page = await browser.newPage();
  page.setDefaultTimeout(TIMEOUT);
  page.errors = [];
  page.refused = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.setRequestInterception(true);
  page.on('request', (r) => {
    const u = r.url();
    // data: addresses are no network (Firefox asks for the icon's and its own fonts as data:).
    if (u.startsWith('data:') || own.some((p) => u.startsWith(p))) return r.continue();
    page.refused.push(u);
    return r.abort();
  });
  return page;
}

// The viewer in frame (a Frame) once it drew and settled: its page text and error box.
async function viewer(frame) {
  await frame.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await settle(frame);
  return frame.evaluate(() => ({
    text: document.getElementById('kvo-text').textContent,
    error: document.getElementById('kvo-error').hidden ? '' : document.getElementById('kvo-error').textContent,
    notice: document.getElementById('kvo-notice').hidden ? '' : document.getElementById('kvo-notice').textContent,
  }));
}

// A click in the viewer's main window, then keys typed: the page text after them.
async function typeInto(page, frame, keys) {
  const box = await (await frame.$('#kvo-main')).boundingBox();
  await page.mouse.click(box.x + 300, box.y + 200);
  const n = await frame.evaluate(() => window.kvoFrames);
  await typeKeys(page, keys);
  await frame.waitForFunction((n) => window.kvoFrames > n, { polling: 'raf' }, n);
  await settle(frame);
  return frame.$eval('#kvo-text', (e) => e.textContent);
}

const child = (page) => page.frames().find((f) => f !== page.mainFrame());
const attr = (s) => s.replace(/&/g, '&amp;').replace(/"/g, '&quot;');

run('onefile_test', async ({ web, browser, check }) => {
  const posePath = process.argv[4];
  if (!posePath) throw new Error('usage: onefile_test.js BUILD_WEB REFS_DIR KVO_POSE');
  const one = path.join(web, 'kvo_visu.html');
  const html = fs.readFileSync(one, 'utf8');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-onefile-'));
  const fileUrl = (name) => 'file://' + path.join(dir, name);
  fs.copyFileSync(one, path.join(dir, 'kvo_visu.html'));
  for (const f of ['index.html', 'kvo_visu.js', 'kvo_visu.wasm'])
    fs.copyFileSync(path.join(web, f), path.join(dir, f));
  const course = await serve(dir);
  try {
    // From file:, with a link.
    let page = await guarded(browser, [fileUrl('')]);
    const keys = 'x*3 Left*2 2 +*4';
    await page.goto(`${fileUrl('kvo_visu.html')}#keys=${linkKeys(keys)}&dql=2`, { waitUntil: 'load' });
    let v = await viewer(page.mainFrame());
    check(v.text === poseLines(posePath, keys, null, '2') && !v.error && !v.notice, `file: with a link: page text is kvo_pose's (${v.error}${v.notice})`);
    await page.focus('#kvo-main');
    check(await typeInto(page, page.mainFrame(), ['y', 'y']) === poseLines(posePath, `${keys} y y`, null, '2'), 'file: the keys typed act');
    check(page.refused.length === 0, `file: no request but its own (${page.refused.join(' ')})`);
    check(page.errors.length === 0, `file: no error ${page.errors.join('; ')}`);
    await page.close();

    // The state block, from file:: its state without a hash; a hash in the address wins.
    fs.writeFileSync(path.join(dir, 'state.html'), html.replace('<head>', `<head>\n<script type="text/plain" id="kvo-state">keys=${linkKeys('y*4')}&dql=3</script>`));
    for (const [hash, keys, dql] of [['', 'y*4', '3'], [`#keys=${linkKeys('z*2')}`, 'z*2', null]]) {
      page = await guarded(browser, [fileUrl('')]);
      await page.goto(fileUrl('state.html') + hash, { waitUntil: 'load' });
      v = await viewer(page.mainFrame());
      check(v.text === poseLines(posePath, keys, null, dql) && !v.notice, `file: with a state block${hash ? ' and a hash: the hash\'s state' : ': its state'} (${v.notice})`);
      await page.close();
    }

    // In a frame with sandbox="allow-scripts" alone, on a course page from a server.
    fs.writeFileSync(path.join(dir, 'sandboxed.html'), `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>Cours</title></head>
<body><p>Cours</p><iframe sandbox="allow-scripts" src="kvo_visu.html#keys=${linkKeys('y*2 3')}" width="760" height="640" title="Visualiseur"></iframe></body></html>`);
    page = await guarded(browser, [course.url]);
    await page.goto(`${course.url}sandboxed.html`, { waitUntil: 'load' });
    v = await viewer(child(page));
    check(v.text === poseLines(posePath, 'y*2 3') && !v.error, `sandbox="allow-scripts": page text is kvo_pose's (${v.error})`);
    check(await typeInto(page, child(page), ['x']) === poseLines(posePath, 'y*2 3 x'), 'sandbox="allow-scripts": after a click, the keys act');
    check(page.refused.length === 0, `sandbox="allow-scripts": no request but the course's (${page.refused.join(' ')})`);
    await page.close();

    // In a srcdoc frame, its state given by the #kvo-state block; the course page from file:.
    const state = `keys=${linkKeys('Z*3 x')}&from=0,60,-90,0,30,0&dql=4`;
    const doc = html.replace('<head>', `<head>\n<script type="text/plain" id="kvo-state">${state}</script>`);
    fs.writeFileSync(path.join(dir, 'srcdoc.html'), `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>Cours</title></head>
<body><iframe sandbox="allow-scripts" srcdoc="${attr(doc)}" width="760" height="640" title="Visualiseur"></iframe></body></html>`);
    page = await guarded(browser, [fileUrl('srcdoc.html'), 'about:']);
    await page.goto(fileUrl('srcdoc.html'), { waitUntil: 'load' });
    v = await viewer(child(page));
    check(v.text === poseLines(posePath, 'Z*3 x', '0,60,-90,0,30,0', '4') && !v.error && !v.notice, `srcdoc: the state block's state, kvo_pose's (${v.error}${v.notice})`);
    check(await typeInto(page, child(page), ['y']) === poseLines(posePath, 'Z*3 x y', '0,60,-90,0,30,0', '4'), 'srcdoc: after a click, the keys act');
    check(page.refused.length === 0, `srcdoc: no request but its own (${page.refused.join(' ')})`);
    await page.close();

    // The start check: frames the browser does not draw, and the served page where its wasm
    // fetch is refused.
    fs.writeFileSync(path.join(dir, 'hidden.html'), `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>Cours</title></head>
<body><details id="closed"><summary>Le bras</summary><iframe id="inside" sandbox="allow-scripts" src="kvo_visu.html" width="760" height="640" title="Visualiseur"></iframe></details>
<div style="height:5000px"></div><iframe id="below" sandbox="allow-scripts" src="kvo_visu.html" width="760" height="640" title="Visualiseur 2"></iframe>
<iframe id="served" sandbox="allow-scripts" src="index.html" width="760" height="640" title="Visualiseur servi"></iframe></body></html>`);
    page = await guarded(browser, [course.url]);
    await page.goto(`${course.url}hidden.html`, { waitUntil: 'load' });
    const frameOf = async (id) => (await page.$(`#${id}`)).contentFrame();
    const served = await frameOf('served');
    const said = await served.waitForFunction(() => {
      const e = document.getElementById('kvo-error');
      return !e.hidden && e.textContent;
    }, { timeout: CHECK_MS - 2000 }).then((h) => h.jsonValue(), () => '');
    check(/kvo_visu\.wasm n’a pas pu être chargé/.test(said) && /sandbox/.test(said) && /kvo_visu\.html/.test(said), `the served page in a sandboxed frame: the wasm's own message, before the check's ${CHECK_MS / 1000} s: ${said}`);
    await page.evaluate((ms) => new Promise((r) => setTimeout(r, ms)), CHECK_MS + 1500);
    for (const id of ['inside', 'below']) {
      const f = await frameOf(id);
      const e = await f.evaluate(() => (document.getElementById('kvo-error').hidden ? '' : document.getElementById('kvo-error').textContent));
      check(e === '', `${id}: no message after the start check, frames drawn or not (${e})`);
    }
    await page.evaluate(() => { document.getElementById('closed').open = true; });
    for (const id of ['inside', 'below']) {
      await page.evaluate((id) => document.getElementById(id).scrollIntoView(), id);
      v = await viewer(await frameOf(id));
      check(v.text === poseLines(posePath, '') && !v.error, `${id}: shown, it draws the start state, no message`);
    }
    check(page.refused.length === 0, `no request but the course's (${page.refused.join(' ')})`);
    await page.close();

    // A runtime that starts after the check's 8 s (its wasm held back 9 s by the server): the
    // check's message shows, and goes once the runtime starts; the viewer draws.
    const slow = http.createServer((req, res) => {
      const name = new URL(req.url, 'http://x').pathname.slice(1) || 'index.html';
      const file = path.join(dir, path.basename(name));
      if (!fs.existsSync(file)) return res.writeHead(404).end();
      const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm' };
      const send = () => res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                                              'Cache-Control': 'no-store' }).end(fs.readFileSync(file));
      if (name.endsWith('.wasm')) setTimeout(send, CHECK_MS + 1000);
      else send();
    });
    await new Promise((r) => slow.listen(0, '127.0.0.1', r));
    try {
      page = await browser.newPage();
      await page.goto(`http://127.0.0.1:${slow.address().port}/`, { waitUntil: 'domcontentloaded' });
      const error = () => page.evaluate(() => (document.getElementById('kvo-error').hidden ? '' : document.getElementById('kvo-error').textContent));
      await page.waitForFunction(() => !document.getElementById('kvo-error').hidden, { timeout: CHECK_MS + 2000 });
      const said = await error();
      check(/au bout de 8 secondes/.test(said), `a wasm 9 s late: the check's message after 8 s (${said})`);
      v = await viewer(page.mainFrame());
      check(v.text === poseLines(posePath, '') && !v.error, `then the runtime starts: the viewer draws and the message is gone (${v.error})`);
      check(await page.evaluate(() => !document.getElementById('kvo-tools').hidden), 'and its controls are there');
      await page.close();
    } finally {
      slow.closeAllConnections();
      await new Promise((r) => slow.close(r));
    }

  } finally {
    await course.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }
});

#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The browser build's benchmark, run by scripts/bench-web.sh under tests/with-xvfb.sh (the
// desktop program's figures come from the same run, so both see the same load). Prints Markdown:
//   - download: every file of the page folder, raw and gzipped (gzip -9, as a server would send it),
//     the one file kvo_visu.html apart;
//   - first frame: navigation start (performance.timeOrigin) to the first kvoFrames increment,
//     RUNS fresh pages, no cache, in one browser; and a third as many (3 at least) first pages of
//     a browser just launched (its start not counted: it starts before the navigation); and RUNS
//     fresh pages of the one file from its file: address;
//   - key to frame: keys c and f in turn (the preset views right and front: the whole scene and
//     the overlay's AziCam field change with every key); in the page from the keydown event's
//     time stamp to the kvoFrames increment of the frame it asked for, on the desktop from the X
//     key event to the changed pixels in the window (key_latency);
//   - redraw: in the page frames per second with the frame rate unthrottled, each frame asking
//     for the next one by a key event (e and E in turn), and the main thread's time in each
//     animation frame; on the desktop bench/startup's 600-frame build, frames per second.
// Usage: bench.js BUILD_WEB VIEWER FRAMES600 KEY_LATENCY [RUNS]
'use strict';
const fs = require('fs');
const path = require('path');
const zlib = require('zlib');
const { execFileSync, spawn } = require('child_process');
const { serve } = require('./lib/serve');
const { launch, open, settle, frames } = require('./lib/browser');

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b), n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const quartiles = (xs) => {
  const s = [...xs].sort((a, b) => a - b), q = (p) => s[Math.min(s.length - 1, Math.floor(p * (s.length - 1) + 0.5))];
  return [q(0.25), median(s), q(0.75)];
};
const f1 = (x) => x.toFixed(1), f2 = (x) => x.toFixed(2);
const ONE_FILE = 'kvo_visu.html';   // the page, its JavaScript and its wasm in one

// Before the page's own scripts: the time of the first frame and of each frame after a key, and
// the main thread's time in each animation frame callback.
function instrument() {
  let n;
  window.kvoBench = { first: null, keyAt: null, keyFrames: [], callbacks: [] };
  Object.defineProperty(window, 'kvoFrames', {
    configurable: true,
    get() { return n; },
    set(v) {
      const now = performance.now(), b = window.kvoBench;
      if (b.first === null && v > 0) b.first = now;
      if (b.keyAt !== null) b.keyFrames.push(now - b.keyAt), b.keyAt = null;
      n = v;
    },
  });
  window.addEventListener('keydown', (e) => {
    if (e.isTrusted) window.kvoBench.keyAt = e.timeStamp;
  }, true);
  const raf = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (cb) => raf((t) => {
    const t0 = performance.now();
    cb(t);
    window.kvoBench.callbacks.push(performance.now() - t0);
  });
}

function sizes(web) {
  const rows = [];
  for (const f of fs.readdirSync(web).sort()) {
    const p = path.join(web, f);
    if (!fs.statSync(p).isFile()) continue;
    const raw = fs.readFileSync(p);
    rows.push([f, raw.length, zlib.gzipSync(raw, { level: 9 }).length]);
  }
  return rows;
}

async function firstFrames(browser, url, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const page = await browser.newPage();
    await page.setCacheEnabled(false);
    await page.evaluateOnNewDocument(instrument);
    await page.goto(url, { waitUntil: 'load' });
    await page.waitForFunction(() => window.kvoBench.first !== null, { polling: 'raf' });
    times.push(await page.evaluate(() => window.kvoBench.first));
    await page.close();
  }
  return times;
}

async function coldFirstFrames(url, runs) {
  const times = [];
  for (let i = 0; i < runs; i++) {
    const browser = await launch();
    try {
      const page = (await browser.pages())[0] || await browser.newPage();
      await page.evaluateOnNewDocument(instrument);
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(() => window.kvoBench.first !== null, { polling: 'raf' });
      times.push(await page.evaluate(() => window.kvoBench.first));
    } finally {
      await browser.close();
    }
  }
  return times;
}

async function pageKeys(browser, url, n) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await settle(page);
  await page.focus('#kvo-main');
  for (let i = 0; i < n; i++) {
    const before = await frames(page);
    await page.keyboard.press(i % 2 ? 'f' : 'c');
    await settle(page, before);
    await new Promise((r) => setTimeout(r, 20));
  }
  const t = await page.evaluate(() => window.kvoBench.keyFrames);
  await page.close();
  return t;
}

// Redraws: each frame dispatches the next key event, so the page draws as fast as it can.
async function pageRedraw(browser, url, count) {
  const page = await browser.newPage();
  await page.evaluateOnNewDocument(instrument);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await settle(page);
  const r = await page.evaluate((count) => new Promise((resolve) => {
    const canvas = document.getElementById('kvo-main'), start = window.kvoFrames;
    const key = (k) => canvas.dispatchEvent(new KeyboardEvent('keydown', { key: k, bubbles: true, cancelable: true }));
    let t0 = null;
    window.kvoBench.callbacks.length = 0;
    const step = () => {
      const done = window.kvoFrames - start;
      if (done === 1) t0 = performance.now();   // frames 2 to count, as on the desktop
      if (done >= count) {
        resolve({ fps: (count - 1) / ((performance.now() - t0) / 1000), cb: window.kvoBench.callbacks.slice(2) });
        return;
      }
      key(done % 2 ? 'E' : 'e');
      requestAnimationFrame(step);
    };
    step();
  }), count);
  await page.close();
  return r;
}

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
}

async function desktopKeys(viewer, keyLatency, n) {
  const proc = spawn(viewer, [], { stdio: 'ignore' });
  try {
    let win = '';
    for (let i = 0; i < 200 && !win; i++) {
      try { win = xdotool('search', '--name', '^KVO_Visu ZB47$').split('\n')[0]; } catch (e) { /* not yet */ }
      if (!win) await new Promise((r) => setTimeout(r, 50));
    }
    if (!win) throw new Error('the desktop program opened no window');
    xdotool('windowmove', '--sync', win, '0', '0');
    await new Promise((r) => setTimeout(r, 500));   // mapped and drawn
    return execFileSync(keyLatency, [win, String(n)], { encoding: 'utf8' }).trim().split('\n').map((us) => Number(us) / 1000);
  } finally {
    proc.kill();
  }
}

function desktopRedraw(frames600, runs) {
  const fps = [];
  for (let i = 0; i < runs; i++) {
    const out = execFileSync(frames600, [], { encoding: 'utf8' });
    const m = /fps ([0-9.]+)/.exec(out);
    if (!m) throw new Error(`no fps from ${frames600}`);
    fps.push(Number(m[1]));
  }
  return fps;
}

async function main() {
  const [web, viewer, frames600, keyLatency, runsArg] = process.argv.slice(2);
  if (!keyLatency) throw new Error('usage: bench.js BUILD_WEB VIEWER FRAMES600 KEY_LATENCY [RUNS]');
  const runs = Number(runsArg || 15), keys = 41, redrawFrames = 600;

  const all = sizes(web), rows = all.filter((r) => r[0] !== ONE_FILE);
  const total = rows.reduce((s, r) => s + r[2], 0);
  console.log('### Download\n');
  console.log('| File | Bytes | Gzipped |\n|---|---:|---:|');
  for (const [f, raw, gz] of rows) console.log(`| \`${f}\` | ${raw} | ${gz} |`);
  console.log(`| all | ${rows.reduce((s, r) => s + r[1], 0)} | ${total} (${f1(total / 1024)} KB; target at most 100 KB) |`);
  for (const [f, raw, gz] of all.filter((r) => r[0] === ONE_FILE))
    console.log(`| the one file \`${f}\` | ${raw} (${f1(raw / 1024)} KB; at most 250) | ${gz} (${f1(gz / 1024)} KB; at most 120) |`);
  console.log('');

  const server = await serve(web);
  const browser = await launch();
  const fast = await launch(['--disable-frame-rate-limit', '--disable-gpu-vsync']);
  try {
    const version = await browser.version();
    const first = await firstFrames(browser, server.url, runs);
    const coldRuns = Math.max(3, Math.round(runs / 3)), cold = await coldFirstFrames(server.url, coldRuns);
    const frameRow = (what, xs) => {
      const [a, b, c] = quartiles(xs);
      return `| ${what} | ${f1(a)} | ${f1(b)} | ${f1(c)} |`;
    };
    console.log(`### First frame (${version}, headless)\n`);
    console.log('| Navigation start to the first frame, ms | q1 | median | q3 |\n|---|---:|---:|---:|');
    console.log(frameRow(`${runs} new pages in one browser`, first));
    console.log(frameRow(`${coldRuns} first pages of a browser just launched`, cold));
    const oneFile = await firstFrames(browser, 'file://' + path.resolve(web, ONE_FILE), runs);
    console.log(frameRow(`the one file from file:, ${runs} new pages in one browser`, oneFile) + '\n');
    console.log(`Target: at most 1500 ms; the medians are ${f2(median(first) / 1500)} and ` +
                `${f2(median(cold) / 1500)} of it.\n`);

    const pk = await pageKeys(browser, server.url, keys);
    const pf = await pageKeys(fast, server.url, keys);
    const dk = await desktopKeys(viewer, keyLatency, keys);
    const pr = await pageRedraw(fast, server.url, redrawFrames);
    const dr = desktopRedraw(frames600, Math.max(3, Math.round(runs / 3)));
    const row = (what, xs) => {
      const [a, b, c] = quartiles(xs);
      return `| ${what} | ${f2(a)} | ${f2(b)} | ${f2(c)} |`;
    };
    console.log(`### Key to frame, ${keys} keys each\n`);
    console.log('| | ms, q1 | ms, median | ms, q3 |\n|---|---:|---:|---:|');
    console.log(row('page, Chromium\'s own frame scheduling', pk));
    console.log(row('page, --disable-frame-rate-limit --disable-gpu-vsync', pf));
    console.log(row('desktop', dk) + '\n');
    console.log(`Page / desktop, medians: ${f2(median(pk) / median(dk))}, unthrottled ` +
                `${f2(median(pf) / median(dk))}\n`);
    const dfps = median(dr);
    console.log('### Redraw\n');
    console.log('| | frames per second | ms per frame |\n|---|---:|---:|');
    console.log(`| page, unthrottled, frames 2 to ${redrawFrames} | ${pr.fps.toFixed(0)} | ${f2(1000 / pr.fps)} |`);
    console.log(`| page, main thread in each animation frame (median) | | ${f2(median(pr.cb))} |`);
    console.log(`| desktop, \`kvo_visu_frames600\`, median of ${dr.length} runs | ${dfps.toFixed(0)} | ${f2(1000 / dfps)} |\n`);
    console.log(`Page / desktop, time per frame: ${f2(dfps / pr.fps)}\n`);
  } finally {
    await browser.close();
    await fast.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(`bench: ${e.stack || e}`);
  process.exit(1);
});

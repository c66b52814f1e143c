// SPDX-License-Identifier: MIT
// The browser build in headless Chromium driven by puppeteer-core: the page's own contract is all
// it relies on (the canvases kvo-main and kvo-help, the menu kvo-menu, the close control
// kvo-help-close, the counters window.kvoFrames and window.kvoEnded).
//
// Chromium: KVO_CHROMIUM, else chromium or chromium-browser on PATH. WebGL through SwiftShader
// (--use-angle=swiftshader; --use-gl=swiftshader gives no WebGL), a fresh profile per launch, no
// network of its own (no QUIC, no background or component updates, no sync). The sandbox needs
// an unprivileged user: as root Chromium refuses to start with it, so only root gets --no-sandbox.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { parsePng } = require('./picture');
const { keyOf } = require('./keys');

const TIMEOUT = Number(process.env.KVO_WEB_TIMEOUT_MS || 30000);   // CI machines may be slow

function findChromium() {
  if (process.env.KVO_CHROMIUM) return process.env.KVO_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter))
    for (const name of ['chromium', 'chromium-browser']) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* not there */ }
    }
  throw new Error('no Chromium: install Debian\'s chromium or set KVO_CHROMIUM');
}

// extra: more Chromium switches (the benchmark's unthrottled frame rate).
async function launch(extra = []) {
  let puppeteer;
  try {
    puppeteer = require('puppeteer-core');
  } catch (e) {
    throw new Error('puppeteer-core is not installed: run npm ci in tests/web');
  }
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-chromium-'));
  const args = ['--use-angle=swiftshader', '--disable-quic', '--no-first-run',
                '--disable-background-networking', '--disable-component-update', '--disable-sync'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  args.push(...extra);
  const browser = await puppeteer.launch({
    executablePath: findChromium(), headless: true, userDataDir: profile, args,
    defaultViewport: { width: 1280, height: 1024, deviceScaleFactor: 1 }, timeout: TIMEOUT,
  });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// A new page at url, once the main window has drawn its first frame and settled; the main canvas
// has the focus.
async function open(browser, url) {
  const page = await browser.newPage();
  page.setDefaultTimeout(TIMEOUT);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await settle(page);
  await page.focus('#kvo-main');
  return page;
}

const frames = (page) => page.evaluate(() => window.kvoFrames);

// Waits until kvoFrames has passed `after` (when given), then until it holds still for two
// animation frames: the page draws in animation frames, so a redisplay that is pending then has
// been drawn.
async function settle(page, after) {
  if (after !== undefined)
    await page.waitForFunction((n) => window.kvoFrames > n, { polling: 'raf' }, after);
  await page.evaluate(() => new Promise((resolve) => {
    let last = window.kvoFrames, still = 0;
    const tick = () => {
      if (window.kvoFrames === last) still++;
      else [last, still] = [window.kvoFrames, 0];
      if (still >= 2) resolve();
      else requestAnimationFrame(tick);
    };
    requestAnimationFrame(tick);
  }));
}

// Types a key as a user does (Shift held for the keys a US keyboard types with it) and waits
// for the frame it draws; with frame false (a key the page keeps for the browser), for the
// animation frames in which one would have been drawn.
async function press(page, name, frame = true) {
  const k = keyOf(name);
  const before = await frames(page);
  if (k.shift) await page.keyboard.down('Shift');
  await page.keyboard.press(k.key);
  if (k.shift) await page.keyboard.up('Shift');
  try {
    await settle(page, frame ? before : undefined);
  } catch (e) {
    throw new Error(`key ${name}: the page drew no frame (${e.message})`);
  }
}

async function pressAll(page, names) {
  for (const n of names) await press(page, n);
}

// The picture of a canvas as shown: a screenshot of its content box, which must be as large as
// the canvas (one canvas pixel, one screen pixel).
async function shot(page, id = 'kvo-main') {
  const box = await page.evaluate((id) => {
    const c = document.getElementById(id), r = c.getBoundingClientRect();
    return { x: r.left + c.clientLeft + window.scrollX, y: r.top + c.clientTop + window.scrollY,
             width: c.clientWidth, height: c.clientHeight, w: c.width, h: c.height };
  }, id);
  if (box.width !== box.w || box.height !== box.h)
    throw new Error(`#${id} is shown at ${box.width}x${box.height}, not at its size ${box.w}x${box.h}`);
  const png = await page.screenshot({ type: 'png', captureBeyondViewport: false,
    clip: { x: box.x, y: box.y, width: box.w, height: box.h } });
  return parsePng(Buffer.from(png));
}

module.exports = { launch, open, settle, press, pressAll, shot, frames, findChromium, TIMEOUT };

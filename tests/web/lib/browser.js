// SPDX-License-Identifier: MIT
// The browser build in a browser driven by puppeteer-core: the page's own contract is all it
// relies on (the canvases kvo-main and kvo-help, the menu kvo-menu, the close control
// kvo-help-close, the counters window.kvoFrames and window.kvoEnded).
//
// The engine is KVO_BROWSER: chromium (the default) or firefox. Every test written against this
// file runs in either; tests/web.cmake registers a test once per engine.
//
// Chromium: KVO_CHROMIUM, else chromium or chromium-browser on PATH, headless, through the
// DevTools protocol. WebGL through SwiftShader (--use-angle=swiftshader; --use-gl=swiftshader
// gives no WebGL), a fresh profile per launch, no network of its own (no QUIC, no background or
// component updates, no sync). Its sandbox needs unprivileged user namespaces or the setuid
// helper of Debian's chromium-sandbox; as root Chromium refuses to start with it, so root gets
// --no-sandbox, and so does an ordinary user where Chromium aborts for want of one (the cases of
// SANDBOX_FAULTS: in containers and chroots): the launcher says which on standard error and
// starts it again without (these tests load only our own page).
//
// Firefox: KVO_FIREFOX, else firefox-esr or firefox on PATH, through WebDriver BiDi. Headless
// Firefox has no WebGL on Mesa, so it runs in a window on the X display DISPLAY names
// (tests/with-xvfb.sh gives one). It is started here, not by puppeteer.launch: with
// --remote-debugging-port=0 it prints the ws:// address it listens on, and puppeteer connects to
// its /session. A fresh profile per launch (puppeteer's test preferences, which keep it off the
// network, plus webgl.force-enabled: Mesa's software WebGL is blocked otherwise), and a HOME of
// its own, since Firefox must not share one with a profile in use.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawn } = require('child_process');
const { parsePng, crop } = require('./picture');
const { keyOf } = require('./keys');

const TIMEOUT = Number(process.env.KVO_WEB_TIMEOUT_MS || 30000);   // CI machines may be slow
const ENGINES = ['chromium', 'firefox'];
const ENGINE = process.env.KVO_BROWSER || 'chromium';
const VIEWPORT = { width: 1280, height: 1024, deviceScaleFactor: 1 };

function onPath(names) {
  for (const dir of (process.env.PATH || '').split(path.delimiter))
    for (const name of names) {
      const p = path.join(dir, name);
      try { fs.accessSync(p, fs.constants.X_OK); return p; } catch (e) { /* not there */ }
    }
  return null;
}

function findChromium() {
  if (process.env.KVO_CHROMIUM) return process.env.KVO_CHROMIUM;
  const p = onPath(['chromium', 'chromium-browser']);
  if (!p) throw new Error('no Chromium: install Debian\'s chromium or set KVO_CHROMIUM');
  return p;
}

function findFirefox() {
  if (process.env.KVO_FIREFOX) return process.env.KVO_FIREFOX;
  const p = onPath(['firefox-esr', 'firefox']);
  if (!p) throw new Error('no Firefox: install Debian\'s firefox-esr or set KVO_FIREFOX');
  return p;
}

function puppeteerCore() {
  try {
    return require('puppeteer-core');
  } catch (e) {
    throw new Error('puppeteer-core is not installed: run npm ci in tests/web');
  }
}

// Whether Chromium has been found without a sandbox in this process already: the later launches
// then go without at once.
let noSandbox = process.getuid?.() === 0;

// What Chromium says on standard error (puppeteer's launch error holds it) when it aborts for want
// of a sandbox, and why, as the launcher tells it. tests/web/nosandbox.sh makes each case.
const SANDBOX_FAULTS = [
  { said: /No usable sandbox/,
    why: 'no unprivileged user namespaces, and no setuid helper from Debian\'s chromium-sandbox' },
  { said: /The SUID sandbox helper binary was found, but is not configured correctly/,
    why: 'no unprivileged user namespaces, and its setuid helper is not setuid root' },
  { said: /The setuid sandbox is not running as root/,
    why: 'no unprivileged user namespaces, and its setuid helper cannot become root: ' +
         'no new privileges for this process' },
];

// extra: more Chromium switches (the benchmark's unthrottled frame rate).
async function launchChromium(extra) {
  const puppeteer = puppeteerCore();
  const start = async () => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-chromium-'));
    const args = ['--use-angle=swiftshader', '--disable-quic', '--no-first-run',
                  '--disable-background-networking', '--disable-component-update', '--disable-sync'];
    if (noSandbox) args.push('--no-sandbox');
    args.push(...extra);
    try {
      const browser = await puppeteer.launch({
        executablePath: findChromium(), headless: true, userDataDir: profile, args,
        defaultViewport: VIEWPORT, timeout: TIMEOUT,
      });
      const close = browser.close.bind(browser);
      browser.close = async () => {
        await close();
        fs.rmSync(profile, { recursive: true, force: true });
      };
      return browser;
    } catch (e) {
      fs.rmSync(profile, { recursive: true, force: true });
      throw e;
    }
  };
  try {
    return await start();
  } catch (e) {
    const fault = SANDBOX_FAULTS.find((f) => f.said.test(String(e.message)));
    if (noSandbox || !fault) throw e;
    noSandbox = true;
    console.error(`browser: Chromium has no usable sandbox here (${fault.why}); the tests run it ` +
                  'with --no-sandbox');
    return start();
  }
}

async function launchFirefox(extra) {
  if (extra.length) throw new Error(`Chromium's switches (${extra.join(' ')}) given for Firefox`);
  if (!process.env.DISPLAY)
    throw new Error('Firefox needs an X display for its WebGL: run it under tests/with-xvfb.sh');
  const puppeteer = puppeteerCore();
  const { createProfile, Browser } = require('@puppeteer/browsers');
  const top = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-firefox-'));
  const profile = path.join(top, 'profile'), home = path.join(top, 'home');
  fs.mkdirSync(home);
  let child = null;
  const end = async () => {
    if (child && child.exitCode === null && child.signalCode === null) {
      const gone = new Promise((r) => child.once('exit', r));
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      await gone;
      clearTimeout(timer);
    }
    fs.rmSync(top, { recursive: true, force: true });
  };
  try {
    await createProfile(Browser.FIREFOX, {
      path: profile,
      preferences: { 'webgl.force-enabled': true, 'browser.shell.checkDefaultBrowser': false },
    });
    child = spawn(findFirefox(), ['--no-remote', '--profile', profile, '--remote-debugging-port=0',
                                  'about:blank'],
                  { env: { ...process.env, HOME: home, MOZ_CRASHREPORTER_DISABLE: '1' },
                    stdio: ['ignore', 'ignore', 'pipe'] });
    const endpoint = await new Promise((resolve, reject) => {
      let said = '';
      const timer = setTimeout(() => reject(new Error(`Firefox printed no WebDriver BiDi address in ${TIMEOUT} ms: ${said.slice(-2000)}`)), TIMEOUT);
      child.stderr.on('data', (d) => {
        said += d;
        const m = /WebDriver BiDi listening on (ws:\/\/[^\s]+)/.exec(said);
        if (m) {
          clearTimeout(timer);
          resolve(m[1]);
        }
      });
      child.once('error', (e) => { clearTimeout(timer); reject(e); });
      child.once('exit', (code, signal) => {
        clearTimeout(timer);
        reject(new Error(`Firefox ended (${signal || code}) before it listened: ${said.slice(-2000)}`));
      });
    });
    child.stderr.resume();   // what it says later is not read, but must not fill the pipe
    // As puppeteer.launch does for Chromium: a test that ends or is stopped takes Firefox along.
    const orphan = () => {
      if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
      fs.rmSync(top, { recursive: true, force: true });
    };
    const stop = (signal) => () => {
      orphan();
      process.exit(128 + os.constants.signals[signal]);
    };
    const handlers = ['SIGINT', 'SIGTERM', 'SIGHUP'].map((sig) => [sig, stop(sig)]);
    process.on('exit', orphan);
    for (const [sig, h] of handlers) process.on(sig, h);
    child.once('exit', () => {
      process.removeListener('exit', orphan);
      for (const [sig, h] of handlers) process.removeListener(sig, h);
    });
    const browser = await puppeteer.connect({
      browserWSEndpoint: `${endpoint.replace(/\/$/, '')}/session`, protocol: 'webDriverBiDi',
      defaultViewport: VIEWPORT, protocolTimeout: TIMEOUT,
    });
    const close = browser.close.bind(browser);
    browser.close = async () => {
      try {
        await close();
      } finally {
        await end();
      }
    };
    return browser;
  } catch (e) {
    if (child) child.kill('SIGKILL');
    await end();
    throw e;
  }
}

async function launch(extra = [], engine = ENGINE) {
  if (engine === 'chromium') return launchChromium(extra);
  if (engine === 'firefox') return launchFirefox(extra);
  throw new Error(`KVO_BROWSER is ${engine}, not one of ${ENGINES.join(', ')}`);
}

// A new page at url, on the screen viewport (the launch's when null), once the main window has
// drawn its first frame and settled; the focus is where the page itself put it.
async function openOn(browser, url, viewport = null) {
  const page = await browser.newPage();
  page.setDefaultTimeout(TIMEOUT);
  const errors = [];
  page.on('pageerror', (e) => errors.push(String(e)));
  page.errors = errors;
  if (viewport) await page.setViewport(viewport);
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  await settle(page);
  return page;
}

// A new page at url as openOn opens it on the launch's viewport; the main canvas has the focus.
async function open(browser, url) {
  const page = await openOn(browser, url);
  await page.focus('#kvo-main');
  return page;
}

const frames = (page) => page.evaluate(() => window.kvoFrames);

// The canvas as the screen shows it, in device pixels: the whole page's screenshot, cut where
// the browser puts the canvas's box (its edges rounded to device pixels, as it paints them).
async function deviceShot(page, id = 'kvo-main') {
  const r = await page.evaluate((id) => {
    const c = document.getElementById(id), b = c.getBoundingClientRect();
    return { x: b.left + window.scrollX, y: b.top + window.scrollY, width: b.width, height: b.height, dpr: devicePixelRatio };
  }, id);
  const full = parsePng(Buffer.from(await page.screenshot({ type: 'png', fullPage: true })));
  const left = Math.round(r.x * r.dpr), top = Math.round(r.y * r.dpr);
  const w = Math.round((r.x + r.width) * r.dpr) - left, h = Math.round((r.y + r.height) * r.dpr) - top;
  return { pic: crop(full, left, top, w, h), ...r };
}

// Opens the help window from the main window's right-button menu and waits until its single
// frame is drawn.
async function openHelp(page) {
  const box = await (await page.$('#kvo-main')).boundingBox();
  await page.mouse.click(box.x + 100, box.y + 100, { button: 'right' });
  await page.click('#kvo-menu .kvo-menu-entry');
  await page.waitForFunction(() => !!document.getElementById('kvo-help'));
  await settle(page);
  await new Promise((r) => setTimeout(r, 200));
}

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

// Whether the element is shown: in the document, displayed, visible, with a box. It runs in the
// page: page.evaluate(shown, id), or its text in a waitForFunction.
function shown(id) {
  const e = document.getElementById(id);
  if (!e || !e.isConnected) return false;
  const s = getComputedStyle(e);
  return s.display !== 'none' && s.visibility !== 'hidden' && e.getClientRects().length > 0;
}
const visible = (page, id) => page.evaluate(shown, id);
const waitShown = (page, id, yes = true) =>
  page.waitForFunction(`(${shown})(${JSON.stringify(id)}) === ${yes}`, { polling: 'raf' });

// Types the keys as a user does (Shift held for the keys a US keyboard types with it), without
// waiting for a frame between them or after them.
async function typeKeys(page, names) {
  for (const n of names) {
    const k = keyOf(n);
    if (k.shift) await page.keyboard.down('Shift');
    await page.keyboard.press(k.key);
    if (k.shift) await page.keyboard.up('Shift');
  }
}

// Types a key and waits for the frame it draws; with frame false (a key the page keeps for the
// browser), for the animation frames in which one would have been drawn.
async function press(page, name, frame = true) {
  const before = await frames(page);
  await typeKeys(page, [name]);
  try {
    await settle(page, frame ? before : undefined);
  } catch (e) {
    throw new Error(`key ${name}: the page drew no frame (${e.message})`);
  }
}

async function pressAll(page, names) {
  for (const n of names) await press(page, n);
}

// Types the keys as a held key or a fast typist sends them, without waiting for a frame between
// them (the page queues them and applies every one), then waits until the page is still.
async function typeAll(page, names) {
  await typeKeys(page, names);
  await settle(page);
}

// A canvas as shown, as PNG bytes: a screenshot of its content box, which must be as large as
// the canvas (one canvas pixel, one screen pixel).
async function shotPng(page, id = 'kvo-main') {
  const box = await page.evaluate((id) => {
    const c = document.getElementById(id), r = c.getBoundingClientRect();
    return { x: r.left + c.clientLeft + window.scrollX, y: r.top + c.clientTop + window.scrollY,
             width: c.clientWidth, height: c.clientHeight, w: c.width, h: c.height };
  }, id);
  if (box.width !== box.w || box.height !== box.h)
    throw new Error(`#${id} is shown at ${box.width}x${box.height}, not at its size ${box.w}x${box.h}`);
  return page.screenshot({ type: 'png', captureBeyondViewport: false,
    clip: { x: box.x, y: box.y, width: box.w, height: box.h } });
}

// The picture of a canvas as shown (shotPng's), decoded.
async function shot(page, id = 'kvo-main') {
  return parsePng(Buffer.from(await shotPng(page, id)));
}

module.exports = { launch, open, openOn, settle, shown, visible, waitShown, typeKeys, press,
                   pressAll, typeAll, shotPng, shot, deviceShot, openHelp, frames, findChromium, findFirefox, ENGINE,
                   ENGINES, TIMEOUT };

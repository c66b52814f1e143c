#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// Embedding and focus:
// - in an <iframe> of a course page (another origin, the README's snippet) the viewer takes no
//   focus as it loads: 20 x typed into the course page's field all stay there and the viewer's
//   state does not move; a click in the viewer then gives it the keys;
// - as the top page it takes the focus on load;
// - the focus ring is drawn around the main canvas, on top of the page: the pixels around it
//   differ with and without the focus, the canvas's own pixels do not;
// - keys typed while the main window lacks the focus (after a click outside, in the help window)
//   bring up a hint to click it, and no frame; keys typed into a field of the page do not.
// Usage: embed_test.js BUILD_WEB REFS_DIR KVO_POSE
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { run } = require('./lib/run');
const { serve } = require('./lib/serve');
const { open, press, shot, settle, frames } = require('./lib/browser');
const { parsePng, crop, equalPictures } = require('./lib/picture');
const { poseLines } = require('./lib/pose');

// The iframe snippet of the README, with the page's address.
function snippet(url) {
  const readme = fs.readFileSync(path.join(__dirname, '..', '..', 'README.md'), 'utf8');
  const m = /```html\n(<iframe[\s\S]*?<\/iframe>)\n```/.exec(readme);
  if (!m) throw new Error('README.md has no ```html block with the <iframe> snippet');
  return m[1].replace(/https?:\/\/[^"]*\/kvo\/?/, url);
}

const hintShown = (page) => page.$eval('#kvo-hint', (e) => !e.hidden && e.textContent.length > 0);

run('embed_test', async ({ browser, url, check }) => {
  const posePath = process.argv[4];
  if (!posePath) throw new Error('usage: embed_test.js BUILD_WEB REFS_DIR KVO_POSE');
  const start = poseLines(posePath, '');

  // The course page, from a server of its own: the viewer is another origin.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-course-'));
  const frame = snippet(url);
  fs.writeFileSync(path.join(dir, 'index.html'), `<!DOCTYPE html><html lang="fr"><head><meta charset="utf-8"><title>Cours</title></head>
<body><p><label>Réponse : <input id="answer" type="text"></label></p>${frame}</body></html>`);
  const course = await serve(dir);
  try {
    check(/<iframe [^>]*src="[^"]+"[^>]*title="[^"]+"/.test(frame), `the README's snippet: ${frame.replace(/\s+/g, ' ')}`);
    const page = await browser.newPage();
    page.errors = [];
    page.on('pageerror', (e) => page.errors.push(String(e)));
    await page.goto(course.url, { waitUntil: 'load' });
    const viewer = page.frames().find((f) => f !== page.mainFrame());
    await viewer.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
    await viewer.evaluate(() => new Promise((r) => setTimeout(r, 300)));
    check(await page.evaluate(() => document.activeElement.tagName) !== 'IFRAME', 'in a frame, the viewer takes no focus as it loads');
    await page.focus('#answer');
    for (let i = 0; i < 20; i++) await page.keyboard.press('x');
    await viewer.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const answer = await page.$eval('#answer', (e) => e.value);
    check(answer === 'x'.repeat(20), `the course page's field keeps its 20 keys (${answer.length})`);
    check(await viewer.$eval('#kvo-text', (e) => e.textContent) === start, 'the viewer did not move');
    const box = await (await viewer.$('#kvo-main')).boundingBox();
    await page.mouse.click(box.x + 300, box.y + 200);
    const n = await frames(viewer);
    await page.keyboard.press('x');
    await viewer.waitForFunction((n) => window.kvoFrames > n, { polling: 'raf' }, n);
    await viewer.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    check(await viewer.$eval('#kvo-text', (e) => e.textContent) === poseLines(posePath, 'x'), 'after a click in it, the viewer takes the keys');
    check(page.errors.length === 0, `no error in the course page ${page.errors.join('; ')}`);
    await page.close();
  } finally {
    await course.close();
    fs.rmSync(dir, { recursive: true, force: true });
  }

  // The top page takes the focus itself.
  const top = await browser.newPage();
  await top.goto(url, { waitUntil: 'load' });
  await top.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
  check(await top.evaluate(() => document.activeElement.id) === 'kvo-main', 'as the top page, the main window has the focus on load');
  await top.close();

  // The ring: around the canvas, not over it.
  const page = await open(browser, url);
  const around = async () => {
    const r = await page.evaluate(() => {
      const b = document.getElementById('kvo-main').getBoundingClientRect();
      return { x: b.left, y: b.top, w: b.width, h: b.height };
    });
    const full = parsePng(Buffer.from(await page.screenshot({ type: 'png' })));
    return crop(full, r.x - 6, r.y - 6, r.w + 12, r.h + 12);
  };
  const focused = await around(), canvasFocused = await shot(page);
  await page.mouse.click(1200, 1000);   // the page's background
  await settle(page);
  check(await page.evaluate(() => document.activeElement.id) !== 'kvo-main', 'a click outside takes the focus away');
  const blurred = await around(), canvasBlurred = await shot(page);
  let differ = 0;
  for (let i = 0; i < focused.rgb.length; i += 3)
    if (focused.rgb[i] !== blurred.rgb[i] || focused.rgb[i + 1] !== blurred.rgb[i + 1] || focused.rgb[i + 2] !== blurred.rgb[i + 2]) differ++;
  check(differ >= 2 * (720 + 576), `the focus ring shows: ${differ} pixels around the canvas differ`);
  check(equalPictures(canvasFocused, canvasBlurred), 'the canvas\'s own pixels are the same with and without it');

  // Keys without the focus: a hint, no frame.
  check(!(await hintShown(page)), 'no hint before a key');
  let n = await frames(page);
  await page.keyboard.press('x');
  await page.waitForFunction(() => !document.getElementById('kvo-hint').hidden);
  await settle(page);
  check(await hintShown(page), `a key typed outside brings the hint: ${await page.$eval('#kvo-hint', (e) => e.textContent)}`);
  check(await frames(page) === n, 'and draws nothing');
  await page.click('#kvo-main');
  check(!(await hintShown(page)), 'a click in the main window takes the hint away');
  await press(page, 'x');
  check(await page.$eval('#kvo-text', (e) => e.textContent) === poseLines(posePath, 'x'), 'and the keys act again');
  // In the help window: the hint too; the help panel says where keys act.
  const b = await (await page.$('#kvo-main')).boundingBox();
  await page.mouse.click(b.x + 100, b.y + 100, { button: 'right' });
  await page.click('#kvo-menu .kvo-menu-entry');
  await page.waitForFunction(() => !!document.getElementById('kvo-help'));
  await page.click('#kvo-help');
  n = await frames(page);
  await page.keyboard.press('y');
  await page.waitForFunction(() => !document.getElementById('kvo-hint').hidden);
  check(true, 'a key typed in the help window brings the hint');
  check(await page.$eval('#kvo-text', (e) => e.textContent) === poseLines(posePath, 'x'), 'and does nothing');
  // In a field of the page: the field's, no hint.
  await page.click('#kvo-main');
  await page.click('#kvo-link');
  check(!(await hintShown(page)), 'no hint after a click in the main window');
  await page.focus('#kvo-link-text');
  await page.keyboard.press('x');
  check(!(await hintShown(page)), 'a key typed in a field of the page is the field\'s: no hint');
  check(page.errors.length === 0, `no error in the page ${page.errors.join('; ')}`);
});

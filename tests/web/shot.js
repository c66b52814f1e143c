#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The README's picture of the page, for scripts/web-shot.sh: the page in headless Chromium with
// the help window opened from the right-button menu, both windows on the page, as PNG.
// Usage: shot.js BUILD_WEB OUT.png
'use strict';
const fs = require('fs');
const { serve } = require('./lib/serve');
const { launch, open, settle } = require('./lib/browser');

async function main() {
  const [web, out] = process.argv.slice(2);
  if (!out) throw new Error('usage: shot.js BUILD_WEB OUT.png');
  const server = await serve(web);
  const browser = await launch();
  try {
    const page = await open(browser, server.url);
    await page.setViewport({ width: 1200, height: 640, deviceScaleFactor: 1 });
    const box = await (await page.$('#kvo-main')).boundingBox();
    await page.mouse.click(box.x + 600, box.y + 420, { button: 'right' });
    await page.waitForSelector('#kvo-menu', { visible: true });
    await page.click('#kvo-menu .kvo-menu-entry');
    await page.waitForSelector('#kvo-help', { visible: true });
    await settle(page);
    await new Promise((r) => setTimeout(r, 200));   // the help window's single frame is drawn
    await page.focus('#kvo-main');
    await settle(page);
    const desk = await (await page.$('#kvo-desk')).boundingBox();
    const pad = 8;
    const png = await page.screenshot({ type: 'png', clip: { x: desk.x - pad, y: desk.y - pad,
      width: desk.width + 2 * pad, height: desk.height + 2 * pad } });
    fs.writeFileSync(out, png);
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(`shot: ${e.stack || e}`);
  process.exit(1);
});

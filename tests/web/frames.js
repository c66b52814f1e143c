#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// The browser route to an animation of a key script, for scripts/bench-shot.sh: the page in
// headless Chromium, the start frame and the frame after every key (each key waits for the frame
// it draws) as PNG files of the main canvas, DIR/0000.png on.
// Usage: frames.js BUILD_WEB DIR KEY...
'use strict';
const fs = require('fs');
const path = require('path');
const { serve } = require('./lib/serve');
const { launch, open, press, shotPng } = require('./lib/browser');

async function main() {
  const [web, dir, ...keys] = process.argv.slice(2);
  if (!dir) throw new Error('usage: frames.js BUILD_WEB DIR KEY...');
  const server = await serve(web);
  const browser = await launch();
  try {
    const page = await open(browser, server.url);
    await page.setViewport({ width: 1200, height: 640, deviceScaleFactor: 1 });
    const save = async (n) =>
      fs.writeFileSync(path.join(dir, `${String(n).padStart(4, '0')}.png`), await shotPng(page));
    await save(0);
    for (let i = 0; i < keys.length; i++) {
      await press(page, keys[i]);
      await save(i + 1);
    }
  } finally {
    await browser.close();
    await server.close();
  }
}

main().catch((e) => {
  console.error(`frames: ${e.stack || e}`);
  process.exit(1);
});

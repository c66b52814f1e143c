#!/usr/bin/env node
// SPDX-License-Identifier: MIT
// kvo.view in Debian's classic notebook server (jupyter-notebook), driven in Chromium as a user
// does: the notebook opened, its cells run with Shift+Enter, the view's frame clicked and typed
// into. The view draws kvo_pose's state, takes the keys after the click, and the notebook around
// it does not: no cell added or changed, nothing run again in the kernel.
// Usage: notebook_server_test.js BUILD_WEB REFS_DIR KVO_POSE MODULE_DIR
'use strict';
const fs = require('fs');
const net = require('net');
const path = require('path');
const { spawn } = require('child_process');
const { run } = require('./lib/run');
const { settle, typeKeys, TIMEOUT } = require('./lib/browser');
const { poseLines } = require('./lib/pose');
const { notebook, jupyterHome } = require('./lib/notebook');

// A port that is free now, on 127.0.0.1.
const freePort = () => new Promise((resolve, reject) => {
  const s = net.createServer();
  s.once('error', reject);
  s.listen(0, '127.0.0.1', () => {
    const { port } = s.address();
    s.close(() => resolve(port));
  });
});

// The server on port, once it answers; close() stops it (and its kernels) and waits for it.
async function server(jupyter, port, token) {
  const args = ['notebook', '--no-browser', '--ip=127.0.0.1', `--port=${port}`, '--port-retries=0',
                `--NotebookApp.token=${token}`, `--notebook-dir=${jupyter.home}`];
  if (process.getuid?.() === 0) args.push('--allow-root');
  const child = spawn('jupyter', args, { env: jupyter.env, stdio: ['ignore', 'ignore', 'pipe'] });
  let said = '';
  child.stderr.on('data', (d) => { said += d; });
  const gone = new Promise((r) => child.once('exit', r));
  const close = async () => {
    if (child.exitCode === null && child.signalCode === null) {
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 10000);
      await gone;
      clearTimeout(timer);
    }
  };
  const t0 = Date.now();
  for (;;) {
    if (child.exitCode !== null) throw new Error(`the notebook server ended: ${said.slice(-2000)}`);
    const ok = await fetch(`http://127.0.0.1:${port}/api/status?token=${token}`).then((r) => r.ok, () => false);
    if (ok) return { close };
    if (Date.now() - t0 > TIMEOUT) {
      await close();
      throw new Error(`the notebook server did not answer in ${TIMEOUT} ms: ${said.slice(-2000)}`);
    }
    await new Promise((r) => setTimeout(r, 200));
  }
}

run('notebook_server_test', async ({ browser, check }) => {
  const [posePath, moduleArg] = process.argv.slice(4);
  if (!posePath || !moduleArg) throw new Error('usage: notebook_server_test.js BUILD_WEB REFS_DIR KVO_POSE MODULE_DIR');
  const jupyter = jupyterHome(path.resolve(moduleArg));
  let nbServer = null;
  try {
    fs.writeFileSync(path.join(jupyter.home, 'view.ipynb'), notebook(['import kvo', 'kvo.view("x*2 3 +*2", dql_deg=4)']));
    const token = 'kvo' + Date.now();
    const port = await freePort();
    nbServer = await server(jupyter, port, token);
    const page = await browser.newPage();
    page.setDefaultTimeout(TIMEOUT);
    await page.goto(`http://127.0.0.1:${port}/notebooks/view.ipynb?token=${token}`, { waitUntil: 'load' });
    await page.waitForFunction(() => window.Jupyter && Jupyter.notebook && Jupyter.notebook.kernel &&
                                     Jupyter.notebook.kernel.is_connected() && Jupyter.notebook.kernel_busy === false);
    // The two cells run as a user runs them: a click in the first, Shift+Enter twice.
    await page.click('.cell .CodeMirror');
    for (let i = 0; i < 2; i++) {
      await page.keyboard.down('Shift');
      await page.keyboard.press('Enter');
      await page.keyboard.up('Shift');
    }
    const handle = await page.waitForSelector('.output_area iframe[sandbox="allow-scripts"]');
    check(true, 'the cell with kvo.view shows its frame');
    const frame = await handle.contentFrame();
    await frame.waitForFunction(() => window.kvoFrames > 0, { polling: 'raf' });
    await settle(frame);
    const text = () => frame.$eval('#kvo-text', (e) => e.textContent);
    check(await text() === poseLines(posePath, 'x*2 3 +*2', null, '4'), 'it draws kvo_pose\'s state');
    const before = await page.evaluate(() => Jupyter.notebook.get_cells().map((c) => [c.cell_type, c.input_prompt_number]));
    const box = await (await frame.$('#kvo-main')).boundingBox();
    await page.mouse.click(box.x + 300, box.y + 200);
    const n = await frame.evaluate(() => window.kvoFrames);
    // y, m, a, b, x are also the notebook's own command keys (cell to code or markdown, a cell
    // above or below, cut): in the frame, they are the viewer's alone.
    await typeKeys(page, ['y', 'x', 'Z']);
    await settle(frame, n);
    check(await text() === poseLines(posePath, 'x*2 3 +*2 y x Z', null, '4'), 'after a click, it takes the keys');
    await new Promise((r) => setTimeout(r, 300));
    const after = await page.evaluate(() => Jupyter.notebook.get_cells().map((c) => [c.cell_type, c.input_prompt_number]));
    check(JSON.stringify(after) === JSON.stringify(before), `the notebook took none of them: ${JSON.stringify(after)}`);
    await page.close();
  } finally {
    if (nbServer) await nbServer.close();
    jupyter.close();
  }
});

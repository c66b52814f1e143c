// SPDX-License-Identifier: MIT
// What the browser tests share: their arguments, a server for the page, a browser, a check that
// counts failures, and an end that always closes what was opened.
//   TEST.js BUILD_WEB REFS_DIR   (REFS_DIR: desktop_refs.js's output)
'use strict';
const fs = require('fs');
const path = require('path');
const { serve } = require('./serve');
const { launch, ENGINE } = require('./browser');

async function run(name, body) {
  const [web, refs] = process.argv.slice(2);
  let server = null, browser = null, failures = 0;
  const t0 = Date.now();
  const ctx = {
    web, refs,
    check(ok, what) {
      if (ok) console.log(`ok   ${what}`);
      else {
        console.log(`FAIL ${what}`);
        failures++;
      }
      return ok;
    },
  };
  try {
    if (!web || !refs) throw new Error(`usage: ${name}.js BUILD_WEB REFS_DIR`);
    if (!fs.existsSync(path.join(web, 'index.html')))
      throw new Error(`${web}/index.html is missing: build the browser version with scripts/web.sh`);
    if (!fs.existsSync(refs)) throw new Error(`no desktop references in ${refs}`);
    server = await serve(web);
    browser = await launch();
    ctx.url = server.url;
    ctx.browser = browser;
    await body(ctx);
  } catch (e) {
    console.log(`FAIL ${e.stack || e}`);
    failures++;
  } finally {
    if (browser) await browser.close().catch(() => {});
    if (server) await server.close();
  }
  console.log(`${name} (${ENGINE}): ${failures ? `${failures} failed` : 'passed'} in ${((Date.now() - t0) / 1000).toFixed(1)} s`);
  process.exit(failures ? 1 : 0);
}

module.exports = { run };

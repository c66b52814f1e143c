// SPDX-License-Identifier: MIT
// A static server for the tests and benchmarks: the files of one folder, GET and HEAD only, on
// 127.0.0.1 (never another interface), at a free port unless one is given. .wasm goes out as
// application/wasm, which WebAssembly.instantiateStreaming insists on.
'use strict';
const fs = require('fs');
const http = require('http');
const path = require('path');

const TYPES = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.css': 'text/css', '.png': 'image/png', '.json': 'application/json', '.data': 'application/octet-stream',
};

function serve(root, port = 0) {
  root = fs.realpathSync(root);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' });
      return res.end();
    }
    let rel;
    try { rel = decodeURIComponent(new URL(req.url, 'http://x').pathname); } catch (e) { rel = null; }
    if (rel !== null && rel.endsWith('/')) rel += 'index.html';
    const file = rel === null ? null : path.join(root, path.normalize(rel));
    let real = null;
    try { real = file && fs.realpathSync(file); } catch (e) { /* missing */ }
    if (!real || !real.startsWith(root + path.sep) || !fs.statSync(real).isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' });
      return res.end('not found\n');
    }
    const body = fs.readFileSync(real);
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(real)] || 'application/octet-stream',
                         'Content-Length': body.length, 'Cache-Control': 'no-store' });
    res.end(req.method === 'HEAD' ? undefined : body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => {
      resolve({ server, url: `http://127.0.0.1:${server.address().port}/`,
                close: () => new Promise((r) => {
                  // Also the sockets a browser opened ahead and never sent a request on, which
                  // close() would otherwise wait for until the request timeout ends them.
                  server.close(r);
                  server.closeAllConnections();
                }) });
    });
  });
}

module.exports = { serve };

// SPDX-License-Identifier: MIT
// Pictures as { w, h, rgb } (rows from the top, 3 bytes a pixel): read from binary PPM (the
// desktop's grabs) and PNG (the browser's screenshots), the overlay's text rows, and the scene
// comparison with the 3x3 neighbourhood rule of tests/picdiff.cpp.
'use strict';
const fs = require('fs');
const zlib = require('zlib');

function parsePpm(buf) {
  // P6, then width, height and maxval as decimal words, # comments allowed, one white space.
  let pos = 2;
  const words = [];
  if (buf[0] !== 0x50 || buf[1] !== 0x36) throw new Error('not a binary PPM picture');
  while (words.length < 3) {
    while (pos < buf.length && /\s/.test(String.fromCharCode(buf[pos]))) pos++;
    if (buf[pos] === 0x23) {
      while (pos < buf.length && buf[pos] !== 0x0a) pos++;
      continue;
    }
    let n = '';
    while (pos < buf.length && buf[pos] >= 0x30 && buf[pos] <= 0x39) n += String.fromCharCode(buf[pos++]);
    if (!n) throw new Error('bad PPM header');
    words.push(Number(n));
  }
  pos++;
  const [w, h, maxval] = words;
  if (maxval !== 255) throw new Error('PPM with maxval ' + maxval);
  const rgb = buf.subarray(pos, pos + 3 * w * h);
  if (rgb.length !== 3 * w * h) throw new Error('short PPM picture');
  return { w, h, rgb: Uint8Array.from(rgb) };
}

function writePpm(path, pic) {
  fs.writeFileSync(path, Buffer.concat([Buffer.from(`P6\n${pic.w} ${pic.h}\n255\n`), Buffer.from(pic.rgb)]));
}

function readPpm(path) {
  return parsePpm(fs.readFileSync(path));
}

// 8-bit RGB or RGBA, not interlaced: what Chromium's screenshots are. Alpha is dropped (the
// canvases are opaque).
function parsePng(buf) {
  if (buf.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG picture');
  let pos = 8, w = 0, h = 0, type = 0;
  const idat = [];
  while (pos < buf.length) {
    const len = buf.readUInt32BE(pos), kind = buf.toString('latin1', pos + 4, pos + 8);
    const data = buf.subarray(pos + 8, pos + 8 + len);
    if (kind === 'IHDR') {
      w = data.readUInt32BE(0);
      h = data.readUInt32BE(4);
      type = data[9];
      if (data[8] !== 8 || (type !== 2 && type !== 6) || data[12] !== 0)
        throw new Error('PNG other than 8-bit RGB(A), not interlaced');
    } else if (kind === 'IDAT') {
      idat.push(data);
    }
    pos += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const bpp = type === 6 ? 4 : 3, stride = w * bpp;
  const cur = new Uint8Array(stride), prev = new Uint8Array(stride);
  const rgb = new Uint8Array(3 * w * h);
  for (let y = 0; y < h; y++) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; i++) {
      const a = i >= bpp ? cur[i - bpp] : 0, b = prev[i], c = i >= bpp ? prev[i - bpp] : 0;
      let v = line[i];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      cur[i] = v & 255;
    }
    for (let x = 0; x < w; x++)
      for (let k = 0; k < 3; k++) rgb[3 * (y * w + x) + k] = cur[x * bpp + k];
    prev.set(cur);
  }
  return { w, h, rgb };
}

function crop(pic, x, y, w, h) {
  const rgb = new Uint8Array(3 * w * h);
  for (let j = 0; j < h; j++)
    rgb.set(pic.rgb.subarray(3 * ((y + j) * pic.w + x), 3 * ((y + j) * pic.w + x + w)), 3 * j * w);
  return { w, h, rgb };
}

// The overlay's four lines: drawText at raster y = H - 15, H - 30, 18 and 3 (render/overlay.cpp)
// with GLUT's 8x13 font, whose glyphs are 14 rows high and stand 3 rows below the raster
// position. Picture rows count from the top: a line at raster y covers rows H-1-(y+10) to
// H-1-(y-3).
function overlayRows(h) {
  return [h - 15, h - 30, 18, 3].map((y) => [h - 1 - (y + 10), h - 1 - (y - 3)]);
}

// The text of the overlay's lines as a mask: 1 where a pixel of a text row is pure black. Text is
// drawn last, without depth test or lighting, in black; the lit scene is never pure black (the
// light model's ambient term), so the mask is the drawn text whatever lies behind it.
function inkMask(pic, rows = overlayRows(pic.h)) {
  const parts = [];
  for (const [top, bottom] of rows)
    for (let y = top; y <= bottom; y++)
      for (let x = 0; x < pic.w; x++) {
        const i = 3 * (y * pic.w + x);
        parts.push(pic.rgb[i] | pic.rgb[i + 1] | pic.rgb[i + 2] ? 0 : 1);
      }
  return Uint8Array.from(parts);
}

// Where two pictures' text differs: the first differing line (1-4) and column, or null.
function textDifference(a, b) {
  const rows = overlayRows(a.h);
  const ma = inkMask(a, rows), mb = inkMask(b, rows);
  let k = 0;
  for (let line = 0; line < rows.length; line++)
    for (let y = rows[line][0]; y <= rows[line][1]; y++)
      for (let x = 0; x < a.w; x++, k++)
        if (ma[k] !== mb[k]) return { line: line + 1, row: y, column: x, char: Math.floor(x / 8) + 1 };
  return null;
}

function equalPictures(a, b) {
  return a.w === b.w && a.h === b.h && Buffer.compare(Buffer.from(a.rgb), Buffer.from(b.rgb)) === 0;
}

// Whether (x, y) of p or one of its up to eight neighbours holds the colour at offset i of q,
// each channel within `levels`.
function nearby(p, x, y, q, i, levels) {
  for (let j = y - 1; j <= y + 1; j++) {
    if (j < 0 || j >= p.h) continue;
    for (let k = x - 1; k <= x + 1; k++) {
      if (k < 0 || k >= p.w) continue;
      const o = 3 * (j * p.w + k);
      if (Math.abs(p.rgb[o] - q.rgb[i]) <= levels && Math.abs(p.rgb[o + 1] - q.rgb[i + 1]) <= levels &&
          Math.abs(p.rgb[o + 2] - q.rgb[i + 2]) <= levels)
        return true;
    }
  }
  return false;
}

// The scene comparison: of the pixels that differ, how many no one-pixel shift explains (tests/
// picdiff.cpp's rule: no pixel in the 3x3 neighbourhood of the same place in B holds A's value
// within `levels` per channel, or none in A holds B's). Text pixels equal in both (the text
// compared exactly first) count for nothing.
function sceneDifference(a, b, levels) {
  if (a.w !== b.w || a.h !== b.h) throw new Error(`sizes differ: ${a.w}x${a.h} and ${b.w}x${b.h}`);
  let differing = 0, unexplained = 0;
  for (let y = 0; y < a.h; y++)
    for (let x = 0; x < a.w; x++) {
      const i = 3 * (y * a.w + x);
      if (a.rgb[i] === b.rgb[i] && a.rgb[i + 1] === b.rgb[i + 1] && a.rgb[i + 2] === b.rgb[i + 2]) continue;
      differing++;
      if (!nearby(b, x, y, a, i, levels) || !nearby(a, x, y, b, i, levels)) unexplained++;
    }
  return { differing, unexplained };
}

module.exports = {
  parsePpm, readPpm, writePpm, parsePng, crop, overlayRows, inkMask, textDifference,
  equalPictures, sceneDifference,
};

// SPDX-License-Identifier: MIT
// Keys by the names kvo_pose --keys gives them (docs/keys.md), and how each is typed: the X keysym
// xdotool sends to the desktop program (scripts/keysyms.txt, as the shell tests type them), and
// the key a browser user presses. A key typed with Shift on a US keyboard is typed with Shift held
// in both, as a user types it.
'use strict';
const fs = require('fs');
const path = require('path');

const SPECIAL = {
  Left: 'ArrowLeft', Right: 'ArrowRight', Up: 'ArrowUp', Down: 'ArrowDown',
  PageUp: 'PageUp', PageDown: 'PageDown', Home: 'Home', End: 'End', Insert: 'Insert',
  Delete: 'Delete', Escape: 'Escape', F1: 'F1',
};
const XSYM = Object.fromEntries(
  fs.readFileSync(path.join(__dirname, '..', '..', '..', 'scripts', 'keysyms.txt'), 'utf8')
    .split('\n').filter((l) => l && !l.startsWith('#')).map((l) => l.split(/\s+/)));

// { name, xdotool, key, shift } for a key name.
function keyOf(name) {
  if (SPECIAL[name]) return { name, xdotool: XSYM[name] || name, key: SPECIAL[name], shift: false };
  if (name.length !== 1) throw new Error(`no such key: ${name}`);
  return { name, xdotool: XSYM[name] || name, key: name, shift: /[A-Z+]/.test(name) };
}

// A script's words; WORD*N is N presses.
function expand(script) {
  const out = [];
  for (const word of script.split(/\s+/).filter(Boolean)) {
    const m = /^(.+)\*(\d+)$/.exec(word);
    for (let i = 0; i < (m ? Number(m[2]) : 1); i++) out.push(m ? m[1] : word);
  }
  return out;
}

// The names in the `--keys` column (the last) of docs/keys.md's tables: `1` ... `6` is a range.
function documentedKeys(path) {
  const names = new Set();
  for (const line of fs.readFileSync(path, 'utf8').split('\n')) {
    if (!line.startsWith('|') || /^\|[-| :]+\|$/.test(line)) continue;
    const cells = line.split('|').slice(1, -1);
    const last = cells[cells.length - 1];
    if (cells.length < 3 || last.trim() === '`--keys`') continue;
    const words = [...last.matchAll(/`([^`]*)`/g)].flatMap((m) => m[1].split(/\s+/).filter(Boolean));
    const range = /`(\d)` \.\.\. `(\d)`/.exec(last);
    if (range) for (let k = Number(range[1]); k <= Number(range[2]); k++) names.add(String(k));
    words.forEach((w) => names.add(w));
  }
  return [...names];
}

module.exports = { keyOf, expand, documentedKeys };

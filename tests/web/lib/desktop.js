// SPDX-License-Identifier: MIT
// The desktop program under the caller's X server (tests/with-xvfb.sh: no window manager), driven
// with xdotool as the end-to-end tests drive it, its windows grabbed with ImageMagick's import.
// Every wait is bounded.
//
// A grab is taken only once it shows what is waited for. The program prints nothing and counts no
// frames, and some keys change nothing a picture shows, so after each key a marker follows that
// changes one overlay field and is then undone: once the field has changed, the key before it has
// been handled (X events are handled in order); once it is back, the frame shows the key's
// outcome and nothing else. The marker is V then v (dQl + 0.5, - 0.5), and for V and v, which
// change dQl themselves, four Left then four Right (AziCam + 2, - 2 degrees): both undo exactly,
// the values being multiples of 0.5, and both act after the key, so a Cartesian key still jogs
// with the dQl from before. The undo is over when the field is back to what it was before the
// key, not merely other than the marked frame's: a frame between two of the four Right presses
// already differs. AziCam prints rounded to the degree, so one Right short of the end (0.5
// degree off) may print the same: there the scene, which V and v leave alone, must also be the
// frame's before the key.
'use strict';
const { spawn, execFileSync } = require('child_process');
const { parsePpm, crop, inkMask, equalPictures } = require('./picture');
const { keyOf } = require('./keys');

const MAIN_TITLE = 'KVO_Visu ZB47';
const HELP_TITLE = 'Aide Robot';
// Overlay fields, as crops of the main window at (0, 0): characters 78-82 of line 1 (dQl) and
// 10-13 of line 3 (AziCam); line 1 in rows 4-17, line 3 in rows 547-560.
const DQL = [77 * 8, 4, 5 * 8, 14];
const AZICAM = [9 * 8, 547, 4 * 8, 14];
// Rows [33, 547) of the main window, between overlay lines 1-2 (rows 4-32) and 3-4 (547-575):
// scene only.
const SCENE_ROWS = [33, 547];

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

function xdotool(...args) {
  return execFileSync('xdotool', args, { encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'] }).trim();
}

function grab(win) {
  return parsePpm(execFileSync('/usr/bin/import', ['-window', String(win), '-depth', '8', 'ppm:-'],
                               { maxBuffer: 1 << 24, stdio: ['ignore', 'pipe', 'ignore'] }));
}

function field(pic, f) {
  return Buffer.from(inkMask(crop(pic, ...f), [[0, f[3] - 1]])).toString('base64');
}

// Whether rows [y0, y1) of two pictures of the same size are identical.
function sameRows(a, b, [y0, y1]) {
  if (a.w !== b.w || a.h !== b.h) return false;
  const s = 3 * a.w;
  return Buffer.compare(a.rgb.subarray(y0 * s, y1 * s), b.rgb.subarray(y0 * s, y1 * s)) === 0;
}

const BACKGROUND = [0xd9, 0xf2, 0xf2];   // the scene's and the help window's clear colour

// Whether each crop [x, y, w, h] of pic holds text: 20 black pixels at least, on the background
// colour, half the crop at least (a window not drawn yet is black all over).
function showsText(pic, crops) {
  return crops.every(([x, y, w, h]) => {
    let ink = 0, paper = 0;
    for (let j = y; j < y + h; j++)
      for (let i = x; i < x + w; i++) {
        const o = 3 * (j * pic.w + i), [r, g, b] = [pic.rgb[o], pic.rgb[o + 1], pic.rgb[o + 2]];
        if (!(r | g | b)) ink++;
        else if (r === BACKGROUND[0] && g === BACKGROUND[1] && b === BACKGROUND[2]) paper++;
      }
    return ink >= 20 && 2 * paper >= w * h;
  });
}

// A drawn main-window frame: text in the first and the last overlay line.
const drawn = (pic) => showsText(pic, [[0, 4, 700, 14], [0, 562, 700, 14]]);

// The start frame drawn after the move to (0, 0): its first row and column, off the screen
// before, are background (the overlay's lines all begin with a blank), not left undrawn.
function drawnAfterMove(pic) {
  if (pic.w !== 720 || pic.h !== 576 || !drawn(pic)) return false;
  const bg = (x, y) => BACKGROUND.every((v, k) => pic.rgb[3 * (y * pic.w + x) + k] === v);
  for (let x = 0; x < pic.w; x++) if (!bg(x, 0)) return false;
  for (let y = 0; y < pic.h; y++) if (!bg(0, y)) return false;
  return true;
}

class Desktop {
  constructor(viewer) {
    this.viewer = viewer;
    this.proc = null;
    this.exit = null;
  }

  async start() {
    this.exit = null;
    this.proc = spawn(this.viewer, [], { stdio: 'ignore' });
    this.proc.on('exit', (code, signal) => { this.exit = { code, signal }; });
    this.win = await this.window(MAIN_TITLE);
    xdotool('windowmove', '--sync', this.win, '0', '0');   // no window manager: it opens at (-1, -1)
    xdotool('windowfocus', '--sync', this.win);   // and keeps the focus: the help window takes none
    this.last = await this.until(drawnAfterMove, 'no first frame');
    return this.last;
  }

  async window(title) {
    for (let i = 0; i < 200; i++) {
      let id = '';
      // Mapped only: a window named but not yet viewable refuses the focus (BadMatch), which a
      // loaded machine shows.
      try {
        id = xdotool('search', '--onlyvisible', '--name', `^${title}$`).split('\n')[0];
      } catch (e) { /* none yet */ }
      if (id) return id;
      if (this.exit) throw new Error(`the desktop program ended (${JSON.stringify(this.exit)})`);
      await sleep(50);
    }
    throw new Error(`no window named ${title}`);
  }

  // Grabs WIN (the main window by default) until test(grab) holds; 10 s at most.
  async until(test, what, win = this.win) {
    for (let i = 0; i < 500; i++) {
      let pic = null;
      try { pic = grab(win); } catch (e) { /* window not mapped yet */ }
      if (pic && test(pic)) return pic;
      if (this.exit) throw new Error(`${what}: the desktop program ended`);
      await sleep(i < 20 ? 5 : 20);
    }
    throw new Error(`${what}: timed out`);
  }

  type(names) {
    xdotool('key', '--delay', '10', ...names.map((n) => keyOf(n).xdotool));
  }

  // Types one key and returns the frame that shows its outcome (see the marker above).
  async key(name) {
    const [marker, undo, f] = name === 'V' || name === 'v' ? [['Left', 'Left', 'Left', 'Left'],
      ['Right', 'Right', 'Right', 'Right'], AZICAM] : [['V'], ['v'], DQL];
    const last = this.last, before = field(last, f);
    this.type([name, ...marker]);
    await this.until((p) => drawn(p) && field(p, f) !== before, `key ${name}: no marker`);
    this.type(undo);
    const undone = f === AZICAM ? (p) => field(p, f) === before && sameRows(p, last, SCENE_ROWS)
                                : (p) => field(p, f) === before;
    this.last = await this.until((p) => drawn(p) && undone(p), `key ${name}: no undo`);
    return this.last;
  }

  async keys(names) {
    for (const n of names) await this.key(n);
    return this.last;
  }

  // Opens the help window with the right-button menu and returns its picture once its first and
  // last lines are drawn, and, given the picture it must show, once it shows that.
  async openHelp(expected = null) {
    // The menu pops up at the pointer: below and right of where the help window will stand
    // (420x335 at 0, 0), so that a popup not yet unmapped cannot show in the help window's grab.
    xdotool('mousemove', '560', '420', 'click', '3', 'mousemove', '580', '432', 'click', '1');
    const help = await this.window(HELP_TITLE);
    xdotool('windowmove', '--sync', help, '0', '0');
    // Help lines 1 and 21 (at y = H - 15 and H - 315), and the first row, off the screen before
    // the move, drawn (the window is drawn whole at each redraw).
    const bg = (p, x) => BACKGROUND.every((v, k) => p.rgb[3 * x + k] === v);
    let last = null;
    try {
      return await this.until((p) => {
        last = p;
        return p.w === 420 && p.h === 335 &&
          showsText(p, [[0, 4, 400, 14], [0, 304, 400, 14]]) &&
          [...Array(p.w).keys()].every((x) => bg(p, x)) && (!expected || equalPictures(p, expected));
      }, 'no help window', help);
    } catch (e) {
      if (last && expected) e.help = last;   // what it showed instead, for the caller to keep
      throw e;
    }
  }

  async stop() {
    if (!this.proc || this.exit) return;
    try {
      xdotool('windowfocus', '--sync', this.win);
      xdotool('key', 'Escape');
    } catch (e) { /* the window is gone already */ }
    for (let i = 0; i < 100 && !this.exit; i++) await sleep(50);
    if (!this.exit) this.proc.kill();
  }
}

module.exports = { Desktop };

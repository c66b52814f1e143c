// SPDX-License-Identifier: MIT
// What a notebook shows of kvo.movie(None, ...): the HTML of Movie._repr_html_ for each format,
// loaded in the browser (KVO_BROWSER, as the other tests), plays: the video's or the image's size
// is the movie's, a video lasts its frames' time, and its first frame drawn into a canvas is the
// picture kvo.picture draws for the start state (mean error under 3 levels a channel: the lossy
// codecs and the browser's own colour conversion).
//   movie_test.js PYTHON   (PYTHONPATH: the folder holding the module kvo)
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { spawnSync } = require('child_process');
const { launch } = require('./lib/browser');

// Per format: a page holding the movie's HTML, and the start frame as a PNG data: URL.
const MAKE = `
import base64, json, os, sys, kvo
out, made = sys.argv[1], {}
start = base64.b64encode(kvo.picture()._repr_png_()).decode()
for f in ["gif", "mp4", "webm", "webp"]:
    m = kvo.movie(None, keys="x x x y y", format=f, delay_ms=200)
    page = os.path.join(out, f + ".html")
    with open(page, "w") as h:
        h.write("<!DOCTYPE html><html><body>" + m._repr_html_() + "</body></html>")
    made[f] = {"page": page, "frames": m.frames, "delay": m.delay_ms, "w": m.width, "h": m.height}
print(json.dumps({"movies": made, "start": "data:image/png;base64," + start}))
`;

async function main() {
  const python = process.argv[2];
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'kvo-movie-'));
  let browser = null, failures = 0;
  const check = (ok, what) => {
    console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
    if (!ok) failures++;
  };
  try {
    const made = spawnSync(python, ['-c', MAKE, dir], { encoding: 'utf8' });
    if (made.status !== 0) throw new Error(`the movies could not be made: ${made.stderr}`);
    const { movies, start } = JSON.parse(made.stdout);
    browser = await launch();
    const page = await browser.newPage();
    for (const [format, m] of Object.entries(movies)) {
      await page.goto('file://' + m.page, { waitUntil: 'load' });
      const got = await page.evaluate(async (start) => {
        const video = document.querySelector('video'), img = document.querySelector('img');
        const shown = video || img;
        if (video) {
          video.pause();
          if (video.readyState < 2)
            await new Promise((ok, fail) => {
              video.addEventListener('loadeddata', ok);
              video.addEventListener('error', () => fail(new Error(`video error ${video.error.code}`)));
            });
          const seeked = new Promise((ok) => video.addEventListener('seeked', ok, { once: true }));
          video.currentTime = 0;
          await seeked;
        } else {
          await img.decode();
        }
        const w = video ? video.videoWidth : img.naturalWidth;
        const h = video ? video.videoHeight : img.naturalHeight;
        const draw = (what) => {
          const c = document.createElement('canvas');
          c.width = w, c.height = h;
          const g = c.getContext('2d');
          g.drawImage(what, 0, 0, w, h);
          return g.getImageData(0, 0, w, h).data;
        };
        const want = new Image();
        want.src = start;
        await want.decode();
        const a = draw(shown), b = draw(want);
        let sum = 0;
        for (let i = 0; i < a.length; i += 4)
          sum += Math.abs(a[i] - b[i]) + Math.abs(a[i + 1] - b[i + 1]) + Math.abs(a[i + 2] - b[i + 2]);
        return { tag: shown.tagName, w, h, duration: video ? video.duration : null,
                 error: sum / (3 * w * h) };
      }, start);
      check(got.w === m.w && got.h === m.h, `${format}: shown at ${got.w}x${got.h}`);
      check(got.tag === (format === 'gif' || format === 'webp' ? 'IMG' : 'VIDEO'),
            `${format}: shown as ${got.tag}`);
      if (got.duration !== null) {
        const want = (m.frames * m.delay) / 1000;
        check(Math.abs(got.duration - want) < 0.05, `${format}: lasts ${got.duration} s of ${want}`);
      }
      check(got.error < 3, `${format}: the first frame is the start picture (${got.error.toFixed(2)})`);
    }
  } catch (e) {
    check(false, e.stack || String(e));
  } finally {
    if (browser) await browser.close().catch(() => {});
    fs.rmSync(dir, { recursive: true, force: true });
  }
  console.log(`movie_test: ${failures ? `${failures} failed` : 'passed'}`);
  process.exit(failures ? 1 : 0);
}

main();

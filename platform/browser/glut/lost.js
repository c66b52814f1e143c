// SPDX-License-Identifier: MIT
// The page side of a lost WebGL context, as an Emscripten JS library:
// platform/browser/gl/webgl_context.js says when the browser takes a window's context away and when
// it is back; the program is told (platform/browser/glut/glut.cpp), so the window waits to be drawn
// while keys still act, and is drawn again on its return. A context that is not back within WAIT_MS
// gets a message over its window, #ID-lost (ID the canvas's id), with a "Relancer" control that
// loads the viewer again; a late return takes the message away.
var LibraryKvoLost = {
  $KVOLOST: {
    WAIT_MS: 5000,   // a GPU process that restarts gives its contexts back within about a second
    timers: {},      // GLUT id -> the pending timeout of a lost context

    changed: function(id, lost) {
      KVOG.call(_kvoglutContextLost, id, lost);
      clearTimeout(KVOLOST.timers[id]);
      delete KVOLOST.timers[id];
      if (lost) KVOLOST.timers[id] = setTimeout(KVOLOST.tooLong, KVOLOST.WAIT_MS, id);
      else KVOLOST.show(id, false);
    },

    tooLong: function(id) {
      delete KVOLOST.timers[id];
      if (!KVOG.ended && KVOGL.lost(id)) KVOLOST.show(id, true);
    },

    show: function(id, on) {
      var w = KVOG.wins[id];
      if (!w) return;
      var note = document.getElementById(w.canvas.id + '-lost');
      if (!on) {
        if (note) note.style.display = 'none';
        return;
      }
      if (!note) {
        note = document.createElement('div');
        note.id = w.canvas.id + '-lost';
        note.className = 'kvo-lost';
        note.setAttribute('role', 'alert');
        var text = document.createElement('p');
        text.textContent = 'Affichage perdu : le navigateur a retir\u00E9 le contexte WebGL de ' +
                           'cette fen\u00EAtre et ne l\u2019a pas rendu.';
        var again = document.createElement('button');
        again.type = 'button';
        again.id = w.canvas.id + '-lost-restart';
        again.textContent = 'Relancer';
        again.addEventListener('click', function() { location.reload(); });
        note.appendChild(text);
        note.appendChild(again);
        w.panel.appendChild(note);
      }
      // Over the canvas, which shows nothing while its context is away: its box as drawn, which
      // the whole-pixel scaling's transform may make smaller than its layout box.
      var s = note.style, p = w.panel;
      p.style.position = 'relative';
      var c = w.canvas.getBoundingClientRect(), b = p.getBoundingClientRect();
      s.position = 'absolute';
      s.left = (c.left - b.left - p.clientLeft) + 'px', s.top = (c.top - b.top - p.clientTop) + 'px';
      s.width = c.width + 'px', s.height = c.height + 'px';
      s.boxSizing = 'border-box', s.padding = '16px', s.background = '#eee';
      s.display = 'flex', s.flexDirection = 'column', s.alignItems = 'center';
      s.justifyContent = 'center', s.textAlign = 'center';
    }
  }
};

mergeInto(LibraryManager.library, LibraryKvoLost);

// SPDX-License-Identifier: MIT
// The page side of the GLUT subset (platform/browser/glut/glut.cpp), as an Emscripten JS library:
// windows as captioned canvases in #kvo-desk, the menu as #kvo-menu, keys and the mouse from the
// canvas that has the focus, redisplays in animation frames. The first window's canvas is
// #kvo-main; the next one's #kvo-help, with its close control #kvo-help-close. window.kvoFrames
// counts the first window's buffer swaps that drew; when the program ends, window.kvoEnded turns
// true and a 'kvo-ended' event goes to window.
var LibraryKvoGlut = {
  $KVOG__deps: ['$KVOGL', '$KVOLOST'],
  $KVOG__postset: "Module['kvoEnd'] = function() { KVOG.end(); };",
  $KVOG: {
    wins: {},          // GLUT id -> {canvas, panel, pointer}; menus and labels are glut.cpp's
    firstId: 0,
    frame: 0,          // pending animation frame
    ended: false,
    menuFor: null,     // the window whose menu is open
    menuId: 0,

    // Keys by KeyboardEvent.key: GLUT's special-key codes, and the named keys that GLUT reports
    // as characters. Looked up per key press, so built once.
    specialKeys: {
      ArrowLeft: 100, ArrowUp: 101, ArrowRight: 102, ArrowDown: 103,
      PageUp: 104, PageDown: 105, Home: 106, End: 107, Insert: 108
    },
    namedKeys: {Escape: 27, Delete: 127, Backspace: 8, Enter: 13},
    // Windows-1252's 0x80-0x9F as Unicode characters (the undefined bytes as themselves).
    high: '\u20AC\u0081\u201A\u0192\u201E\u2026\u2020\u2021\u02C6\u2030\u0160\u2039' +
          '\u0152\u008D\u017D\u008F\u0090\u2018\u2019\u201C\u201D\u2022\u2013\u2014' +
          '\u02DC\u2122\u0161\u203A\u0153\u009D\u017E\u0178',
    SPECIAL: 0x100,    // keyOf's flag for a special key

    // Every call into the program, f(a1, ... a5) with its arguments passed along rather than
    // closed over (no closure per event): nothing once it has ended; its exit ends the page's part.
    call: function(f, a1, a2, a3, a4, a5) {
      if (KVOG.ended) return;
      try {
        f(a1, a2, a3, a4, a5);
      } catch (e) {
        if (e instanceof ExitStatus || e === 'unwind') return;
        throw e;
      }
    },

    end: function() {
      if (KVOG.ended) return;
      KVOG.ended = true;
      if (KVOG.frame) cancelAnimationFrame(KVOG.frame);
      KVOG.frame = 0;
      KVOG.closeMenu();
      for (var id in KVOG.wins) KVOG.wins[id].panel.style.display = 'none';
      window.kvoEnded = true;
      window.dispatchEvent(new Event('kvo-ended'));
    },

    // The page's part before a close control ends the program: closing(id, control, end), which
    // calls end() when the close goes ahead (at once, or once the user has confirmed it). Null:
    // the close ends it at once, as freeglut's default action does.
    closing: null,

    closeWindow: function(id, control) {
      var end = function() { KVOG.call(_kvoglutClose, id); };
      if (KVOG.closing && !KVOG.ended) KVOG.closing(id, control, end);
      else end();
    },

    // A key as keyOf reports it, to window id's keyboard or special-key callback, the pointer
    // at (x, y) in the window.
    sendKey: function(id, key, x, y) {
      if (key & KVOG.SPECIAL) KVOG.call(_kvoglutSpecial, id, key - KVOG.SPECIAL, x, y);
      else KVOG.call(_kvoglutKeyboard, id, key, x, y);
    },

    // The menu attached to window id's right button; 0 for none, or once the program has ended.
    rightMenu: function(id) {
      return KVOG.ended || !KVOG.wins[id] ? 0 : _kvoglutMenuAttached(id, 2);
    },

    // Windows-1252 text from the program's bytes.
    text: function(ptr) {
      var end = ptr;
      while (HEAPU8[end]) ++end;
      return new TextDecoder('windows-1252').decode(HEAPU8.subarray(ptr, end));
    },

    // The Windows-1252 byte of a one-character key, or -1.
    byteOf: function(ch) {
      if (ch.length !== 1) return -1;
      var u = ch.charCodeAt(0);
      if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
      var k = KVOG.high.indexOf(ch);
      return k < 0 ? -1 : 0x80 + k;
    },

    // A key event as GLUT reports it: the character's byte, SPECIAL + the special key's code,
    // or -1 for keys it leaves alone.
    keyOf: function(e) {
      // The browser's shortcuts stay the browser's; AltGr (Ctrl+Alt on some systems) types.
      var altGr = e.getModifierState && e.getModifierState('AltGraph');
      if ((e.ctrlKey || e.altKey || e.metaKey) && !altGr) return -1;
      if (KVOG.specialKeys.hasOwnProperty(e.key)) return KVOG.SPECIAL + KVOG.specialKeys[e.key];
      if (KVOG.namedKeys.hasOwnProperty(e.key)) return KVOG.namedKeys[e.key];
      var b = KVOG.byteOf(e.key);
      return b > 0 ? b : -1;
    },

    // The pointer in the canvas's pixels, origin top left, as GLUT gives it.
    at: function(canvas, e) {
      var r = canvas.getBoundingClientRect();
      if (!r.width || !r.height) return [0, 0];
      return [Math.floor((e.clientX - r.left) * canvas.width / r.width),
              Math.floor((e.clientY - r.top) * canvas.height / r.height)];
    },

    // Whole-factor scaling on dense screens: the backing store keeps the window's pixels, each
    // shown as k x k device pixels, k the largest whole number up to devicePixelRatio at which
    // the canvas fits the desk's width (1 at least). Where one canvas pixel is not a whole number
    // of CSS pixels (devicePixelRatio 1.25, 1.5, 1.75...), layout sizes and places boxes in
    // 1/64 CSS pixel and the browser would resample the canvas, dropping rows of the 8x13 font:
    // there the canvas is laid out at one CSS pixel per pixel, shrunk by a transform (exact in
    // floating point) to k / devicePixelRatio, its layout footprint cut to that size by negative
    // margins, and moved by less than a device pixel so that its corner is on a whole one.
    // Where the page asks the first window to fill its room (the desk's CSS property --kvo-fill
    // is 1, as on phones), k is instead what fills the desk's width and the height below the
    // canvas's top: a whole number where that covers 90% of the room, else the fraction that
    // makes the canvas a whole number of device pixels wide (the browser then picks the nearest
    // pixel; the page text carries the overlay's lines).
    fit: function(canvas) {
      var dpr = window.devicePixelRatio || 1, k = Math.max(1, Math.floor(dpr + 1e-9));
      var desk = document.getElementById('kvo-desk') || document.body;
      var room = desk.clientWidth - 2;   // the panel's border
      var st = canvas.style;
      st.transform = st.transformOrigin = st.marginRight = st.marginBottom = '';
      st.width = canvas.width + 'px';
      st.height = canvas.height + 'px';
      if (canvas.id === 'kvo-main' && getComputedStyle(desk).getPropertyValue('--kvo-fill').trim() === '1')
        k = KVOG.filling(canvas, room, dpr);
      else
        while (k > 1 && canvas.width * k / dpr > room) --k;
      var s = k / dpr;
      if (s === 1) return;   // k = devicePixelRatio: whole CSS pixels, whole device pixels
      st.transformOrigin = '0 0';
      st.marginRight = (canvas.width * (s - 1)) + 'px';
      st.marginBottom = (canvas.height * (s - 1)) + 'px';
      st.transform = 'scale(' + s + ')';
      var r = canvas.getBoundingClientRect();
      var x = (r.left + window.scrollX) * dpr, y = (r.top + window.scrollY) * dpr;
      var dx = (Math.round(x) - x) / dpr, dy = (Math.round(y) - y) / dpr;
      st.transform = 'translate(' + dx + 'px, ' + dy + 'px) scale(' + s + ')';
    },

    // Device pixels per canvas pixel that fill room CSS pixels across and the window's height
    // below the canvas's top, less 4 CSS pixels (the panel's lower border and the page's margin).
    filling: function(canvas, room, dpr) {
      var top = canvas.getBoundingClientRect().top + window.scrollY;
      var high = window.innerHeight - top - 4;
      var fill = Math.min(room / canvas.width, high / canvas.height) * dpr;
      var k = Math.floor(fill + 1e-9);
      if (k >= 1 && k / fill >= 0.9) return k;
      return Math.max(1, Math.floor(fill * canvas.width)) / canvas.width;
    },

    fitAll: function() {
      for (var w in KVOG.wins) KVOG.fit(KVOG.wins[w].canvas);
    },

    menuElement: function() {
      var el = document.getElementById('kvo-menu');
      if (el) return el;
      el = document.createElement('div');
      el.id = 'kvo-menu';
      el.setAttribute('role', 'menu');
      el.style.display = 'none';
      // Only a click on an entry chooses: the menu's frame around its entries (border, padding)
      // chooses nothing, as a GLUT menu calls back only for the entry under the pointer.
      el.addEventListener('click', function(e) {
        var entries = el.querySelectorAll('.kvo-menu-entry');
        var target = e.target.closest ? e.target.closest('.kvo-menu-entry') : null;
        if (!target) return;
        var item = Array.prototype.indexOf.call(entries, target) + 1;
        var id = KVOG.menuFor, menu = KVOG.menuId;
        KVOG.closeMenu();
        if (KVOG.wins[id]) KVOG.wins[id].canvas.focus({preventScroll: true});
        KVOG.call(_kvoglutMenu, id, menu, item);
      });
      el.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      // The focus stays on the canvas the menu was opened from, as the window keeps it.
      el.addEventListener('mousedown', function(e) { e.preventDefault(); });
      // Beside the windows, inside whatever part of the page holds them (its main landmark).
      var desk = document.getElementById('kvo-desk');
      (desk && desk.parentNode ? desk.parentNode : document.body).appendChild(el);
      document.addEventListener('mousedown', function(e) {
        if (KVOG.menuFor !== null && !el.contains(e.target)) KVOG.closeMenu();
      }, true);
      return el;
    },

    openMenu: function(id, menu, e) {
      var el = KVOG.menuElement();
      el.textContent = '';
      for (var item = 1, n = _kvoglutMenuCount(menu); item <= n; ++item) {
        var entry = document.createElement('div');
        entry.className = 'kvo-menu-entry';
        entry.setAttribute('role', 'menuitem');
        entry.textContent = KVOG.text(_kvoglutMenuLabel(menu, item));
        el.appendChild(entry);
      }
      el.style.position = 'absolute';
      el.style.left = (e.pageX) + 'px';
      el.style.top = (e.pageY) + 'px';
      el.style.display = 'block';
      KVOG.menuFor = id;
      KVOG.menuId = menu;
    },

    closeMenu: function() {
      var el = document.getElementById('kvo-menu');
      if (el) el.style.display = 'none';
      KVOG.menuFor = null;
    },

    // The animation frame's callback, one function for every frame.
    onFrame: function() {
      KVOG.frame = 0;
      KVOG.call(_kvoglutFrame);
    },

    listen: function(id, canvas) {
      canvas.addEventListener('keydown', function(e) {
        if (KVOG.ended) return;
        if (KVOG.menuFor !== null) {   // an open menu takes Escape and nothing else
          if (e.key === 'Escape') KVOG.closeMenu(), e.preventDefault();
          return;
        }
        var key = KVOG.keyOf(e);
        if (key < 0) return;
        e.preventDefault();
        var w = KVOG.wins[id], x = w ? w.pointer[0] : 0, y = w ? w.pointer[1] : 0;
        KVOG.sendKey(id, key, x, y);
      });
      // Keys carry the pointer's last place in the canvas, (0, 0) before it has been there.
      canvas.addEventListener('mousemove', function(e) {
        if (KVOG.wins[id]) KVOG.wins[id].pointer = KVOG.at(canvas, e);
      });
      canvas.addEventListener('mousedown', function(e) {
        canvas.focus({preventScroll: true});
        var p = KVOG.at(canvas, e);
        if (KVOG.wins[id]) KVOG.wins[id].pointer = p;
        if (e.button <= 2) KVOG.call(_kvoglutMouse, id, e.button, 0, p[0], p[1]);
      });
      canvas.addEventListener('mouseup', function(e) {
        var p = KVOG.at(canvas, e);
        if (e.button <= 2) KVOG.call(_kvoglutMouse, id, e.button, 1, p[0], p[1]);
      });
      canvas.addEventListener('contextmenu', function(e) {
        e.preventDefault();
        var menu = KVOG.rightMenu(id);
        if (menu) KVOG.openMenu(id, menu, e);
      });
    }
  },

  kvoglutPageCreateWindow: function(id, title, width, height) {
    var first = !KVOG.firstId;
    var name = first ? 'kvo-main' : (document.getElementById('kvo-help') ? 'kvo-win-' + id
                                                                        : 'kvo-help');
    var desk = document.getElementById('kvo-desk') || document.body;
    var panel = document.createElement('section');
    panel.className = 'kvo-window';
    panel.id = name + '-window';
    var caption = document.createElement('div');
    caption.className = 'kvo-caption';
    var label = document.createElement('span');
    label.className = 'kvo-title';
    label.textContent = KVOG.text(title);
    var close = document.createElement('button');
    close.className = 'kvo-close';
    close.id = name + '-close';
    close.type = 'button';
    close.title = 'Fermer';
    close.setAttribute('aria-label', 'Fermer');
    close.textContent = '\u00D7';
    close.addEventListener('click', function() { KVOG.closeWindow(id, close); });
    caption.appendChild(label);
    caption.appendChild(close);
    var canvas = document.createElement('canvas');
    canvas.id = name;
    canvas.width = width;
    canvas.height = height;
    canvas.tabIndex = 0;
    canvas.style.imageRendering = 'pixelated';
    panel.appendChild(caption);
    panel.appendChild(canvas);
    desk.appendChild(panel);
    KVOG.fit(canvas);   // placed: its position is known
    if (!KVOGL.attach(id, canvas, KVOLOST.changed)) {
      desk.removeChild(panel);
      // No WebGL for this window: the page's error box says so and what to do, in the page's
      // words (index.html's Module.kvoNoWebGL), instead of a window that never draws.
      var box = document.getElementById('kvo-error'), status = document.getElementById('kvo-status');
      if (box && box.hidden) {
        box.textContent = Module['kvoNoWebGL'] || 'WebGL indisponible : pas de dessin possible.';
        box.hidden = false;
      }
      if (status) status.style.display = 'none';
      return 0;
    }
    KVOG.wins[id] = {canvas: canvas, panel: panel, pointer: [0, 0]};
    KVOG.listen(id, canvas);
    if (first) {
      KVOG.firstId = id;
      window.addEventListener('resize', KVOG.fitAll);
      // Only the top page takes the keys as it loads: in a frame the page around it keeps them
      // until a click in the viewer.
      if (window.self === window.top) canvas.focus({preventScroll: true});
    }
    return 1;
  },

  kvoglutPageDestroyWindow: function(id) {
    var w = KVOG.wins[id];
    if (!w) return;
    if (KVOG.menuFor === id) KVOG.closeMenu();
    KVOGL.detach(id);
    if (w.panel.parentNode) w.panel.parentNode.removeChild(w.panel);
    delete KVOG.wins[id];
  },

  kvoglutPageRequestFrame: function() {
    if (KVOG.frame || KVOG.ended) return;
    KVOG.frame = requestAnimationFrame(KVOG.onFrame);
  },

  kvoglutPageSwapped: function(id) {
    // Only frames that were drawn: none while the context is lost.
    if (id === KVOG.firstId && !KVOGL.lost(id)) window.kvoFrames = (window.kvoFrames || 0) + 1;
  },

  // An open menu shows a relabelled entry at once; a closed one reads its labels when shown.
  kvoglutPageMenuChanged: function(menu, item) {
    if (KVOG.menuFor === null || KVOG.menuId !== menu) return;
    var entries = document.querySelectorAll('#kvo-menu .kvo-menu-entry');
    if (entries[item - 1]) entries[item - 1].textContent = KVOG.text(_kvoglutMenuLabel(menu, item));
  }
};

autoAddDeps(LibraryKvoGlut, '$KVOG');
mergeInto(LibraryManager.library, LibraryKvoGlut);

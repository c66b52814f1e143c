// SPDX-License-Identifier: MIT
// The page around the viewer (web/page/page.cpp), as an Emscripten JS library on the GLUT subset's
// page side (platform/browser/glut/glut.js): the link to a state and its control #kvo-link, the
// drawings over the arm (#kvo-drawings: the ellipsoid, the singular configurations, the frames),
// the overlay's lines as the page text #kvo-text and the help panel's own text, the key pad #kvo-pad
// (its key buttons made from the viewer's key table, each one's data-key a kvo_pose key name,
// sent where the keyboard's keys go, repeated while held; the selected joint's button pressed), a
// long press on the main window for the menu, names for the canvases, the hint when keys are
// typed while the main window does not have the focus, the windows' close controls: the state's
// link kept in the address before the viewer ends, a question first on touch screens; and the
// panel "Pourquoi ?" #kvo-why with its control #kvo-why-toggle (not shown at start, nor computed,
// unless the link says why=1).
// index.html holds the elements; Module.postRun calls kvoPageOpen once main has made the
// windows, before the first frame.
var LibraryKvoPage = {
  $KVOPAGE__deps: ['$KVOG'],
  $KVOPAGE__postset: "Module['kvoPageOpen'] = function() { KVOPAGE.open(); };",
  $KVOPAGE: {
    main: 0,
    press: null,   // the long press under way: {timer, x, y, opened}
    LONG_PRESS_MS: 500,
    // A held pad button repeats its key as a held key of the keyboard does, at the usual
    // desktops' delay and rate (the browser does not tell the system's own): the first repeat
    // 500 ms after the press, then 30 a second.
    REPEAT_DELAY_MS: 500,
    REPEAT_MS: 33,
    held: null,    // the pad button held down: {button, timer}
    joints: [],    // the pad's buttons 1 to 7, and the joint marked pressed among them
    marked: 0,
    CLOSE_QUESTION: 'Fermer la fenêtre termine la visu : continuer ?',
    RIGHT_CLICK: 'Clic droit pour menu contextuel',
    LONG_PRESS: 'Appui long pour menu contextuel',

    el: function(id) { return document.getElementById(id); },

    say: function(id, text) {
      var e = KVOPAGE.el(id);
      if (!e) return;
      e.textContent = text;
      e.hidden = !text;
    },

    open: function() {
      KVOPAGE.startLink();
      KVOPAGE.main = _kvoPageMainWindow();
      var canvas = KVOPAGE.el('kvo-main');
      if (canvas) {
        canvas.setAttribute('role', 'application');
        canvas.setAttribute('aria-label', 'KVO_Visu ZB47 : le bras robot, commandé au clavier ' +
                            'quand cette fenêtre a le focus');
        canvas.setAttribute('aria-describedby', 'kvo-text');
        canvas.addEventListener('focus', function() { KVOPAGE.say('kvo-hint', ''); });
        KVOPAGE.longPress(canvas);
      }
      KVOPAGE.pad();
      KVOPAGE.markJoint();
      KVOG.closing = KVOPAGE.closing;
      KVOPAGE.why();
      KVOPAGE.drawings();
      var link = KVOPAGE.el('kvo-link');
      if (link) link.addEventListener('click', KVOPAGE.giveLink);
      document.addEventListener('keydown', KVOPAGE.strayKey);
      // After the main window's own listener has applied the key (the event bubbles up here).
      document.addEventListener('keydown', KVOPAGE.markJoint);
      var desk = KVOPAGE.el('kvo-desk');
      if (desk) new MutationObserver(KVOPAGE.helpPanel).observe(desk, {childList: true});
      window.addEventListener('kvo-ended', function() {
        ['kvo-pad', 'kvo-tools', 'kvo-hint', 'kvo-why'].forEach(function(id) {
          var e = KVOPAGE.el(id);
          if (e) e.hidden = true;
        });
      });
    },

    // The address's link, read by the program before its first frame; without one, the state
    // block #kvo-state (a <script type="text/plain"> holding a link's part after '#'), which a
    // srcdoc frame gives since its address takes no hash.
    startLink: function() {
      var hash = location.hash.replace(/^#/, ''), size = _kvoPageLinkSize();
      var state = KVOPAGE.el('kvo-state');
      if (!hash && state) hash = state.textContent.trim();
      var status, note;
      if (lengthBytesUTF8(hash) >= size) {
        stringToUTF8('', _kvoPageLinkBuffer(), size);
        _kvoPageStart();   // the start state, with the callbacks wrapped
        status = -1;
        note = 'le lien est trop long (plus de ' + size + ' octets).';
      } else {
        stringToUTF8(hash, _kvoPageLinkBuffer(), size);
        status = _kvoPageStart();
        note = UTF8ToString(_kvoPageMessage());
      }
      if (status < 0)
        KVOPAGE.say('kvo-notice', 'Lien refusé : ' + note +
                    ' Le visualiseur s\u2019ouvre dans son état de départ.');
      else
        KVOPAGE.say('kvo-notice', note ? 'Lien : ' + note : '');
    },

    // The coarse pointer of a touch screen: fingers, not a mouse.
    touch: function() {
      return !!(window.matchMedia && matchMedia('(pointer: coarse)').matches);
    },

    // The present state's link written into the address, in place of the one the page opened
    // with (no new history entry, no hashchange): a reload, or "Relancer" once the viewer has
    // ended, comes back to this state. Nothing when the session is too long for a link.
    keepState: function() {
      var fragment = UTF8ToString(_kvoPageLink());
      if (!fragment || !window.history || !history.replaceState) return;
      try {
        history.replaceState(history.state, '', location.href.replace(/#.*$/, '') + '#' + fragment);
      } catch (e) { /* an address the browser will not change (a sandboxed frame): kept as it is */ }
    },

    // A window's close control (KVOG.closing): closing a window ends the viewer, as on the
    // desktop, with the state kept in the address first. With a finger, where the control is
    // easy to touch by mistake, the page asks once, in a box over the window.
    closing: function(id, control, end) {
      var go = function() {
        KVOPAGE.keepState();
        end();
      };
      var panel = control && control.closest ? control.closest('.kvo-window') : null;
      if (!KVOPAGE.touch() || !panel) return go();
      if (panel.querySelector('.kvo-confirm')) return;   // already asked
      var box = document.createElement('div');
      box.className = 'kvo-confirm';
      box.setAttribute('role', 'alertdialog');
      box.id = panel.id + '-confirm';
      var question = document.createElement('p');
      question.id = box.id + '-text';
      question.textContent = KVOPAGE.CLOSE_QUESTION;
      box.setAttribute('aria-labelledby', question.id);
      var yes = document.createElement('button'), no = document.createElement('button');
      yes.type = no.type = 'button';
      yes.textContent = 'Continuer';
      no.textContent = 'Annuler';
      yes.className = 'kvo-confirm-yes';
      no.className = 'kvo-confirm-no';
      yes.addEventListener('click', function() {
        if (box.parentNode) box.parentNode.removeChild(box);
        go();
      });
      no.addEventListener('click', function() {
        if (box.parentNode) box.parentNode.removeChild(box);
        control.focus({preventScroll: true});
      });
      box.appendChild(question);
      box.appendChild(yes);
      box.appendChild(no);
      panel.appendChild(box);
      no.focus({preventScroll: true});
    },

    // The pad's joint buttons 1 to 7: the one that + and - turn is pressed. Once per key: only
    // a change of joint touches the buttons.
    markJoint: function() {
      if (KVOG.ended) return;
      var joint = _kvoPageSelectedJoint();
      if (joint === KVOPAGE.marked) return;
      KVOPAGE.marked = joint;
      for (var i = 0; i < KVOPAGE.joints.length; ++i) {
        var b = KVOPAGE.joints[i];
        b.setAttribute('aria-pressed', String(b.getAttribute('data-key') === String(joint)));
      }
    },

    // The pad's control tells whether the pad is shown, whatever showed it (the control, or a
    // touch screen's own rule).
    markToggle: function() {
      var pad = KVOPAGE.el('kvo-pad'), toggle = KVOPAGE.el('kvo-pad-toggle');
      if (pad && toggle)
        toggle.setAttribute('aria-expanded', String(getComputedStyle(pad).display !== 'none'));
    },

    // The address of the page around the frame, as its snippet gives it in the query parameter
    // page= (README.md): the links then open that page, which hands its own link on to the
    // frame. "" without it, or for an address that is not http(s).
    coursePage: function() {
      var m = /[?&]page=([^&#]*)/.exec(location.search), page = '';
      try { page = m ? decodeURIComponent(m[1].replace(/\+/g, ' ')) : ''; } catch (e) { page = ''; }
      return /^https?:\/\/[^\s]+$/i.test(page) ? page.replace(/#.*$/, '') : '';
    },

    // The link to the present state, shown, selected and copied.
    giveLink: function() {
      var fragment = UTF8ToString(_kvoPageLink());
      var out = KVOPAGE.el('kvo-link-text'), done = KVOPAGE.el('kvo-link-done');
      if (!fragment) {
        if (out) out.value = '';
        KVOPAGE.say('kvo-link-done', 'Session trop longue pour un lien : rechargez la page ' +
                    'pour repartir de l\u2019état de départ.');
        return;
      }
      var framed = window.self !== window.top, course = framed ? KVOPAGE.coursePage() : '';
      var href = (course || location.href.replace(/#.*$/, '')) + '#' + fragment;
      if (out) {
        out.value = href;
        out.hidden = false;
        out.select();
      }
      // In a frame the address is the viewer's alone, not the course page's around it: said so.
      var whose = course ? 'il ouvre la page du cours dans cet état.'
                  : framed ? 'il ouvre le visualiseur seul, hors de la page qui l\u2019affiche.' : '';
      var copied = function() {
        KVOPAGE.say('kvo-link-done', whose ? 'Lien copié : ' + whose : 'Lien copié.');
      };
      var byHand = function() {
        var ok = false;
        try { ok = document.execCommand('copy'); } catch (e) { ok = false; }
        if (ok) copied();
        else KVOPAGE.say('kvo-link-done', 'Lien sélectionné : copiez-le (Ctrl+C)' +
                         (whose ? ' ; ' + whose : '.'));
      };
      if (navigator.clipboard && navigator.clipboard.writeText)
        navigator.clipboard.writeText(href).then(copied, byHand);
      else
        byHand();
      if (done) done.hidden = false;
    },

    // The drawings over the arm: the controls show what the link asked for, and each change
    // draws the main window again with them.
    drawings: function() {
      var ellipsoid = KVOPAGE.el('kvo-ellipsoid'), singular = KVOPAGE.el('kvo-singular');
      var axes = KVOPAGE.el('kvo-axes');
      if (!ellipsoid || !singular || !axes) return;
      ellipsoid.value = String(_kvoPageDrawn(0));
      singular.checked = !!_kvoPageDrawn(1);
      axes.checked = !!_kvoPageDrawn(2);
      var set = function() {
        _kvoPageDraw(Number(ellipsoid.value), singular.checked ? 1 : 0, axes.checked ? 1 : 0);
      };
      [ellipsoid, singular, axes].forEach(function(e) { e.addEventListener('change', set); });
    },

    // The overlay's lines of the frame just drawn; on a touch screen the menu is a long press
    // away, and the page text says so where the canvas keeps the desktop's words.
    textChanged: function() {
      var e = KVOPAGE.el('kvo-text');
      if (!e) return;
      var text = KVOG.text(_kvoPageText());
      e.textContent = KVOPAGE.touch() ? text.replace(KVOPAGE.RIGHT_CLICK, KVOPAGE.LONG_PRESS) : text;
    },

    // The panel "Pourquoi ?" as the program has it (the link's state at start), and its control.
    why: function() {
      var toggle = KVOPAGE.el('kvo-why-toggle');
      if (!toggle) return;
      KVOPAGE.whyShown(_kvoPageExplainShown());
      toggle.addEventListener('click', function() {
        var on = !_kvoPageExplainShown();
        _kvoPageExplainShow(on ? 1 : 0);
        KVOPAGE.whyShown(on);
      });
    },

    whyShown: function(on) {
      var panel = KVOPAGE.el('kvo-why'), toggle = KVOPAGE.el('kvo-why-toggle');
      if (panel) panel.hidden = !on;
      if (toggle) toggle.setAttribute('aria-expanded', String(!!on));
      if (on) KVOPAGE.whyChanged();
    },

    // The panel's lines, made by the program after a frame whose pose changed.
    whyChanged: function() {
      var e = KVOPAGE.el('kvo-why-text');
      if (e) e.textContent = KVOG.text(_kvoPageExplainLines());
    },

    // The help panel, when the menu opens it: its text as page text, and where keys act.
    helpPanel: function() {
      var panel = KVOPAGE.el('kvo-help-window'), canvas = KVOPAGE.el('kvo-help');
      if (!panel || !canvas || panel.querySelector('.kvo-help-text')) return;
      var note = document.createElement('p');
      note.className = 'kvo-help-note';
      note.textContent = 'Les touches agissent dans la fenêtre principale : cliquez-la, puis ' +
                         'tapez-les (ou utilisez le pavé de touches).';
      var text = document.createElement('pre');
      text.className = 'kvo-help-text';
      text.id = 'kvo-help-text';
      var lines = [];
      for (var k = 1, n = _kvoPageHelpLines(); k <= n; ++k) lines.push(KVOG.text(_kvoPageHelpLine(k)));
      text.textContent = lines.join('\n');
      canvas.setAttribute('role', 'img');
      canvas.setAttribute('aria-label', 'Aide Robot : les touches du visualiseur');
      canvas.setAttribute('aria-describedby', 'kvo-help-text');
      panel.appendChild(note);
      panel.appendChild(text);
    },

    // A key the viewer would take, typed while the main window does not have the focus (in a
    // text field it is the field's): the hint says where to click.
    strayKey: function(e) {
      if (KVOG.ended || KVOG.menuFor !== null) return;
      var t = e.target, main = KVOPAGE.el('kvo-main');
      if (!main || t === main || KVOG.keyOf(e) < 0) return;
      // The help window's canvas takes its keys from the browser as every window does (and its
      // program drops them); a key some other part of the page took is that part's.
      if (e.defaultPrevented && !(t && t.tagName === 'CANVAS')) return;
      if (t && (t.isContentEditable || /^(INPUT|TEXTAREA|SELECT)$/.test(t.tagName))) return;
      if (t && t.tagName === 'BUTTON' && (e.key === 'Enter' || e.key === ' ')) return;
      KVOPAGE.say('kvo-hint', 'Les touches agissent quand la fenêtre principale a le focus : ' +
                  'cliquez dedans, puis tapez.');
    },

    // The pad's key buttons, from the viewer's key table in its order: a group under its heading
    // for each run of keys of one pad group, before the pad's own group (Aide, Lien).
    padKeys: function(pad) {
      var own = pad.querySelector('.kvo-pad-group'), group = null, last = 0;
      for (var i = 0, n = _kvoPageKeyCount(); i < n; ++i) {
        var g = _kvoPageKeyPad(i);
        if (!g) continue;
        if (g !== last) {
          group = document.createElement('div');
          group.className = 'kvo-pad-group';
          var heading = document.createElement('span');
          heading.textContent = UTF8ToString(_kvoPagePadGroup(g));
          group.appendChild(heading);
          pad.insertBefore(group, own);
          last = g;
        }
        var b = document.createElement('button');
        var name = UTF8ToString(_kvoPageKeyAccessibleName(i));
        b.type = 'button';
        b.setAttribute('data-key', UTF8ToString(_kvoPageKeyName(i)));
        if (name) b.setAttribute('aria-label', name);
        b.textContent = UTF8ToString(_kvoPageKeyLabel(i));
        if (/^[1-7]$/.test(b.getAttribute('data-key'))) {   // the joint buttons: a pressed state
          b.setAttribute('aria-pressed', 'false');
          KVOPAGE.joints.push(b);
        }
        group.appendChild(b);
      }
    },

    // Every button of the pad sends its data-key as the keyboard would send that key.
    pad: function() {
      var pad = KVOPAGE.el('kvo-pad'), toggle = KVOPAGE.el('kvo-pad-toggle');
      if (!pad) return;
      KVOPAGE.padKeys(pad);
      var buttons = pad.querySelectorAll('button[data-key]');
      var name = _kvoPageLinkBuffer(), size = _kvoPageLinkSize();
      for (var i = 0; i < buttons.length; ++i) {
        var b = buttons[i];
        stringToUTF8(b.getAttribute('data-key'), name, size);
        b.kvoCode = _kvoPageKeyCode(name);   // once: a tap only sends it
        if (b.kvoCode < 0) b.disabled = true;
      }
      // A press keeps the focus where it is, as a key of the keyboard does.
      pad.addEventListener('mousedown', function(e) { e.preventDefault(); });
      // A key button acts when pressed and repeats while held (mouse, finger or pen); the click
      // that follows the press is the press's. A click of no pointer (Enter or Space on the
      // focused button) sends the key once.
      pad.addEventListener('pointerdown', function(e) {
        var b = e.target.closest ? e.target.closest('button[data-key]') : null;
        if (!b || b.disabled || !e.isPrimary || e.button !== 0) return;
        KVOPAGE.hold(b);
      });
      ['pointerup', 'pointercancel', 'pointerleave', 'lostpointercapture'].forEach(function(type) {
        pad.addEventListener(type, KVOPAGE.release, true);
      });
      // A held finger gets no callout or context menu instead of its repeats.
      pad.addEventListener('contextmenu', function(e) {
        if (e.target.closest && e.target.closest('button[data-key]')) e.preventDefault();
      });
      pad.addEventListener('click', function(e) {
        var b = e.target.closest ? e.target.closest('button') : null;
        if (!b || b.disabled) return;
        if (b.hasAttribute('data-key')) {
          if (!e.detail) KVOPAGE.sendPad(b);   // a pointer's click (detail 1) was its press's
        } else if (b.getAttribute('data-action') === 'help') KVOPAGE.help();
        else if (b.getAttribute('data-action') === 'link') KVOPAGE.giveLink();
      });
      if (toggle) toggle.addEventListener('click', function() {
        var shown = getComputedStyle(pad).display !== 'none';
        pad.classList.toggle('kvo-shown', !shown);
        pad.classList.toggle('kvo-unshown', shown);
        KVOPAGE.markToggle();
        KVOG.fitAll();   // a phone in landscape gives the pad's room back to the window
      });
      KVOPAGE.markToggle();
      if (window.matchMedia) {
        var coarse = matchMedia('(pointer: coarse)');
        if (coarse.addEventListener) coarse.addEventListener('change', KVOPAGE.markToggle);
      }
    },

    sendPad: function(b) {
      KVOG.sendKey(KVOPAGE.main, b.kvoCode, 0, 0);
      KVOPAGE.markJoint();
    },

    // A key button pressed: its key at once, the repeats while it stays held.
    hold: function(b) {
      KVOPAGE.release();
      var held = KVOPAGE.held = {button: b, timer: 0};
      var repeat = function() {
        if (KVOPAGE.held !== held || KVOG.ended) return;
        KVOPAGE.sendPad(b);
        held.timer = setTimeout(repeat, KVOPAGE.REPEAT_MS);
      };
      KVOPAGE.sendPad(b);
      held.timer = setTimeout(repeat, KVOPAGE.REPEAT_DELAY_MS);
    },

    release: function() {
      if (!KVOPAGE.held) return;
      clearTimeout(KVOPAGE.held.timer);
      KVOPAGE.held = null;
    },

    // The menu's entry, as choosing it in the menu does.
    help: function() {
      var menu = KVOG.rightMenu(KVOPAGE.main);
      if (menu) KVOG.call(_kvoglutMenu, KVOPAGE.main, menu, 1);
    },

    // A touch held still on the main window opens its menu there, as the right button does.
    longPress: function(canvas) {
      var cancel = function() {
        if (KVOPAGE.press) clearTimeout(KVOPAGE.press.timer);
      };
      canvas.addEventListener('touchstart', function(e) {
        cancel();
        if (e.touches.length !== 1) return (KVOPAGE.press = null);
        var t = e.touches[0];
        var p = KVOPAGE.press = {x: t.pageX, y: t.pageY, opened: false, timer: 0};
        p.timer = setTimeout(function() {
          var menu = KVOG.rightMenu(KVOPAGE.main);
          if (!menu) return;
          p.opened = true;
          KVOG.openMenu(KVOPAGE.main, menu, {pageX: p.x, pageY: p.y});
        }, KVOPAGE.LONG_PRESS_MS);
      }, {passive: true});
      canvas.addEventListener('touchmove', function(e) {
        var p = KVOPAGE.press, t = e.touches[0];
        if (p && !p.opened && t && Math.abs(t.pageX - p.x) + Math.abs(t.pageY - p.y) > 10) cancel();
      }, {passive: true});
      canvas.addEventListener('touchend', function(e) {
        cancel();
        // No click after the press that opened the menu: it would close it again.
        if (KVOPAGE.press && KVOPAGE.press.opened && e.cancelable) e.preventDefault();
        KVOPAGE.press = null;
      });
      canvas.addEventListener('touchcancel', function() {
        cancel();
        KVOPAGE.press = null;
      });
    }
  },

  // The program's call after a frame whose overlay's lines changed.
  kvoPageTextChanged: function() {
    KVOPAGE.textChanged();
  },

  // The program's call once the lines of the panel "Pourquoi ?" changed.
  kvoPageExplainChanged: function() {
    KVOPAGE.whyChanged();
  }
};

autoAddDeps(LibraryKvoPage, '$KVOPAGE');
mergeInto(LibraryManager.library, LibraryKvoPage);

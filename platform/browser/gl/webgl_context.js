// SPDX-License-Identifier: MIT
// The drawing side of the GL subset (platform/browser/gl/kvogl.h) on WebGL, as Emscripten JS
// libraries. This one keeps the WebGL contexts, one per canvas, named by the handle the C++ side
// uses: each with its one trivial program, which passes the C++ side's clip coordinates and colours
// through, its vertex buffer, and the WebGL state the draws last set; it makes them again when a
// lost context comes back. platform/browser/gl/webgl_draw.js draws with them.
var LibraryKvoGLContext = {
  $KVOGL: {
    ctx: {},
    capacity: 16384 * 32,   // bytes: batch.cpp's batch, 16384 vertices of 8 floats

    // A WebGL context on canvas for handle, WebGL 2 where the browser has it, else WebGL 1;
    // false when the page has neither. The shaders are GLSL ES 1.00, which both run. The
    // browser may take the context away at any time (a GPU reset, a driver update, sleep):
    // notify(handle, 1) says so, and notify(handle, 0) that it is back with its program and
    // buffer made again, ready for a redraw. What the C++ side keeps (matrices, lights, display
    // lists) lives in the program's heap and is not lost with it.
    attach: function(handle, canvas, notify) {
      var attributes = {
        alpha: false, antialias: false, depth: true, stencil: false,
        preserveDrawingBuffer: true, premultipliedAlpha: false
      };
      var gl = canvas.getContext('webgl2', attributes), webgl2 = !!gl;
      if (!gl) gl = canvas.getContext('webgl', attributes);
      if (!gl) return false;
      var c = {
        gl: gl, webgl2: webgl2, canvas: canvas, modes: [gl.TRIANGLES, gl.LINES, gl.POINTS],
        lost: gl.isContextLost(), x: 0, y: 0, w: 0, h: 0, depth: 0, cull: 0, src: 0, dst: 0,
        mask: 1
      };
      if (!c.lost && !KVOGL.build(c)) return false;
      // Without preventDefault the browser never gives a lost context back.
      c.onLost = function(e) {
        e.preventDefault();
        if (c.lost) return;
        c.lost = true;
        if (notify) notify(handle, 1);
      };
      c.onRestored = function() {
        if (!KVOGL.build(c)) return;   // lost again meanwhile: another restore follows
        c.lost = false;
        if (notify) notify(handle, 0);
      };
      canvas.addEventListener('webglcontextlost', c.onLost);
      canvas.addEventListener('webglcontextrestored', c.onRestored);
      KVOGL.ctx[handle] = c;
      // Made while lost (a GPU reset under way): told once the caller has its window.
      if (c.lost && notify) setTimeout(notify, 0, handle, 1);
      return true;
    },

    // The program and the buffer on c's context, and the state the draws keep track of as a
    // fresh context has it; false when the program does not link (or the context is lost).
    build: function(c) {
      var gl = c.gl;
      function shader(type, text) {
        var s = gl.createShader(type);
        gl.shaderSource(s, text);
        gl.compileShader(s);
        return s;
      }
      var program = gl.createProgram();
      gl.attachShader(program, shader(gl.VERTEX_SHADER,
        'attribute vec4 p;attribute vec4 c;varying vec4 v;' +
        'void main(){gl_Position=p;gl_PointSize=1.0;v=c;}'));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        'precision highp float;varying vec4 v;void main(){gl_FragColor=v;}'));
      gl.bindAttribLocation(program, 0, 'p');
      gl.bindAttribLocation(program, 1, 'c');
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS)) return false;
      gl.useProgram(program);
      var buffer = gl.createBuffer();
      gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
      gl.bufferData(gl.ARRAY_BUFFER, KVOGL.capacity, gl.STREAM_DRAW);
      gl.enableVertexAttribArray(0);
      gl.enableVertexAttribArray(1);
      gl.vertexAttribPointer(0, 4, gl.FLOAT, false, 32, 0);
      gl.vertexAttribPointer(1, 4, gl.FLOAT, false, 32, 16);
      gl.disable(gl.DITHER);   // GL's 8-bit framebuffers are not dithered either
      c.x = 0, c.y = 0, c.w = c.canvas.width, c.h = c.canvas.height, c.depth = 0, c.cull = 0;
      c.src = 0, c.dst = 0, c.mask = 1;   // blending off, depth written
      return true;
    },

    // Whether what handle's context draws is lost: from the moment the browser takes it (which
    // may come before the event that says so) until it is back and made again.
    lost: function(handle) {
      var c = KVOGL.ctx[handle];
      return !c || c.lost || c.gl.isContextLost();
    },

    detach: function(handle) {
      var c = KVOGL.ctx[handle];
      if (!c) return;
      c.canvas.removeEventListener('webglcontextlost', c.onLost);
      c.canvas.removeEventListener('webglcontextrestored', c.onRestored);
      var lose = c.gl.getExtension('WEBGL_lose_context');
      if (lose && !c.gl.isContextLost()) lose.loseContext();
      delete KVOGL.ctx[handle];
    }
  }
};

mergeInto(LibraryManager.library, LibraryKvoGLContext);

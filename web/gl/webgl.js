// SPDX-License-Identifier: MIT
// The drawing side of the GL subset (web/gl/kvogl.h) on WebGL, as an Emscripten JS library.
// The C++ side has done transform and lighting: a vertex arrives as clip coordinates and a
// colour, and one trivial program per context passes both through; WebGL clips, divides, tests
// depth, culls and rasterises. One context per canvas, named by the handle the C++ side uses.
var LibraryKvoGL = {
  $KVOGL: {
    ctx: {},
    capacity: 16384 * 32,   // bytes: web/gl/gl.cpp's batch, 16384 vertices of 8 floats

    // A WebGL context on canvas for handle, WebGL 2 where the browser has it, else WebGL 1;
    // false when the page has neither. The shaders are GLSL ES 1.00, which both run.
    attach: function(handle, canvas) {
      var attributes = {
        alpha: false, antialias: false, depth: true, stencil: false,
        preserveDrawingBuffer: true, premultipliedAlpha: false
      };
      var gl = canvas.getContext('webgl2', attributes), webgl2 = !!gl;
      if (!gl) gl = canvas.getContext('webgl', attributes);
      if (!gl) return false;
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
      KVOGL.ctx[handle] = {
        gl: gl, webgl2: webgl2, modes: [gl.TRIANGLES, gl.LINES, gl.POINTS],
        x: 0, y: 0, w: canvas.width, h: canvas.height, depth: 0, cull: 0
      };
      return true;
    },

    detach: function(handle) {
      var c = KVOGL.ctx[handle];
      if (!c) return;
      var lose = c.gl.getExtension('WEBGL_lose_context');
      if (lose) lose.loseContext();
      delete KVOGL.ctx[handle];
    }
  },

  kvoglSideClear: function(handle, mask, r, g, b, a) {
    var c = KVOGL.ctx[handle];
    if (!c) return;
    var gl = c.gl, bits = 0;
    if (mask & 0x4000) {
      gl.clearColor(r, g, b, a);
      bits |= gl.COLOR_BUFFER_BIT;
    }
    if (mask & 0x100) bits |= gl.DEPTH_BUFFER_BIT;
    if (bits) gl.clear(bits);
  },

  kvoglSideDraw: function(handle, prim, vertices, count, x, y, w, h, depthTest, cullFace) {
    var c = KVOGL.ctx[handle];
    if (!c) return;
    var gl = c.gl;
    if (c.x !== x || c.y !== y || c.w !== w || c.h !== h) {
      gl.viewport(x, y, w, h);
      c.x = x, c.y = y, c.w = w, c.h = h;
    }
    if (c.depth !== depthTest) {
      if (depthTest) gl.enable(gl.DEPTH_TEST); else gl.disable(gl.DEPTH_TEST);
      c.depth = depthTest;
    }
    if (c.cull !== cullFace) {
      if (cullFace) gl.enable(gl.CULL_FACE); else gl.disable(gl.CULL_FACE);
      c.cull = cullFace;
    }
    // The batch straight from the heap: WebGL 2 takes an offset and a length into HEAPF32 (in
    // floats); WebGL 1 only a view, made per batch.
    var first = vertices >> 2;
    if (c.webgl2) gl.bufferSubData(gl.ARRAY_BUFFER, 0, HEAPF32, first, count * 8);
    else gl.bufferSubData(gl.ARRAY_BUFFER, 0, HEAPF32.subarray(first, first + count * 8));
    gl.drawArrays(c.modes[prim], 0, count);
  },

  kvoglSideFlush: function(handle) {
    var c = KVOGL.ctx[handle];
    if (c) c.gl.flush();
  }
};

autoAddDeps(LibraryKvoGL, '$KVOGL');
mergeInto(LibraryManager.library, LibraryKvoGL);

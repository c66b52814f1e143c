// SPDX-License-Identifier: MIT
// The drawing side of the GL subset (web/gl/kvogl.h) on WebGL, as Emscripten JS libraries. This
// one keeps the WebGL contexts, one per canvas, named by the handle the C++ side uses: each with
// its one trivial program, which passes the C++ side's clip coordinates and colours through, its
// vertex buffer, and the WebGL state the draws last set. web/gl/webgl_draw.js draws with them.
var LibraryKvoGLContext = {
  $KVOGL: {
    ctx: {},
    capacity: 16384 * 32,   // bytes: web/gl/batch.cpp's batch, 16384 vertices of 8 floats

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
  }
};

mergeInto(LibraryManager.library, LibraryKvoGLContext);

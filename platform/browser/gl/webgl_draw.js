// SPDX-License-Identifier: MIT
// The drawing side's three calls (platform/browser/gl/kvogl.h) on the WebGL contexts of
// platform/browser/gl/webgl_context.js: clear, draw a batch of finished vertices, flush. WebGL
// clips, divides, tests depth, culls and rasterises; the viewport, the depth test and culling are
// set only when a batch asks for other values than the last one. A lost context draws nothing.
var LibraryKvoGLDraw = {
  kvoglSideClear: function(handle, mask, r, g, b, a) {
    var c = KVOGL.ctx[handle];
    if (!c || c.lost) return;
    var gl = c.gl, bits = 0;
    if (mask & 0x4000) {
      gl.clearColor(r, g, b, a);
      bits |= gl.COLOR_BUFFER_BIT;
    }
    if (mask & 0x100) {
      // The program's depth mask is on when it asks (glClear drops the bit otherwise), whatever
      // the last batch left.
      if (c.mask !== 1) gl.depthMask(true);
      c.mask = 1;
      bits |= gl.DEPTH_BUFFER_BIT;
    }
    if (bits) gl.clear(bits);
  },

  kvoglSideDraw: function(handle, prim, vertices, count, x, y, w, h, depthTest, cullFace, blend) {
    var c = KVOGL.ctx[handle];
    if (!c || c.lost) return;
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
    // The KvoglBlend record: src, dst (GL's factors, which WebGL's are; 0 0 unblended) and the
    // depth mask, three ints.
    var src = HEAP32[blend >> 2], dst = HEAP32[(blend >> 2) + 1], mask = HEAP32[(blend >> 2) + 2];
    if (c.src !== src || c.dst !== dst) {
      if (src || dst) {
        gl.enable(gl.BLEND);
        gl.blendFunc(src, dst);
      } else {
        gl.disable(gl.BLEND);
      }
      c.src = src, c.dst = dst;
    }
    if (c.mask !== mask) {
      gl.depthMask(!!mask);
      c.mask = mask;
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
    if (c && !c.lost) c.gl.flush();
  }
};

autoAddDeps(LibraryKvoGLDraw, '$KVOGL');
mergeInto(LibraryManager.library, LibraryKvoGLDraw);

// SPDX-License-Identifier: MIT
// render/solids.h -- the two solids GLU lacks: a box and a bar with a half-round end.
// Immediate-mode geometry with normals, in the solid's own frame, meant for display lists. The
// settings follow a GLU quadric and use GLU's enumeration values. Vertices, normals and texture
// coordinates go to GL in single precision; no GL state but the current normal and texture
// coordinate changes, the matrix stacks are left alone. Every filled face is wound
// counter-clockwise seen from outside the solid; GLU_INSIDE negates the normals only.
#ifndef RENDER_SOLIDS_H
#define RENDER_SOLIDS_H

struct SolidQuadric {
    int drawStyle;           // GLU_FILL, GLU_POINT, GLU_LINE or GLU_SILHOUETTE; others draw nothing
    int orientation;         // GLU_INSIDE negates every normal
    unsigned char texture;   // non-zero: the fill style emits texture coordinates
    int normals;             // carried, not consulted: fill always emits normals, others never
    void (*errorCallback)();   // never read
};

// A record with GLU's defaults (fill, outside, no texture, smooth), or null when memory is out.
SolidQuadric *solidNew();
void solidDelete(SolidQuadric *quadric);   // null is accepted

// x in [-sizeX/2, sizeX/2], y in [-sizeY/2, sizeY/2], z in [0, height]. endFaces: 5 closes the
// z = 0 face, -5 the z = height face, 6 both (bottom first); any other value neither.
void solidBox(const SolidQuadric *quadric, double sizeX, double sizeY, double height, int endFaces);
// A prism along x over [-thickness/2, thickness/2] whose y-z section is a half disc of radius on
// the +z side (segments straight pieces; 0 or 1 gives a flat top) standing on the rectangle
// |y| <= radius, -depth <= z <= 0. closeBottom adds the face at z = -depth.
void solidHalfRound(const SolidQuadric *quadric, double thickness, double radius, double depth,
                    int segments, int closeBottom);

#endif

// SPDX-License-Identifier: MIT
// tests/glcapture.h -- what the render tests read back from real GL: primitives in feedback mode,
// with their normals through lighting, and the window's pixels. Needs a current GL context in a
// window of kWinW x kWinH pixels (the test's main opens it).
//
// Geometry is read back in GL_FEEDBACK mode under a plain scale, so every returned window position
// maps straight back to object coordinates. Mesa splits quads and polygons into triangles there,
// so a solid is compared with a reference drawn from the expected vertices through the same kind
// of glBegin block: both come back split the same way.
//
// Normals do not appear in feedback (and Mesa's feedback ignores texture generation), so they are
// read through lighting, which feedback does apply: three directional lights along +x, +y, +z,
// white material, no ambient, make a vertex's colour (max(0, nx), max(0, ny), max(0, nz)); a
// second pass with the lights along -x, -y, -z gives the negative parts, and the difference is
// the normal. The modelview is a uniform scale and GL_NORMALIZE is on, so the eye-space normal
// lit there is exactly the normal the solid emitted.
//
// Failures are reported through GoogleTest's non-fatal assertions.
#ifndef TESTS_GLCAPTURE_H
#define TESTS_GLCAPTURE_H

#include <functional>
#include <vector>

const int kWinW = 720, kWinH = 576;   // the test window, pixels

struct FbVertex {
    double w[3];   // window coordinates as GL returned them
    double p[3];   // the same point in object coordinates (object view only)
    double c[4], t[4];
    double n[3];   // the lit normal (a capture with normals), else 0
};
struct FbPrim {
    int token;   // GL_POLYGON_TOKEN, GL_POINT_TOKEN, GL_LINE(_RESET)_TOKEN, GL_BITMAP_TOKEN ...
    std::vector<FbVertex> v;
};
typedef std::vector<FbPrim> Fb;

// Object view: a scale by 1/kExtent, identity projection, the whole window. Anything within
// kExtent of the origin lands inside the clip volume. Lighting, culling and depth test off.
const double kExtent = 4.0;
void setObjectView();

// The whole window as RGB bytes, bottom row first, from the back buffer, before any swap.
std::vector<unsigned char> readFrame();

// Runs draw in feedback mode, with the lighting as it stands; with normals set, twice more under
// the normal-reading lights, and every vertex also carries its lit normal (lighting then off).
Fb capture(const std::function<void()> &draw, bool normals = false);

int countToken(const Fb &fb, int token);

// Same primitives, same vertices in the same order, same colours, texture coordinates and
// normals, to 1e-5.
void expectSameFeedback(const Fb &got, const Fb &want);

// Every filled face turns its counter-clockwise side outwards: its winding normal points away
// from a point inside the (convex) solid. With normals (a capture with normals set), every vertex
// normal is a unit vector and none points against its face; with sign = -1, none points along it.
void expectFacesOutward(const Fb &fb, const double inside[3], bool normals, double sign = 1);

#endif

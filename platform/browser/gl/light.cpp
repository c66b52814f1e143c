// SPDX-License-Identifier: MIT
// Lighting in the GL subset: the current colour and normal, the front material (with
// GL_COLOR_MATERIAL's ambient and diffuse following the colour), the lights and the scene
// ambient, and GL 1.1's per-vertex formula with local viewer and two-side lighting off.
#include "platform/browser/gl/context.h"

#include <math.h>
#include <string.h>

// Keeps the current colour, normal, material and lights, and turns a vertex into clip coordinates
// and a colour. The gl calls record or store values; kvoglShadeVertex reads them when a vertex is
// shaded, so a change affects later vertices only and needs no flush. With lighting off the
// current colour passes through; with it on, litColor sums the enabled lights in eye coordinates.
// Light positions and spot directions are put in eye coordinates when set, normals only when a
// vertex is shaded.
static void initLight(Light *light, int index)
{
    static const float black[4] = {0, 0, 0, 1}, white[4] = {1, 1, 1, 1};
    memcpy(light->ambient, black, 16);
    // Light 0 starts with white diffuse and specular and the others with black, as GL specifies,
    // so enabling only light 0 already gives visible shading.
    memcpy(light->diffuse, index == 0 ? white : black, 16);
    memcpy(light->specular, index == 0 ? white : black, 16);
    // w = 0 makes this a directional light shining from +z.
    const float position[4] = {0, 0, 1, 0};
    memcpy(light->position, position, 16);
    light->spotDirection[0] = 0, light->spotDirection[1] = 0, light->spotDirection[2] = -1;
    light->spotExponent = 0;
    light->spotCutoff = 180;
    light->attenuation[0] = 1, light->attenuation[1] = 0, light->attenuation[2] = 0;
    light->enabled = 0;
}

// Expects a zeroed record: shininess, the normal's x and y and the lighting switches are left at 0
// here.
void kvoglInitLighting(KvoglContext *c)
{
    static const float white[4] = {1, 1, 1, 1}, ambient[4] = {0.2f, 0.2f, 0.2f, 1},
                       diffuse[4] = {0.8f, 0.8f, 0.8f, 1}, black[4] = {0, 0, 0, 1};
    memcpy(c->color, white, 16);
    c->normal[2] = 1;
    memcpy(c->ambient, ambient, 16);
    memcpy(c->diffuse, diffuse, 16);
    memcpy(c->specular, black, 16);
    memcpy(c->emission, black, 16);
    memcpy(c->sceneAmbient, ambient, 16);
    for (int l = 0; l < LIGHT_COUNT; ++l) initLight(&c->lights[l], l);
}

static float dot3(const float *a, const float *b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// Takes the eye-space position and normal of a vertex and writes RGBA to out. The sum may pass 1
// while lights are added and is clamped once at the end.
static void litColor(const KvoglContext *c, const float *eye, const float *n, float *out)
{
    float rgb[3];
    // This part is there without any light: with the starting values it is 0 + 0.2 * 0.2 = 0.04
    // per channel.
    for (int i = 0; i < 3; ++i) rgb[i] = c->emission[i] + c->ambient[i] * c->sceneAmbient[i];
    for (int l = 0; l < LIGHT_COUNT; ++l) {
        const Light *light = &c->lights[l];
        if (!light->enabled) continue;
        float L[3], att = 1.0f;
        // A nonzero w is a light at a point, so direction and distance differ per vertex; w = 0 is
        // a direction alone, and att stays 1.
        if (light->position[3] != 0.0f) {
            for (int i = 0; i < 3; ++i) L[i] = light->position[i] / light->position[3] - eye[i];
            const float d = sqrtf(dot3(L, L));
            // A vertex exactly at the light keeps L = 0, which leaves only the ambient term below.
            if (d > 0.0f)
                for (int i = 0; i < 3; ++i) L[i] /= d;
            // With factors 1, 0 and 0.25 at distance 2, att is 1 / (1 + 0 + 1) = 0.5.
            att = 1.0f / (light->attenuation[0] + light->attenuation[1] * d +
                          light->attenuation[2] * d * d);
            // 180 means no cone. Otherwise sd below the cutoff's cosine sets att to 0, which
            // removes the light's ambient share along with the rest.
            if (light->spotCutoff != 180.0f) {
                const float minusL[3] = {-L[0], -L[1], -L[2]};
                const float sd = dot3(minusL, light->spotDirection);
                const float cutoff = cosf(light->spotCutoff * (float)(M_PI / 180.0));
                att *= sd < cutoff ? 0.0f : powf(sd, light->spotExponent);
            }
        } else {
            const float d = sqrtf(dot3(light->position, light->position));
            for (int i = 0; i < 3; ++i) L[i] = d > 0.0f ? light->position[i] / d : 0.0f;
        }
        const float nl = dot3(n, L);
        const float diffuse = nl > 0.0f ? nl : 0.0f;
        float specular = 0.0f;
        // A light behind the surface gives neither diffuse nor specular, only ambient; the normal
        // is not turned round for back faces.
        if (nl > 0.0f) {
            // The viewer is taken to be infinitely far along +z, so the half vector is L + (0, 0,
            // 1) and does not depend on the vertex position.
            float H[3] = {L[0], L[1], L[2] + 1.0f};
            const float h = sqrtf(dot3(H, H));
            if (h > 0.0f)
                for (int i = 0; i < 3; ++i) H[i] /= h;
            const float nh = dot3(n, H);
            // With nh 0.5 and shininess 2 this is 0.25. For nh at or below 0 the result is 0,
            // except that shininess 0 gives 1, as a zero power does.
            specular = nh > 0.0f ? powf(nh, c->shininess) : c->shininess == 0.0f ? 1.0f : 0.0f;
        }
        for (int i = 0; i < 3; ++i)
            rgb[i] += att * (light->ambient[i] * c->ambient[i] +
                             diffuse * light->diffuse[i] * c->diffuse[i] +
                             specular * light->specular[i] * c->specular[i]);
    }
    for (int i = 0; i < 3; ++i) out[i] = kvoglClamp01(rgb[i]);
    // Lights do not affect alpha; it comes from the material's diffuse colour.
    out[3] = kvoglClamp01(c->diffuse[3]);
}

void kvoglShadeVertex(KvoglContext *c, const float *obj, Vertex *out)
{
    // Must come first, since mvp and normalMatrix may be out of date after a change to the matrix
    // stacks.
    kvoglUpdateDerived(c);
    kvoglTransform4(out->v, c->mvp, obj);
    if (!c->lighting) {
        // The colour follows the four clip coordinates, in v[4] to v[7].
        memcpy(out->v + 4, c->color, 4 * sizeof(float));
        return;
    }
    float eye[4], n[3];
    kvoglTransform4(eye, c->modelview[c->modelviewTop], obj);
    // Light positions are divided by their w in litColor, so the vertex needs the same form; w = 0
    // cannot be divided and is left alone.
    if (eye[3] != 1.0f && eye[3] != 0.0f)
        for (int i = 0; i < 3; ++i) eye[i] /= eye[3];
    const float *m = c->normalMatrix;
    for (int i = 0; i < 3; ++i)
        n[i] = m[i] * c->normal[0] + m[3 + i] * c->normal[1] + m[6 + i] * c->normal[2];
    // Without GL_NORMALIZE the length of the normal counts: a modelview that scales by 2 halves
    // it, and the diffuse term with it.
    if (c->normalize) {
        const float len = sqrtf(dot3(n, n));
        if (len > 0.0f)
            for (int i = 0; i < 3; ++i) n[i] /= len;
    }
    litColor(c, eye, n, out->v + 4);
}

void glNormal3f(GLfloat nx, GLfloat ny, GLfloat nz)
{
    CTX();
    if (kvoglRecorded(c, OP_NORMAL, 0, 0, nx, ny, nz, 0)) return;
    // Stored untransformed, so the modelview in force at the vertex applies, not the one in force
    // here.
    c->normal[0] = nx, c->normal[1] = ny, c->normal[2] = nz;
}

void kvoglSetColor(KvoglContext *c, float r, float g, float b, float a)
{
    c->color[0] = r, c->color[1] = g, c->color[2] = b, c->color[3] = a;
    if (c->colorMaterial) {   // GL_FRONT, GL_AMBIENT_AND_DIFFUSE
        memcpy(c->ambient, c->color, sizeof c->color);
        memcpy(c->diffuse, c->color, sizeof c->color);
    }
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue)
{
    CTX();
    if (kvoglRecorded(c, OP_COLOR, 0, 0, red, green, blue, 1)) return;
    kvoglSetColor(c, red, green, blue, 1.0f);
}

void glColor3fv(const GLfloat *v)
{
    // Forwards to glColor3f, which does the recording, so the call lands on tape once.
    glColor3f(v[0], v[1], v[2]);
}

void glColor3d(GLdouble red, GLdouble green, GLdouble blue)
{
    glColor3f((float)red, (float)green, (float)blue);
}

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    CTX();
    if (kvoglRecorded(c, OP_COLOR, 0, 0, red, green, blue, alpha)) return;
    kvoglSetColor(c, red, green, blue, alpha);
}

void glColor4fv(const GLfloat *v)
{
    glColor4f(v[0], v[1], v[2], v[3]);
}

// Serves both glLightfv and replay. p must hold four floats for the colours and the position; an
// out-of-range light or value leaves the old setting.
void kvoglSetLight(KvoglContext *c, GLenum which, GLenum pname, const float *p)
{
    if (which < GL_LIGHT0 || which >= GL_LIGHT0 + LIGHT_COUNT) return;
    Light *light = &c->lights[which - GL_LIGHT0];
    switch (pname) {
    case GL_AMBIENT:
        memcpy(light->ambient, p, 16);
        break;
    case GL_DIFFUSE:
        memcpy(light->diffuse, p, 16);
        break;
    case GL_SPECULAR:
        memcpy(light->specular, p, 16);
        break;
    case GL_POSITION:   // to eye coordinates by the modelview of the moment
        kvoglTransform4(light->position, c->modelview[c->modelviewTop], p);
        break;
    case GL_SPOT_DIRECTION: {
        // Only the upper 3x3 is used, so translation does not affect the direction.
        const float *m = c->modelview[c->modelviewTop];
        for (int i = 0; i < 3; ++i)
            light->spotDirection[i] = m[i] * p[0] + m[4 + i] * p[1] + m[8 + i] * p[2];
        break;
    }
    case GL_SPOT_EXPONENT:
        if (p[0] >= 0.0f && p[0] <= 128.0f) light->spotExponent = p[0];   // else invalid
        break;
    case GL_SPOT_CUTOFF:
        // Values between 90 and 180 are refused; 180 itself is the setting for no cone.
        if ((p[0] >= 0.0f && p[0] <= 90.0f) || p[0] == 180.0f) light->spotCutoff = p[0];
        break;
    case GL_CONSTANT_ATTENUATION:
    case GL_LINEAR_ATTENUATION:
    case GL_QUADRATIC_ATTENUATION:
        // The three names are consecutive, so the difference gives index 0, 1 or 2.
        if (p[0] >= 0.0f) light->attenuation[pname - GL_CONSTANT_ATTENUATION] = p[0];
        break;
    default:
        break;
    }
}

static int lightValueCount(GLenum pname)
{
    switch (pname) {
    case GL_AMBIENT:
    case GL_DIFFUSE:
    case GL_SPECULAR:
    case GL_POSITION:
        return 4;
    case GL_SPOT_DIRECTION:
        return 3;
    default:
        return 1;
    }
}

void glLightfv(GLenum light, GLenum pname, const GLfloat *params)
{
    CTX();
    float p[4] = {0, 0, 0, 0};
    // Copies only as many floats as the parameter has, so a one-value array is not read past its
    // end. The values go on tape by copy, and the caller may reuse its array.
    memcpy(p, params, lightValueCount(pname) * sizeof(float));
    if (kvoglRecorded(c, OP_LIGHT, (int)light, (int)pname, p[0], p[1], p[2], p[3])) return;
    kvoglSetLight(c, light, pname, p);
}

void glLightf(GLenum light, GLenum pname, GLfloat param)
{
    // param is a single float, so a parameter of three or four values would read beyond it.
    if (lightValueCount(pname) != 1) return;   // GL_INVALID_ENUM
    glLightfv(light, pname, &param);
}

void kvoglSetSceneAmbient(KvoglContext *c, const float *rgba)
{
    memcpy(c->sceneAmbient, rgba, 16);
}

void glLightModelfv(GLenum pname, const GLfloat *params)
{
    CTX();
    // Other names return before recording and so never reach a tape.
    if (pname != GL_LIGHT_MODEL_AMBIENT) return;   // local viewer and two-side stay off
    if (kvoglRecorded(c, OP_LIGHT_MODEL, (int)pname, 0, params[0], params[1], params[2], params[3]))
        return;
    kvoglSetSceneAmbient(c, params);
}

// SPDX-License-Identifier: MIT
// The contexts of platform/offscreen/offscreen.h on EGL's surfaceless platform
// (EGL_MESA_platform_surfaceless): one display for the process, initialised by the first window; a
// config with exactly 8 bits of red, green and blue, no alpha, pbuffers and desktop GL; per window
// a context (no version asked: Mesa gives its compatibility profile, where GL 1.1 and display lists
// work) and a pbuffer.
//
// Forks: Mesa's llvmpipe rasterises on threads of its own, made with the display. A child forked
// after its parent drew has the display without them, and its first frame would wait for them
// for ever; tearing the display down would wait for them too. So the child leaves that display,
// and every context in it, as the fork copied it (never touched again: its pages stay the
// parent's) and opens another: the software device of EGL_EXT_platform_device, which Mesa keeps
// as a display of its own with threads of its own. A grandchild whose parent drew there as well
// has no untouched display left: offscreenOpen says so.
#include "platform/offscreen/offscreen.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <pthread.h>
#include <stdio.h>
#include <string.h>
#include <vector>

const char offscreenPackages[] = "libegl1 libegl-mesa0";

struct OffscreenWindow {
    EGLContext context;
    EGLSurface surface;
    int w, h;
    std::vector<unsigned char> pixels;   // w * h * 4: a frame as read, sized with the surface
};

namespace {

EGLDisplay display = EGL_NO_DISPLAY;
EGLConfig config;

// The two displays there are: the surfaceless platform's, then the software device's.
enum { SURFACELESS, SOFTWARE_DEVICE, PLATFORMS };
int platform;   // display's
int copied;     // bit p: this process is a fork of one that had platform p's display open

void forgetDisplay()
{
    if (display != EGL_NO_DISPLAY) copied |= 1 << platform;
    display = EGL_NO_DISPLAY;
}

int fail(char *msg, size_t size, const char *what)
{
    const EGLint error = eglGetError();
    char code[32] = "";
    if (error != EGL_SUCCESS) snprintf(code, sizeof code, " (EGL error 0x%04x)", (unsigned)error);
    snprintf(msg, size, "%s%s; offscreen drawing needs the Debian packages %s", what, code,
             offscreenPackages);
    return -1;
}

// Mesa's software device (EGL_MESA_device_software), or null.
EGLDeviceEXT softwareDevice(const char *ext)
{
    auto queryDevices = (PFNEGLQUERYDEVICESEXTPROC)eglGetProcAddress("eglQueryDevicesEXT");
    auto queryString = (PFNEGLQUERYDEVICESTRINGEXTPROC)eglGetProcAddress("eglQueryDeviceStringEXT");
    if (!strstr(ext, "EGL_EXT_platform_device") || !queryDevices || !queryString) return nullptr;
    enum { DEVICES_MAX = 16 };
    EGLDeviceEXT devices[DEVICES_MAX];
    EGLint n = 0;
    if (!queryDevices(DEVICES_MAX, devices, &n)) return nullptr;
    for (int i = 0; i < n; ++i) {
        const char *has = queryString(devices[i], EGL_EXTENSIONS);
        if (has && strstr(has, "EGL_MESA_device_software")) return devices[i];
    }
    return nullptr;
}

// The display and the config, once. 0, or -1 with the reason.
int openDisplay(char *msg, size_t size)
{
    if (display != EGL_NO_DISPLAY) return 0;
    static const int forks = pthread_atfork(nullptr, nullptr, forgetDisplay);
    (void)forks;
    const char *ext = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!ext || !strstr(ext, "EGL_MESA_platform_surfaceless") || !getDisplay)
        return fail(msg, size, "no EGL driver with the surfaceless platform");
    EGLDisplay d = EGL_NO_DISPLAY;
    int p = SURFACELESS;
    while (p < PLATFORMS && (copied & 1 << p)) ++p;
    if (p == SURFACELESS) {
        d = getDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    } else if (p == SOFTWARE_DEVICE) {
        EGLDeviceEXT device = softwareDevice(ext);
        if (!device) return fail(msg, size, "no EGL software device for a forked process");
        d = getDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
    } else {
        snprintf(msg, size,
                 "no EGL display left for this process: it was forked from processes that drew "
                 "in both");
        return -1;
    }
    EGLint major, minor;
    if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
        return fail(msg, size,
                    p == SURFACELESS ? "no EGL driver for the surfaceless platform"
                                     : "no EGL driver for the software device");
    if (!eglBindAPI(EGL_OPENGL_API)) {
        eglTerminate(d);
        return fail(msg, size, "EGL refuses desktop OpenGL");
    }
    const EGLint want[] = {EGL_SURFACE_TYPE,
                           EGL_PBUFFER_BIT,
                           EGL_RENDERABLE_TYPE,
                           EGL_OPENGL_BIT,
                           EGL_RED_SIZE,
                           8,
                           EGL_GREEN_SIZE,
                           8,
                           EGL_BLUE_SIZE,
                           8,
                           EGL_DEPTH_SIZE,
                           24,
                           EGL_NONE};
    enum { CONFIGS_MAX = 256 };
    EGLConfig configs[CONFIGS_MAX];
    EGLint n = 0;
    if (!eglChooseConfig(d, want, configs, CONFIGS_MAX, &n)) n = 0;
    // The sorted list starts with deeper colour; the exact 8 8 8 0 with the deepest depth buffer.
    int best = -1;
    EGLint bestDepth = 0;
    for (int i = 0; i < n; ++i) {
        EGLint r, g, b, a, depth;
        eglGetConfigAttrib(d, configs[i], EGL_RED_SIZE, &r);
        eglGetConfigAttrib(d, configs[i], EGL_GREEN_SIZE, &g);
        eglGetConfigAttrib(d, configs[i], EGL_BLUE_SIZE, &b);
        eglGetConfigAttrib(d, configs[i], EGL_ALPHA_SIZE, &a);
        eglGetConfigAttrib(d, configs[i], EGL_DEPTH_SIZE, &depth);
        if (r == 8 && g == 8 && b == 8 && a == 0 && depth <= 32 && depth > bestDepth)
            best = i, bestDepth = depth;
    }
    if (best < 0) {
        eglTerminate(d);
        return fail(msg, size, "EGL has no RGB 8 8 8 pbuffer config with a depth buffer");
    }
    config = configs[best];
    display = d;
    platform = p;
    return 0;
}

EGLSurface newSurface(int w, int h)
{
    const EGLint attrs[] = {EGL_WIDTH, w, EGL_HEIGHT, h, EGL_NONE};
    return eglCreatePbufferSurface(display, config, attrs);
}

}   // namespace

OffscreenWindow *offscreenOpen(int w, int h, char *msg, size_t size)
{
    if (w < 1 || h < 1 || w > OFFSCREEN_SIZE_MAX || h > OFFSCREEN_SIZE_MAX) {
        snprintf(msg, size, "a surface of %d x %d pixels is out of range", w, h);
        return nullptr;
    }
    if (openDisplay(msg, size)) return nullptr;
    const EGLint none[] = {EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, none);
    if (context == EGL_NO_CONTEXT) {
        fail(msg, size, "EGL refused an OpenGL context");
        return nullptr;
    }
    EGLSurface surface = newSurface(w, h);
    if (surface == EGL_NO_SURFACE) {
        fail(msg, size, "EGL refused a pbuffer surface");
        eglDestroyContext(display, context);
        return nullptr;
    }
    if (!eglMakeCurrent(display, surface, surface, context)) {
        fail(msg, size, "EGL could not make the context current");
        eglDestroySurface(display, surface);
        eglDestroyContext(display, context);
        return nullptr;
    }
    OffscreenWindow *win = new OffscreenWindow{context, surface, w, h, {}};
    win->pixels.resize((size_t)w * h * 4);
    // Draw and read the same buffer: a pbuffer draws to its back buffer.
    GLint drawn = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawn);
    glReadBuffer((GLenum)drawn);
    return win;
}

int offscreenResize(OffscreenWindow *win, int w, int h, char *msg, size_t size)
{
    if (w < 1 || h < 1 || w > OFFSCREEN_SIZE_MAX || h > OFFSCREEN_SIZE_MAX) {
        snprintf(msg, size, "a surface of %d x %d pixels is out of range", w, h);
        return -1;
    }
    if (w == win->w && h == win->h) return offscreenMakeCurrent(win);
    EGLSurface surface = newSurface(w, h);
    if (surface == EGL_NO_SURFACE) return fail(msg, size, "EGL refused a pbuffer surface");
    if (!eglMakeCurrent(display, surface, surface, win->context)) {
        eglDestroySurface(display, surface);
        offscreenMakeCurrent(win);
        return fail(msg, size, "EGL could not make the context current");
    }
    eglDestroySurface(display, win->surface);
    win->surface = surface;
    win->w = w;
    win->h = h;
    win->pixels.resize((size_t)w * h * 4);
    return 0;
}

void offscreenShrink(OffscreenWindow *win, long maxPixels)
{
    if (!win || (long)win->w * win->h <= maxPixels) return;
    char msg[160];
    if (offscreenResize(win, 1, 1, msg, sizeof msg) == 0) {
        std::vector<unsigned char>(4).swap(win->pixels);
        // Mesa lets go of the old surface's buffers once the context has drawn on the new one.
        glClear(GL_COLOR_BUFFER_BIT);
        glFinish();
    }
    offscreenRelease();
}

int offscreenMakeCurrent(OffscreenWindow *win)
{
    return eglMakeCurrent(display, win->surface, win->surface, win->context) ? 0 : -1;
}

void offscreenRelease()
{
    if (display != EGL_NO_DISPLAY)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

void offscreenRead(OffscreenWindow *win, unsigned char *rgb)
{
    const int w = win->w, h = win->h;
    const size_t row = (size_t)w * 3;
    // BGRA is the surface's own layout: Mesa copies it as it is, where RGB would go through its
    // general conversion. Read whole into the window's own buffer, then packed to RGB with the
    // bottom row (GL's first) last.
    unsigned char *bgra = win->pixels.data();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    for (int y = 0; y < h; ++y) {
        const unsigned char *s = bgra + (size_t)w * 4 * (h - 1 - y);
        unsigned char *d = rgb + row * y;
        for (int x = 0; x < w; ++x, d += 3, s += 4) {
            d[0] = s[2];
            d[1] = s[1];
            d[2] = s[0];
        }
    }
}

void offscreenClose(OffscreenWindow *win)
{
    if (!win) return;
    if (eglGetCurrentContext() == win->context)
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroySurface(display, win->surface);
    eglDestroyContext(display, win->context);
    delete win;
}

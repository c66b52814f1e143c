// SPDX-License-Identifier: MIT
// tests/web/key_latency.cpp -- the desktop program's key-to-frame time, for scripts/bench-web.sh:
// sends the viewer's main window the keys c and f in turn (preset views right and front: AziCam
// goes from -90 to +180 and back, so every key changes the overlay's AziCam field) as X key
// events, and after each polls that field's pixels with XGetImage until they change. The time
// from sending the key to the changed pixels is what a user waits for; it includes the X server's
// delivery, freeglut's event handling, the frame and its copy to the window.
//
// Usage: key_latency WINDOW_ID N   (the window at (0, 0); prints N times in microseconds)
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <vector>

static double nowUs()
{
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e6 + t.tv_nsec / 1e3;
}

// The AziCam value: characters 10-13 of the overlay's line 3, rows 547-560 of the 576-row window.
static std::vector<unsigned long> field(Display *dpy, Window w)
{
    const int x = 72, y = 547, width = 32, height = 14;
    std::vector<unsigned long> px;
    XImage *img = XGetImage(dpy, w, x, y, width, height, AllPlanes, ZPixmap);
    if (!img) return px;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) px.push_back(XGetPixel(img, i, j));
    XDestroyImage(img);
    return px;
}

static void sendKey(Display *dpy, Window w, KeySym sym)
{
    XKeyEvent e;
    memset(&e, 0, sizeof e);
    e.display = dpy;
    e.window = w;
    e.root = DefaultRootWindow(dpy);
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(dpy, sym);
    e.time = CurrentTime;
    e.type = KeyPress;
    XSendEvent(dpy, w, True, KeyPressMask, (XEvent *)&e);
    e.type = KeyRelease;
    XSendEvent(dpy, w, True, KeyReleaseMask, (XEvent *)&e);
    XFlush(dpy);
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: key_latency WINDOW_ID N\n");
        return 2;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        fprintf(stderr, "key_latency: no X display\n");
        return 2;
    }
    const Window w = strtoul(argv[1], nullptr, 0);
    const int n = atoi(argv[2]);
    const KeySym keys[2] = {XK_c, XK_f};
    for (int k = 0; k < n; ++k) {
        const timespec pause = {0, 20 * 1000 * 1000};   // the previous frame long done
        nanosleep(&pause, nullptr);
        const std::vector<unsigned long> before = field(dpy, w);
        if (before.empty()) {
            fprintf(stderr, "key_latency: cannot read window 0x%lx\n", w);
            return 1;
        }
        const double t0 = nowUs();
        sendKey(dpy, w, keys[k % 2]);
        while (field(dpy, w) == before)
            if (nowUs() - t0 > 5e6) {
                fprintf(stderr, "key_latency: no change within 5 s\n");
                return 1;
            }
        printf("%.0f\n", nowUs() - t0);
    }
    XCloseDisplay(dpy);
    return 0;
}

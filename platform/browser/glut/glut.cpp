// SPDX-License-Identifier: MIT
// The GLUT subset of platform/browser/include/GL/glut.h on a web page: each window is a canvas with
// a WebGL context and a GL context of its own (platform/browser/gl/kvogl.h), the menus are page
// elements, the events come from the page (platform/browser/glut/glut.js) through the kvoglut*
// entry points below, and redisplays run in the browser's animation frames, one display per
// requested window per frame. As with freeglut, the window an event is for is the current window
// while its callback runs, a new window gets a reshape and then a display, and closing a window
// ends the program.
#include "platform/platform.h"

#include "platform/browser/gl/kvogl.h"

#include <emscripten.h>
#include <stdio.h>
#include <stdlib.h>

enum { WINDOW_MAX = 8, MENU_MAX = 8, MENU_ENTRY_MAX = 16, LABEL_SIZE = 64, BUTTON_COUNT = 3 };

struct Window {
    int id;   // 0: slot free
    KvoglContext *gl;
    int width, height;
    void (*display)(void);
    void (*reshape)(int, int);
    void (*keyboard)(unsigned char, int, int);
    void (*special)(int, int, int);
    void (*mouse)(int, int, int, int);
    int menu[BUTTON_COUNT];   // menu id per button, 0 none
    int needReshape, needDisplay;
    int lost;   // its WebGL context is lost: reshapes and displays wait for its return
};

// The menus' only copy: the page reads the labels from here when it shows a menu.
struct Menu {
    int id;
    void (*select)(int);
    int count;
    int value[MENU_ENTRY_MAX];
    char label[MENU_ENTRY_MAX][LABEL_SIZE];   // Windows-1252, zero-ended, cut to LABEL_SIZE - 1
};

static Window windows[WINDOW_MAX];
static Menu menus[MENU_MAX];
static int currentWindow, currentMenu, lastWindowId, lastMenuId;
static int initWidth = 300, initHeight = 300;   // GLUT's defaults

extern "C" {
// The page side (platform/browser/glut/glut.js).
int kvoglutPageCreateWindow(int id, const char *title, int width, int height);
void kvoglutPageDestroyWindow(int id);
void kvoglutPageRequestFrame(void);
void kvoglutPageSwapped(int id);
void kvoglutPageMenuChanged(int menu, int item);   // item from 1: added or relabelled
}

static Window *findWindow(int id)
{
    for (int k = 0; k < WINDOW_MAX; ++k)
        if (id != 0 && windows[k].id == id) return &windows[k];
    return nullptr;
}

static Menu *findMenu(int id)
{
    for (int k = 0; k < MENU_MAX; ++k)
        if (id != 0 && menus[k].id == id) return &menus[k];
    return nullptr;
}

// The current window, or a complaint: GLUT calls that need one are errors without one.
static Window *needWindow(const char *call)
{
    Window *w = findWindow(currentWindow);
    if (!w) fprintf(stderr, "glut: %s without a current window\n", call);
    return w;
}

static void makeCurrent(Window *w)
{
    currentWindow = w ? w->id : 0;
    kvoglMakeCurrent(w ? w->gl : nullptr);
}

void glutInit(int *argcp, char **argv)
{
    (void)argcp, (void)argv;   // no GLUT options on a page
}

void glutInitDisplayMode(unsigned int mode)
{
    (void)mode;   // every canvas has colour and depth; single-buffered ones show when drawn
}

void glutInitWindowSize(int width, int height)
{
    if (width > 0 && height > 0) initWidth = width, initHeight = height;
}

int glutCreateWindow(const char *title)
{
    Window *w = nullptr;
    for (int k = 0; k < WINDOW_MAX && !w; ++k)
        if (windows[k].id == 0) w = &windows[k];
    if (!w) {
        fputs("glut: too many windows\n", stderr);
        exit(1);
    }
    const int id = ++lastWindowId;
    if (!kvoglutPageCreateWindow(id, title, initWidth, initHeight)) {
        fputs("glut: WebGL is not available on this page\n", stderr);
        exit(1);
    }
    *w = Window();
    w->id = id;
    w->width = initWidth;
    w->height = initHeight;
    w->gl = kvoglCreateContext(id, initWidth, initHeight);
    if (!w->gl) {
        fputs("glut: out of memory for a GL context\n", stderr);
        exit(1);
    }
    w->needReshape = w->needDisplay = 1;
    makeCurrent(w);
    kvoglutPageRequestFrame();
    return id;
}

void glutDestroyWindow(int id)
{
    Window *w = findWindow(id);
    if (!w) return;
    if (currentWindow == id) makeCurrent(nullptr);
    kvoglDestroyContext(w->gl);
    kvoglutPageDestroyWindow(id);
    *w = Window();
}

int glutGetWindow(void)
{
    return currentWindow;
}

void glutSetWindow(int id)
{
    Window *w = findWindow(id);
    if (w) makeCurrent(w);
}

void glutPostRedisplay(void)
{
    Window *w = needWindow("glutPostRedisplay");
    if (!w) return;
    w->needDisplay = 1;
    kvoglutPageRequestFrame();
}

void glutSwapBuffers(void)
{
    Window *w = needWindow("glutSwapBuffers");
    if (!w) return;
    kvoglFlush();   // the canvas shows the frame when the browser composites the page
    kvoglutPageSwapped(w->id);
}

void glutMainLoop(void)
{
    // The page's event loop takes over; main never resumes.
    emscripten_exit_with_live_runtime();
}

void glutDisplayFunc(void (*func)(void))
{
    if (Window *w = needWindow("glutDisplayFunc")) w->display = func;
}

void glutReshapeFunc(void (*func)(int, int))
{
    if (Window *w = needWindow("glutReshapeFunc")) w->reshape = func;
}

void glutKeyboardFunc(void (*func)(unsigned char, int, int))
{
    if (Window *w = needWindow("glutKeyboardFunc")) w->keyboard = func;
}

void glutSpecialFunc(void (*func)(int, int, int))
{
    if (Window *w = needWindow("glutSpecialFunc")) w->special = func;
}

void glutMouseFunc(void (*func)(int, int, int, int))
{
    if (Window *w = needWindow("glutMouseFunc")) w->mouse = func;
}

int glutCreateMenu(void (*func)(int))
{
    Menu *m = nullptr;
    for (int k = 0; k < MENU_MAX && !m; ++k)
        if (menus[k].id == 0) m = &menus[k];
    if (!m) {
        fputs("glut: too many menus\n", stderr);
        exit(1);
    }
    *m = Menu();
    m->id = ++lastMenuId;
    m->select = func;
    currentMenu = m->id;
    return m->id;
}

void glutAddMenuEntry(const char *label, int value)
{
    Menu *m = findMenu(currentMenu);
    if (!m || m->count == MENU_ENTRY_MAX) return;
    m->value[m->count] = value;
    snprintf(m->label[m->count], LABEL_SIZE, "%s", label);
    ++m->count;
    kvoglutPageMenuChanged(m->id, m->count);
}

void glutChangeToMenuEntry(int item, const char *label, int value)
{
    Menu *m = findMenu(currentMenu);
    if (!m || item < 1 || item > m->count) return;
    m->value[item - 1] = value;
    snprintf(m->label[item - 1], LABEL_SIZE, "%s", label);
    kvoglutPageMenuChanged(m->id, item);
}

void glutAttachMenu(int button)
{
    Window *w = needWindow("glutAttachMenu");
    if (!w || button < 0 || button >= BUTTON_COUNT || !findMenu(currentMenu)) return;
    w->menu[button] = currentMenu;
}

// ---------------------------------------------------------------------------------------------
// Entry points for the page. Each sends what GL has batched before it returns.

extern "C" {

EMSCRIPTEN_KEEPALIVE void kvoglutFrame(void)
{
    for (int k = 0; k < WINDOW_MAX; ++k) {
        Window *w = &windows[k];
        if (w->id == 0 || w->lost || !w->needReshape) continue;
        w->needReshape = 0;
        makeCurrent(w);
        if (w->reshape)
            w->reshape(w->width, w->height);
        else
            glViewport(0, 0, w->width, w->height);
        kvoglFlush();
    }
    for (int k = 0; k < WINDOW_MAX; ++k) {
        Window *w = &windows[k];
        if (w->id == 0 || w->lost || !w->needDisplay) continue;
        w->needDisplay = 0;
        makeCurrent(w);
        if (w->display) w->display();
        kvoglFlush();
    }
}

EMSCRIPTEN_KEEPALIVE void kvoglutKeyboard(int id, int key, int x, int y)
{
    Window *w = findWindow(id);
    if (!w || !w->keyboard) return;
    makeCurrent(w);
    w->keyboard((unsigned char)key, x, y);
    kvoglFlush();
}

EMSCRIPTEN_KEEPALIVE void kvoglutSpecial(int id, int key, int x, int y)
{
    Window *w = findWindow(id);
    if (!w || !w->special) return;
    makeCurrent(w);
    w->special(key, x, y);
    kvoglFlush();
}

EMSCRIPTEN_KEEPALIVE void kvoglutMouse(int id, int button, int state, int x, int y)
{
    Window *w = findWindow(id);
    if (!w || !w->mouse || button < 0 || button >= BUTTON_COUNT || w->menu[button]) return;
    makeCurrent(w);
    w->mouse(button, state, x, y);
    kvoglFlush();
}

// An entry chosen in the menu attached to a window's button: GLUT makes that window and that
// menu current while the callback runs.
EMSCRIPTEN_KEEPALIVE void kvoglutMenu(int id, int menu, int item)
{
    Window *w = findWindow(id);
    Menu *m = findMenu(menu);
    if (!w || !m || item < 1 || item > m->count || !m->select) return;
    makeCurrent(w);
    currentMenu = m->id;
    m->select(m->value[item - 1]);
    kvoglFlush();
}

// The menu attached to a window's button, 0 for none.
EMSCRIPTEN_KEEPALIVE int kvoglutMenuAttached(int id, int button)
{
    Window *w = findWindow(id);
    return w && button >= 0 && button < BUTTON_COUNT ? w->menu[button] : 0;
}

EMSCRIPTEN_KEEPALIVE int kvoglutMenuCount(int menu)
{
    Menu *m = findMenu(menu);
    return m ? m->count : 0;
}

// An entry's label (item from 1), "" for none.
EMSCRIPTEN_KEEPALIVE const char *kvoglutMenuLabel(int menu, int item)
{
    Menu *m = findMenu(menu);
    return m && item >= 1 && item <= m->count ? m->label[item - 1] : "";
}

// The window's WebGL context taken away by the browser (lost 1) or back (0). Its GL context here
// keeps every state and display list, so a redisplay draws the frame it would have drawn; in
// between, keys still act and their redisplays wait.
EMSCRIPTEN_KEEPALIVE void kvoglutContextLost(int id, int lost)
{
    Window *w = findWindow(id);
    if (!w) return;
    w->lost = lost;
    if (lost) return;
    w->needDisplay = 1;
    kvoglutPageRequestFrame();
}

// The window's close control: freeglut's default action, the end of the program.
EMSCRIPTEN_KEEPALIVE void kvoglutClose(int id)
{
    (void)id;
    exit(0);
}
}

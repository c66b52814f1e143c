// SPDX-License-Identifier: MIT
// Display lists in the GL subset: names, compiling (each call of the subset records itself
// while a list is open, and under GL_COMPILE_AND_EXECUTE runs as well), and replay, which runs
// the same routines as the immediate calls. The tapes and the bitmaps' bytes stay in this
// layer's heap for the context's life.
#include "platform/browser/gl/context.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Records GL calls as ops on a growing tape per list name and plays them back. Between glNewList
// and glEndList the entry points reach newOp through kvoglRecord, which appends to the list named
// by compileList and reports whether the call should also run now. The tape doubles from 64 ops,
// so an op pointer holds only until the next append, and running out of memory ends the program.
// kvoglReplay walks a tape with recording switched off and may call itself for nested lists.
static ListOp *newOp(KvoglContext *c, int code)
{
    List *list = &c->lists[c->compileList];
    if (list->count == list->capacity) {
        const int capacity = list->capacity ? 2 * list->capacity : 64;
        ListOp *ops = (ListOp *)realloc(list->ops, capacity * sizeof(ListOp));
        if (!ops) {
            fputs("GL: out of memory for a display list\n", stderr);
            abort();
        }
        list->ops = ops;
        list->capacity = capacity;
    }
    ListOp *op = &list->ops[list->count++];
    memset(op, 0, sizeof *op);
    op->code = code;
    return op;
}

bool kvoglRecord(KvoglContext *c, int code, int i0, int i1, float a0, float a1, float a2, float a3)
{
    // The op is filled before the answer is given, so a call that also runs now is already on tape
    // when it does.
    ListOp *op = newOp(c, code);
    op->i0 = i0;
    op->i1 = i1;
    op->a[0] = a0, op->a[1] = a1, op->a[2] = a2, op->a[3] = a3;
    return !c->executeWhileCompiling;
}

bool kvoglRecordBitmap(KvoglContext *c, int width, int height, float xorig, float yorig,
                       float xmove, float ymove, const unsigned char *bitmap)
{
    List *list = &c->lists[c->compileList];
    // Rows are padded to whole bytes: a bitmap 10 wide and 3 high takes (10 + 7) / 8 = 2 bytes a
    // row, 6 in all. A null bitmap takes none, but its move is still recorded.
    const int size = bitmap ? (width + 7) / 8 * height : 0;
    if (list->bitCount + size > list->bitCapacity) {
        const int capacity = 2 * (list->bitCount + size) + 64;
        unsigned char *bits = (unsigned char *)realloc(list->bits, capacity);
        if (!bits) abort();
        list->bits = bits;
        list->bitCapacity = capacity;
    }
    if (size) memcpy(list->bits + list->bitCount, bitmap, size);
    // The pair must stay adjacent, because replay reads the OP_DATA straight after its OP_BITMAP.
    // The bytes are noted as an offset, since a later realloc may move them, and -1 stands for a
    // null bitmap. bitCount grows only afterwards, so the offset is where these bytes start.
    kvoglRecord(c, OP_BITMAP, width, height, xorig, yorig, 0, 0);
    kvoglRecord(c, OP_DATA, bitmap ? list->bitCount : -1, 0, xmove, ymove, 0, 0);
    list->bitCount += size;
    return !c->executeWhileCompiling;
}

void kvoglClearList(List *list)
{
    free(list->ops);
    free(list->bits);
    // Zeroing also resets used, which gives the name back to glGenLists, and leaves null pointers,
    // so clearing a list twice does no harm.
    memset(list, 0, sizeof *list);
}

GLuint glGenLists(GLsizei range)
{
    CTX(0);
    if (range <= 0) return 0;
    // Looks for the first run of range free names. With 1 and 4 used and range 3, the try at 1
    // fails at once, the try at 2 stops at 4, and the next starts at 5 and returns it if 5 to 7
    // are free. Returns 0 when no run fits.
    for (int first = 1; first + range <= LIST_MAX; ++first) {
        int k = 0;
        while (k < range && !c->lists[first + k].used) ++k;
        if (k == range) {
            // Reserved now, before any glNewList, so a second glGenLists cannot hand out the same
            // names.
            for (k = 0; k < range; ++k) c->lists[first + k].used = 1;
            return (GLuint)first;
        }
        first += k;
    }
    return 0;
}

void glNewList(GLuint list, GLenum mode)
{
    CTX();
    // A refused call leaves compiling at 0, so the calls that follow run immediately instead of
    // being recorded.
    if (list == 0 || list >= LIST_MAX || c->compiling || c->inBegin) return;
    if (mode != GL_COMPILE && mode != GL_COMPILE_AND_EXECUTE) return;
    // Reusing a name drops its old tape here, so recording starts from an empty list.
    kvoglClearList(&c->lists[list]);
    c->lists[list].used = 1;
    c->compiling = 1;
    c->executeWhileCompiling = mode == GL_COMPILE_AND_EXECUTE;
    c->compileList = list;
}

void glEndList(void)
{
    CTX();
    c->compiling = 0;
}

void glDeleteLists(GLuint list, GLsizei range)
{
    CTX();
    // Names outside 1 .. LIST_MAX - 1 are skipped one by one; a range starting at 0 still deletes
    // the valid names after it.
    for (GLsizei k = 0; k < range; ++k)
        if (list + k > 0 && list + k < LIST_MAX) kvoglClearList(&c->lists[list + k]);
}

void glCallList(GLuint list)
{
    CTX();
    if (kvoglRecorded(c, OP_CALL, (int)list, 0, 0, 0, 0, 0)) return;
    kvoglReplay(c, list);
}

void kvoglReplay(KvoglContext *c, GLuint name)
{
    // The nesting limit ends a list that calls itself: 64 levels run and the next call returns
    // without effect.
    if (name == 0 || name >= LIST_MAX || c->nesting >= LIST_NESTING) return;
    const List *list = &c->lists[name];
    // Replayed calls run, never record: under GL_COMPILE_AND_EXECUTE the call itself is on tape.
    const int compiling = c->compiling;
    // The entry points called below check this flag. Were it left set, they would append to the
    // open tape, and under GL_COMPILE would not run at all.
    c->compiling = 0;
    ++c->nesting;
    for (int k = 0; k < list->count; ++k) {
        const ListOp *op = &list->ops[k];
        const float *a = op->a;
        switch (op->code) {
        case OP_BEGIN:
            glBegin((GLenum)op->i0);
            break;
        case OP_END:
            glEnd();
            break;
        case OP_VERTEX:
            glVertex3f(a[0], a[1], a[2]);
            break;
        case OP_NORMAL:
            glNormal3f(a[0], a[1], a[2]);
            break;
        case OP_COLOR:
            kvoglSetColor(c, a[0], a[1], a[2], a[3]);
            break;
        case OP_TRANSLATE:
            kvoglTranslateTop(c, a[0], a[1], a[2]);
            break;
        case OP_ROTATE:
            kvoglRotateTop(c, a[0], a[1], a[2], a[3]);
            break;
        case OP_MULT_COLUMN:
            kvoglMultColumn(c, op->i0, a);
            break;
        case OP_LOAD_IDENTITY:
            glLoadIdentity();
            break;
        case OP_PUSH:
            glPushMatrix();
            break;
        case OP_POP:
            glPopMatrix();
            break;
        case OP_MATRIX_MODE:
            glMatrixMode((GLenum)op->i0);
            break;
        case OP_ENABLE:
            kvoglSetCap(c, (GLenum)op->i0, 1);
            break;
        case OP_DISABLE:
            kvoglSetCap(c, (GLenum)op->i0, 0);
            break;
        case OP_BLEND_FUNC:
            kvoglSetBlendFunc(c, (GLenum)op->i0, (GLenum)op->i1);
            break;
        case OP_DEPTH_MASK:
            kvoglSetDepthMask(c, op->i0);
            break;
        case OP_CALL:
            kvoglReplay(c, (GLuint)op->i0);
            break;
        case OP_LIGHT:
            // A light position or spot direction is transformed here, by the modelview at replay
            // time and not the one at compile time.
            kvoglSetLight(c, (GLenum)op->i0, (GLenum)op->i1, a);
            break;
        case OP_LIGHT_MODEL:
            kvoglSetSceneAmbient(c, a);
            break;
        case OP_VIEWPORT:
            // The size travelled as floats because an op has only two integer fields; the casts
            // turn it back.
            glViewport(op->i0, op->i1, (GLsizei)a[0], (GLsizei)a[1]);
            break;
        case OP_CLEAR_COLOR:
            glClearColor(a[0], a[1], a[2], a[3]);
            break;
        case OP_CLEAR:
            glClear((GLbitfield)op->i0);
            break;
        case OP_RASTER_POS:
            kvoglSetRasterPos(c, a[0], a[1]);
            break;
        case OP_BITMAP: {
            // Advancing k consumes the OP_DATA op, so the loop does not meet it on its own.
            const ListOp *data = &list->ops[++k];
            kvoglDrawBitmap(c, op->i0, op->i1, a[0], a[1], data->a[0], data->a[1],
                            data->i0 < 0 ? nullptr : list->bits + data->i0);
            break;
        }
        default:
            break;
        }
    }
    --c->nesting;
    // Restores the saved flag, so a list being compiled and executed goes on recording after the
    // nested call.
    c->compiling = compiling;
}

// SPDX-License-Identifier: MIT
#include "pose/keyseq.h"

#include "pose/options.h"
#include "pose/poseinfo.h"

#include <ctype.h>
#include <errno.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Turns the text of a key sequence into checked names. keyWord keeps its place in the caller's
// pointer, so repeated calls walk the text word by word; keysCheck does this and looks each name
// up with poseKeyNamed. keysRead supplies the text when it comes from a stream, and must then run
// before keysCheck. Both report failures through argsFail and return its result.
int keyWord(const char **s, char name[KEY_NAME_SIZE])
{
    const char *p = *s;
    while (isspace((unsigned char)*p)) ++p;
    // At the end *s and name are left as they were.
    if (*p == '\0') return 0;
    size_t n = 0, cut = 0;
    // A long word is still consumed to its end, so its tail is not taken for another key.
    for (; *p && !isspace((unsigned char)*p); ++p)
        if (n + 1 < KEY_NAME_SIZE)
            name[n++] = *p;
        else
            cut = 1;
    name[n] = '\0';
    // A cut means n is 15, so these indexes are valid; a 20-letter word shows as 12 letters and
    // three dots.
    if (cut) name[n - 1] = name[n - 2] = name[n - 3] = '.';   // no key name is that long
    *s = p;
    return 1;
}

int keysCheck(Args *a, const char *keys, int input)
{
    char name[KEY_NAME_SIZE], q[QUOTED_SIZE];
    PoseKey key;
    int line = 1;
    for (int n = 1;; ++n) {
        const char *from = keys;
        if (!keyWord(&keys, name)) return 0;
        for (const char *p = from; p < keys; ++p) line += *p == '\n';   // a name holds none
        if (poseKeyNamed(&key, name)) continue;
        if (!input)
            return argsFail(
                a, "--keys: unknown key name %s (key %d); see kvo_pose --help for the names",
                argQuoted(q, name), n);
        return argsFail(a,
                        "--keys -: unknown key name %s (key %d, line %d of standard input); see "
                        "kvo_pose --help for the names",
                        argQuoted(q, name), n, line);
    }
}

int keysRead(Args *a, FILE *in, char **text)
{
    size_t size = 0, capacity = 4096;
    char *buf = (char *)malloc(capacity);
    *text = nullptr;
    errno = 0;   // a failed read leaves its cause here
    while (buf) {
        size += fread(buf + size, 1, capacity - 1 - size, in);   // one byte kept for the end
        // A full buffer proves nothing about the end: an input of exactly 4095 bytes grows once,
        // and the next read returns 0.
        if (size < capacity - 1) break;                          // the end, or an error
        // The size test keeps the doubling from wrapping round. When realloc fails the old block
        // still exists, so it is freed here and the null buf ends the loop.
        char *grown = capacity <= SIZE_MAX / 2 ? (char *)realloc(buf, capacity * 2) : nullptr;
        if (!grown) free(buf);
        buf = grown;
        capacity *= 2;
    }
    if (!buf)
        return argsFail(a,
                        "--keys -: standard input is too long to hold in memory (more than "
                        "%zu bytes)",
                        size);
    if (ferror(in)) {
        // Saved first, because free may change errno.
        const int cause = errno;
        free(buf);
        return argsFail(a, "--keys -: standard input could not be read: %s",
                        cause ? strerror(cause) : "read error");
    }
    // The names are later read as a zero-ended string, so anything after a zero byte would be
    // silently dropped.
    if (const char *zero = (const char *)memchr(buf, '\0', size)) {
        const size_t at = (size_t)(zero - buf) + 1;
        free(buf);
        return argsFail(a,
                        "--keys -: standard input holds a zero byte (byte %zu); the key names "
                        "are text",
                        at);
    }
    // In range, since the loop is left only with size below capacity - 1.
    buf[size] = '\0';
    *text = buf;
    return 0;
}

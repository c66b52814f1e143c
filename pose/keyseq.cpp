// SPDX-License-Identifier: MIT
#include "pose/keyseq.h"

#include "pose/keynames.h"
#include "pose/options.h"

#include <ctype.h>
#include <errno.h>
#include <limits.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Splits a key text into words, reads each as NAME or NAME*N, and reports the first fault.
// keysRead loads the text from a stream into a buffer that the caller frees, and keysCheck turns
// what keysFault finds into an error message. keysFault steps through the text with keyRunNext,
// which moves the caller's pointer past one word per call and returns 0 at the end.
int keyWord(const char **s, char name[KEY_NAME_SIZE])
{
    const char *p = *s;
    while (isspace((unsigned char)*p)) ++p;
    if (*p == '\0') return 0;
    size_t n = 0, cut = 0;
    for (; *p && !isspace((unsigned char)*p); ++p)
        if (n + 1 < KEY_NAME_SIZE)
            name[n++] = *p;
        else
            cut = 1;
    name[n] = '\0';
    // cut is set only once the buffer is full, so n is KEY_NAME_SIZE - 1 and the last three
    // characters kept become dots.
    if (cut) name[n - 1] = name[n - 2] = name[n - 3] = '.';   // no key name is that long
    *s = p;
    return 1;
}

int keyRunNext(const char **s, KeyRun *run)
{
    const char *p = *s;
    while (isspace((unsigned char)*p)) ++p;
    if (!keyWord(s, run->word)) return 0;
    // The star is sought in the original text because run->word may have been shortened. Only the
    // part before the star has to fit KEY_NAME_SIZE.
    const char *end = *s, *star = (const char *)memchr(p, '*', (size_t)(end - p));
    const char *nameEnd = star ? star : end;
    char name[KEY_NAME_SIZE];
    const size_t n = (size_t)(nameEnd - p);
    run->name = nullptr;
    run->count = 1;
    run->fault = KEY_RUN_OK;
    if (n >= KEY_NAME_SIZE) {
        run->fault = KEY_RUN_UNKNOWN;
        return 1;
    }
    memcpy(name, p, n);
    name[n] = '\0';
    run->name = poseKeyNamed(&run->key, name);
    if (!run->name) {
        run->fault = KEY_RUN_UNKNOWN;
        return 1;
    }
    if (!star) return 1;
    long count = 0;
    const char *d = star + 1;
    // Stops as soon as count passes KEY_REPEAT_MAX, so a long row of digits cannot overflow it.
    for (; d < end && isdigit((unsigned char)*d) && count <= KEY_REPEAT_MAX; ++d)
        count = count * 10 + (*d - '0');
    // In turn these refuse "x*" (no digit), "x*3a" or "x*2*3" (something after the digits), "x*0"
    // and a count above the limit. run->count stays 1 then.
    if (d == star + 1 || d < end || count < 1 || count > KEY_REPEAT_MAX)
        run->fault = KEY_RUN_BAD_COUNT;
    else
        run->count = (int)count;
    return 1;
}

int keysFault(KeysFault *f, const char *keys, long long max)
{
    long long presses = 0;
    f->line = 1;
    for (;;) {
        const char *from = keys;
        if (!keyRunNext(&keys, &f->run)) return f->fault = KEY_RUN_OK;
        // The stretch includes the space skipped before the word, so line is the line the word
        // stands on.
        for (const char *p = from; p < keys; ++p) f->line += *p == '\n';   // a word holds none
        // Counts presses, not words: in "x*20 y" the y is key 21.
        f->at = presses + 1;
        presses += f->run.count;
        if (f->run.fault != KEY_RUN_OK) return f->fault = f->run.fault;
        if (presses > max) return f->fault = KEYS_TOO_MANY;
    }
}

int keysCheck(Args *a, const char *keys, int input)
{
    KeysFault f;
    if (keysFault(&f, keys, INT_MAX) == KEY_RUN_OK) return 0;
    char q[QUOTED_SIZE];
    const char *option = input ? "--keys -" : "--keys";
    char where[64] = "";
    if (input) snprintf(where, sizeof where, ", line %d of standard input", f.line);
    if (f.fault == KEY_RUN_UNKNOWN)
        return argsFail(a,
                        "%s: unknown key name %s (key %lld%s); see kvo_pose --help for the names",
                        option, argQuoted(q, f.run.word), f.at, where);
    if (f.fault == KEY_RUN_BAD_COUNT)
        return argsFail(a,
                        "%s: %s repeats its key a bad number of times (key %lld%s): write "
                        "NAME*N with N from 1 to %d",
                        option, argQuoted(q, f.run.word), f.at, where, KEY_REPEAT_MAX);
    return argsFail(a, "%s: the keys add up to more than %d presses", option, INT_MAX);
}

int keysRead(Args *a, FILE *in, char **text)
{
    size_t size = 0, capacity = 4096;
    char *buf = (char *)malloc(capacity);
    *text = nullptr;
    errno = 0;   // a failed read leaves its cause here
    while (buf) {
        size += fread(buf + size, 1, capacity - 1 - size, in);   // one byte kept for the end
        // A short read ends the loop; ferror below tells an error from the end. Input of exactly
        // 4095 bytes fills the first buffer, so it grows once and the next read returns 0.
        if (size < capacity - 1) break;                          // the end, or an error
        // The test keeps capacity * 2 from wrapping. When realloc fails the old block is still
        // owned here, so it is freed before buf becomes null and ends the loop.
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
        // Saved before free, which may change errno.
        const int cause = errno;
        free(buf);
        return argsFail(a, "--keys -: standard input could not be read: %s",
                        cause ? strerror(cause) : "read error");
    }
    // The parser stops at the first zero byte, so without this check the keys after it would be
    // dropped silently.
    if (const char *zero = (const char *)memchr(buf, '\0', size)) {
        const size_t at = (size_t)(zero - buf) + 1;
        free(buf);
        return argsFail(a,
                        "--keys -: standard input holds a zero byte (byte %zu); the key names "
                        "are text",
                        at);
    }
    buf[size] = '\0';
    *text = buf;
    return 0;
}

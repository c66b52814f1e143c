// SPDX-License-Identifier: MIT
// pose/keyseq.h -- the key sequence of --keys: its blank-separated words, each a key name or
// NAME*N for N presses of that key (x*20 is twenty x), the check that every one of them is a key
// the viewer takes, and the names of --keys - read from standard input.
#ifndef POSE_KEYSEQ_H
#define POSE_KEYSEQ_H

#include "pose/keynames.h"
#include "pose/options.h"

#include <stdio.h>

enum { KEY_NAME_SIZE = 16 };        // longer than every key name
enum { KEY_REPEAT_MAX = 100000 };   // the largest N of NAME*N

// The next blank-separated word of *s into name (cut to fit, its last three bytes then "..."),
// advancing *s past it; 0 at the end. Each byte of *s is read once.
int keyWord(const char **s, char name[KEY_NAME_SIZE]);

// One word of a key sequence: a key name, or NAME*N, N presses of that key, N in decimal digits
// from 1 to KEY_REPEAT_MAX. No key name holds a '*'.
enum { KEY_RUN_OK, KEY_RUN_UNKNOWN, KEY_RUN_BAD_COUNT };
struct KeyRun {
    char word[KEY_NAME_SIZE];   // the word as written, cut as keyWord cuts it (for messages)
    const char *name;           // the key's name in the key table, when fault is KEY_RUN_OK
    PoseKey key;
    int count;   // presses: 1 for a bare name
    int fault;   // KEY_RUN_UNKNOWN: no such key name; KEY_RUN_BAD_COUNT: N is not 1 to the max
};

// The next word of *s into run, advancing *s past it; 0 at the end. Each byte is read at most
// twice; nothing is allocated.
int keyRunNext(const char **s, KeyRun *run);

// The first fault of a key sequence, found before any key is applied: KEY_RUN_UNKNOWN or
// KEY_RUN_BAD_COUNT for the word run.word, or KEYS_TOO_MANY once the presses add up to more than
// max. at is the position of the word's first press, counted in presses from 1; line, the line of
// keys it stands on. fault, which is returned too, is KEY_RUN_OK when there is none. Linear in the
// length of keys.
enum { KEYS_TOO_MANY = KEY_RUN_BAD_COUNT + 1 };
struct KeysFault {
    int fault;
    KeyRun run;
    long long at;
    int line;
};
int keysFault(KeysFault *f, const char *keys, long long max);

// Every word of keys is checked before the first key is applied: 0, or -1 after reporting the
// first unknown name or bad count and its position, counted in presses (input: keys is what
// --keys - read from standard input; the message then says so and gives the line too), or a
// sequence of more than INT_MAX presses. Linear in the length of keys.
int keysCheck(Args *a, const char *keys, int input);

// All of in (the names of --keys -), read once into a buffer that grows by doubling, so in a time
// linear in its bytes, and ended by a zero byte. Returns 0 and *text, which the caller frees; or
// -1 (*text null) after reporting a read error, a zero byte in the input or a lack of memory.
int keysRead(Args *a, FILE *in, char **text);

#endif

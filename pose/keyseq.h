// SPDX-License-Identifier: MIT
// pose/keyseq.h -- the key sequence of --keys: its blank-separated names, the check that every one
// of them is a key the viewer takes, and the names of --keys - read from standard input.
#ifndef POSE_KEYSEQ_H
#define POSE_KEYSEQ_H

#include "pose/options.h"

#include <stdio.h>

enum { KEY_NAME_SIZE = 16 };   // longer than every key name

// The next blank-separated word of *s into name (cut to fit, its last three bytes then "..."),
// advancing *s past it; 0 at the end. Each byte of *s is read once.
int keyWord(const char **s, char name[KEY_NAME_SIZE]);

// Every name of keys is checked before the first key is applied: 0, or -1 after reporting the
// first unknown name and its position (input: keys is what --keys - read from standard input; the
// message then says so and gives the line too). Linear in the length of keys.
int keysCheck(Args *a, const char *keys, int input);

// All of in (the names of --keys -), read once into a buffer that grows by doubling, so in a time
// linear in its bytes, and ended by a zero byte. Returns 0 and *text, which the caller frees; or
// -1 (*text null) after reporting a read error, a zero byte in the input or a lack of memory.
int keysRead(Args *a, FILE *in, char **text);

#endif

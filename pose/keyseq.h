// SPDX-License-Identifier: MIT
// pose/keyseq.h -- the key sequence of --keys: its blank-separated names, and the check that
// every one of them is a key the viewer takes.
#ifndef POSE_KEYSEQ_H
#define POSE_KEYSEQ_H

#include "pose/options.h"

enum { KEY_NAME_SIZE = 16 };   // longer than every key name

// The next blank-separated word of *s into name (cut to fit, its last three bytes then "..."),
// advancing *s past it; 0 at the end. Each byte of *s is read once.
int keyWord(const char **s, char name[KEY_NAME_SIZE]);

// Every name of keys is checked before the first key is applied: 0, or -1 after reporting the
// first unknown name and its position.
int keysCheck(Args *a, const char *keys);

#endif

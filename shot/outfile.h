// SPDX-License-Identifier: MIT
// shot/outfile.h -- an output file written whole or not at all: the bytes go to a new file beside
// the path (same folder, so the rename cannot cross file systems), which replaces the path only
// once every byte is written and the file closed. A failure leaves the path as it was.
// "-" is standard output, written as it comes.
#ifndef SHOT_OUTFILE_H
#define SHOT_OUTFILE_H

#include <limits.h>
#include <stddef.h>
#include <stdio.h>

struct OutFile {
    FILE *f;
    int isStdout;
    int error;   // errno of the first failed write, or -1 for one with no errno
    const char *path;
    char temp[PATH_MAX];
};

// 0, or -1 with a one-line reason (the folder cannot be written, the path is too long).
int outOpen(OutFile *o, const char *path, char *msg, size_t size);
// The ShotWrite of shot/encode.h on an OutFile.
int outWrite(void *user, const void *data, size_t n);
// Closes the file and puts it at its path: 0, or -1 with the reason (the new file then removed).
int outCommit(OutFile *o, char *msg, size_t size);
// Closes and removes the new file: the path stays as it was. After a write that failed with an
// errno, msg receives that reason in place of the encoder's.
void outDiscard(OutFile *o, char *msg, size_t size);

#endif

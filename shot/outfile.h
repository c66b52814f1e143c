// SPDX-License-Identifier: MIT
// shot/outfile.h -- an output file written whole or not at all. A path that leads (itself, or
// through symbolic links) to a regular file, or to nothing yet, is written to a new file beside
// that file (same folder, so the rename cannot cross file systems), which replaces it only once
// every byte is written and the file closed; it keeps the old file's mode (and, for root, its
// owner). A failure, or a signal that ends the process meanwhile (SIGHUP, SIGINT, SIGQUIT,
// SIGTERM, SIGXFSZ left at their default), leaves the path as it was and no new file.
// Anything else at the path (a device, a FIFO, a name of an open descriptor such as
// /dev/stdout) is written in place, for no file may replace it; a folder is refused.
// "-" is standard output, written as it comes.
#ifndef SHOT_OUTFILE_H
#define SHOT_OUTFILE_H

#include <limits.h>
#include <stddef.h>
#include <stdio.h>

#include <atomic>

struct OutFile {
    FILE *f;
    int isStdout;
    int inPlace;   // written where it is: no new file, nothing renamed
    int error;     // errno of the first failed write, or -1 for one with no errno
    int failure;   // errno of the failure outOpen or outCommit reported, or 0
    int slot;      // the new file's place among those a signal removes, or -1
    const char *path;
    char target[PATH_MAX];   // the regular file the new one replaces (path, its links followed)
    char temp[PATH_MAX];
};

// 0, or -1 with a one-line reason (the folder cannot be written, a file that may not be written,
// a folder at the path, the path too long); failure then holds its errno. A FIFO is opened once
// a reader has opened it; with stop, a flag another thread may set, only until stop is set
// (failure EINTR).
int outOpen(OutFile *o, const char *path, char *msg, size_t size,
            const std::atomic<bool> *stop = nullptr);
// The ShotWrite of shot/encode.h on an OutFile.
int outWrite(void *user, const void *data, size_t n);
// Closes the file and puts it at its path: 0, or -1 with the reason (the new file then removed,
// failure its errno).
int outCommit(OutFile *o, char *msg, size_t size);
// Closes and removes the new file: the path stays as it was. After a write that failed with an
// errno, msg receives that reason in place of the encoder's (and failure the errno).
void outDiscard(OutFile *o, char *msg, size_t size);

#endif

// SPDX-License-Identifier: MIT
// pose/cli.h -- kvo_pose's whole command line as a library call: the program's main, the fuzz
// target and the Python module all run it through poseMain, so every mode has one code path.
#ifndef POSE_CLI_H
#define POSE_CLI_H

#include <stdio.h>

#include <atomic>
#include <string>

// poseMain's status when stop ended its replay: what it wrote then is not to be read.
enum { POSE_STOPPED = 3 };

// Parses argv (argv[0] is the program's name and is not read), runs what it asks and returns the
// exit status: 0; 1 when writing to out failed (a message on err), or when a limit of the solver
// ended the replay or a jog as it ends the viewer (its French message last on out, no line end),
// or when the viewer would end at start-up or at its first frame (the robot's memory, an arm
// longer than NQMAX: its French message on out, with its line end);
// 2 for a command line it cannot take (one message line on err, then a hint line, nothing on
// out). Output goes to out only,
// messages to err only; it never ends the process and never touches stdin, stdout or stderr
// itself. out is flushed, not closed: the caller closes it and checks that too. in (the program
// passes stdin) is read, to its end, only for --keys -: it holds the names. With in null, "-"
// after --keys is the one key "-", so that callers without an input keep that meaning.
//
// Callable any number of times in one process: the built-in robot is built by the first call that
// runs a mode and kept for the process (viewerStartRecord; its arrays are never freed); every call
// starts from a copy of the viewer's start state, so nothing of one call reaches the next. A memory
// stream (open_memstream) serves as out; with argv {"kvo_pose", "--json", ...} it receives one JSON
// object (one per line with --trace).
int poseMain(int argc, char **argv, FILE *in, FILE *out, FILE *err);
// With stop, unless null, a flag another thread may set: a replay of keys then ends before its
// next key, and poseMain returns POSE_STOPPED.
int poseMain(int argc, char **argv, FILE *in, FILE *out, FILE *err, const std::atomic<bool> *stop);

// poseMain with no input: --keys - replays the key "-".
int poseMain(int argc, char **argv, FILE *out, FILE *err);

// poseMain with out and err in memory: *out and *err receive every byte it wrote to each. Returns
// poseMain's status, or -1 (nothing run, both strings empty) when a memory stream cannot be opened.
// With in, --keys - reads its names from in's bytes; without, it replays the key "-".
int poseCapture(int argc, char **argv, std::string *out, std::string *err);
int poseCapture(int argc, char **argv, std::string *out, std::string *err,
                const std::atomic<bool> *stop);
int poseCapture(int argc, char **argv, const std::string &in, std::string *out, std::string *err);

#endif

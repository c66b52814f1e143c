// SPDX-License-Identifier: MIT
// tests/proc.h -- running a program from a test: its exit status, standard output and standard
// error apart; a shell command's standard output; a file's bytes; their lines and fields. For the
// tests of the command-line tool, its key names and the package.
#ifndef TESTS_PROC_H
#define TESTS_PROC_H

#include <string>
#include <vector>

struct Output {
    int status;   // exit status, or -1 when a signal ended the program
    std::string out, err;
};

// Where the program's standard output goes: a file read back, the device that is always full, or
// nowhere (descriptor 1 closed, as the shell's ">&-" leaves it).
enum class Stdout { File, Full, Closed };

// /dev/full opened for writing, checked to be a character device and never created: a
// descriptor, or -1 when the machine has no such device.
int fullDevice();

// program (a path, no search) with args; a temporary file that cannot be made is a test failure.
Output run(const char *program, const std::vector<std::string> &args, Stdout to = Stdout::File);

// The standard output of cmd run by /bin/sh (for ldd and dpkg-deb); empty when it cannot start.
std::string shell(const std::string &cmd);

// The whole file, bytes as they are; empty when it cannot be opened.
std::string fileText(const std::string &path);

// s cut at every sep: n separators give n + 1 pieces, empty ones included.
std::vector<std::string> split(const std::string &s, char sep);

// The lines of text without their '\n': a last line without one counts, an empty text has none.
std::vector<std::string> lines(const std::string &text);

// The words of s, separated by blanks (spaces and tabs, any number); none is empty.
std::vector<std::string> words(const std::string &s);

#endif

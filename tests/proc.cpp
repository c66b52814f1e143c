// SPDX-License-Identifier: MIT
#include "tests/proc.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// What is left to read from f (a file, or a pipe that cannot be rewound).
static std::string rest(FILE *f)
{
    std::string s;
    char buf[4096];
    // A short read isn't the end: only a count of 0 stops the loop, at end of file or on an error.
    // Appending by count keeps NUL bytes.
    for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
    return s;
}

// A temporary file's bytes, from its start.
static std::string slurp(FILE *f)
{
    // The child writes through a duplicated descriptor that shares this file's offset, so after a
    // run the offset stands past the output.
    rewind(f);
    return rest(f);
}

int fullDevice()
{
    // Without O_CREAT a missing device is an error, never a regular file made in its place.
    const int fd = open("/dev/full", O_WRONLY | O_NOCTTY | O_CLOEXEC);
    struct stat st;
    // The type check matters because a regular file at that path would accept writes instead of
    // failing them.
    if (fd >= 0 && fstat(fd, &st) == 0 && S_ISCHR(st.st_mode)) return fd;
    if (fd >= 0) close(fd);
    return -1;
}

Output run(const char *program, const std::vector<std::string> &args, Stdout to)
{
    FILE *out = tmpfile(), *err = tmpfile();
    Output r{-1, "", ""};
    if (!out || !err) {
        ADD_FAILURE() << "no temporary file";
        return r;
    }
    // Opened before the fork, so that a missing device is reported by the test process itself.
    const int full = to == Stdout::Full ? fullDevice() : -1;
    if (to == Stdout::Full && full < 0) {
        ADD_FAILURE() << "/dev/full is not the full device on this machine";
        fclose(out);
        fclose(err);
        return r;
    }
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char *> argv{(char *)program};
        for (const std::string &a : args) argv.push_back((char *)a.c_str());
        argv.push_back(nullptr);
        // dup2 leaves close-on-exec off on the copy, so descriptors 1 and 2 survive execv.
        dup2(fileno(err), 2);
        if (to == Stdout::File) dup2(fileno(out), 1);
        if (to == Stdout::Full && dup2(full, 1) < 0) _exit(126);
        if (to == Stdout::Closed) close(1);
        execv(program, argv.data());
        // Reached only if execv fails; _exit skips the exit handlers and stdio buffers copied from
        // the test process. The caller sees status 127.
        _exit(127);
    }
    if (full >= 0) close(full);
    int st = 0;
    waitpid(pid, &st, 0);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    // Read only after waitpid; being files, not pipes, they can't fill up and block the child.
    r.out = slurp(out);
    r.err = slurp(err);
    fclose(out);
    fclose(err);
    return r;
}

std::string shell(const std::string &cmd)
{
    std::string s;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p) return s;
    s = rest(p);
    pclose(p);
    return s;
}

std::string fileText(const std::string &path)
{
    std::string s;
    FILE *f = fopen(path.c_str(), "rb");
    if (!f) return s;
    s = rest(f);
    fclose(f);
    return s;
}

std::vector<std::string> split(const std::string &s, char sep)
{
    std::vector<std::string> v;
    size_t at = 0;
    for (size_t cut; (cut = s.find(sep, at)) != std::string::npos; at = cut + 1)
        v.push_back(s.substr(at, cut - at));
    // After a final separator, at equals s.size(), which substr accepts, giving "". "a,,b" gives
    // "a", "", "b".
    v.push_back(s.substr(at));
    return v;
}

std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> v = split(text, '\n');
    if (v.back().empty()) v.pop_back();   // nothing after the last '\n', or no text at all
    return v;
}

std::vector<std::string> words(const std::string &s)
{
    std::vector<std::string> w;
    size_t at = 0;
    while ((at = s.find_first_not_of(" \t", at)) != std::string::npos) {
        size_t end = s.find_first_of(" \t", at);
        w.push_back(s.substr(at, end == std::string::npos ? end : end - at));
        // At the end of s this is npos, from which the next search finds nothing, ending the loop.
        at = end;
    }
    return w;
}

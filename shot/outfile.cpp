// SPDX-License-Identifier: MIT
#include "shot/outfile.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

// The process's umask without changing it (umask(2) sets it, racing other threads that create
// files): Linux shows it in /proc/self/status; 022 where it does not.
static mode_t currentUmask()
{
    FILE *f = fopen("/proc/self/status", "r");
    unsigned mask = 022;
    char line[256];
    while (f && fgets(line, sizeof line, f))
        if (sscanf(line, "Umask: %o", &mask) == 1) break;
    if (f) fclose(f);
    return (mode_t)mask;
}

int outOpen(OutFile *o, const char *path, char *msg, size_t size)
{
    *o = OutFile();
    o->path = path;
    if (strcmp(path, "-") == 0) {
        o->f = stdout;
        o->isStdout = 1;
        return 0;
    }
    // FOLDER/.NAME.XXXXXX: hidden, in the path's own folder.
    const char *slash = strrchr(path, '/');
    const int dirLen = slash ? (int)(slash - path + 1) : 0;
    const char *name = slash ? slash + 1 : path;
    if (*name == '\0') {
        snprintf(msg, size, "%s: not a file name", path);
        return -1;
    }
    if (snprintf(o->temp, sizeof o->temp, "%.*s.%s.XXXXXX", dirLen, path, name) >=
        (int)sizeof o->temp) {
        snprintf(msg, size, "%s: the path is too long", path);
        return -1;
    }
    const int fd = mkstemp(o->temp);
    if (fd < 0) {
        snprintf(msg, size, "%s: cannot be written: %s", path, strerror(errno));
        return -1;
    }
    fchmod(fd, 0666 & ~currentUmask());   // as a file the program created itself
    o->f = fdopen(fd, "wb");
    if (!o->f) {
        snprintf(msg, size, "%s: cannot be written: %s", path, strerror(errno));
        close(fd);
        unlink(o->temp);
        return -1;
    }
    return 0;
}

int outWrite(void *user, const void *data, size_t n)
{
    OutFile *o = (OutFile *)user;
    if (o->error) return -1;
    if (fwrite(data, 1, n, o->f) == n) return 0;
    o->error = errno ? errno : -1;
    return -1;
}

int outCommit(OutFile *o, char *msg, size_t size)
{
    if (o->isStdout) {
        if (fflush(stdout) == 0 && !ferror(stdout) && !o->error) return 0;
        snprintf(msg, size, "the standard output could not be written: %s",
                 strerror(o->error > 0 ? o->error
                          : errno      ? errno
                                       : EIO));
        return -1;
    }
    errno = 0;
    int error = o->error;
    if (fflush(o->f) != 0 && !error) error = errno ? errno : EIO;
    if (fclose(o->f) != 0 && !error) error = errno ? errno : EIO;
    o->f = nullptr;
    if (!error && rename(o->temp, o->path) != 0) error = errno;
    if (error) {
        unlink(o->temp);
        snprintf(msg, size, "%s: cannot be written: %s", o->path,
                 strerror(error > 0 ? error : EIO));
        return -1;
    }
    return 0;
}

void outDiscard(OutFile *o, char *msg, size_t size)
{
    if (o->error > 0) snprintf(msg, size, "%s: cannot be written: %s", o->path, strerror(o->error));
    if (o->isStdout || !o->f) return;
    fclose(o->f);
    o->f = nullptr;
    unlink(o->temp);
}

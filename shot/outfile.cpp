// SPDX-License-Identifier: MIT
#include "shot/outfile.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <mutex>

namespace {

// The process's umask without changing it (umask(2) sets it, racing other threads that create
// files): Linux shows it in /proc/self/status; 022 where it does not.
mode_t currentUmask()
{
    FILE *f = fopen("/proc/self/status", "r");
    unsigned mask = 022;
    char line[256];
    while (f && fgets(line, sizeof line, f))
        if (sscanf(line, "Umask: %o", &mask) == 1) break;
    if (f) fclose(f);
    return (mode_t)mask;
}

// --- The new files a signal removes before the process ends.

// A slot is live while its path names a new file not yet renamed. The handler only reads the
// slots (unlink is async-signal-safe): a path is written before its slot turns live.
enum { PENDING_MAX = 16 };
struct Pending {
    std::atomic<int> live;
    char path[PATH_MAX];
};
Pending pending[PENDING_MAX];

const int kSignals[] = {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGXFSZ};
enum { SIGNAL_COUNT = sizeof kSignals / sizeof *kSignals };
std::mutex table;               // guards the two below and the slots' taking
int pendingCount;               // live slots
bool installed[SIGNAL_COUNT];   // our handler in place of the default

void removePending(int sig)
{
    for (Pending &p : pending)
        if (p.live.load()) unlink(p.path);
    signal(sig, SIG_DFL);   // then the signal does what it would have done
    raise(sig);
}

// A slot for path, the handlers put in place of the defaults with the first one: the slot, or -1
// (every slot taken: the file is still written, only a signal may then leave it).
int pendingAdd(const char *path)
{
    std::lock_guard<std::mutex> hold(table);
    for (int i = 0; i < PENDING_MAX; ++i) {
        if (pending[i].live.load()) continue;
        snprintf(pending[i].path, sizeof pending[i].path, "%s", path);
        pending[i].live.store(1);
        if (pendingCount++ == 0)
            for (int s = 0; s < SIGNAL_COUNT; ++s) {
                struct sigaction was;
                if (sigaction(kSignals[s], nullptr, &was) != 0 || (was.sa_flags & SA_SIGINFO) ||
                    was.sa_handler != SIG_DFL)
                    continue;   // the program handles it, or ignores it: left as it is
                struct sigaction ours = {};
                ours.sa_handler = removePending;
                sigemptyset(&ours.sa_mask);
                installed[s] = sigaction(kSignals[s], &ours, nullptr) == 0;
            }
        return i;
    }
    return -1;
}

// The slot freed; with the last one the defaults come back (where no one replaced our handler).
void pendingDrop(int slot)
{
    if (slot < 0) return;
    std::lock_guard<std::mutex> hold(table);
    pending[slot].live.store(0);
    if (--pendingCount > 0) return;
    for (int s = 0; s < SIGNAL_COUNT; ++s) {
        struct sigaction now;
        if (installed[s] && sigaction(kSignals[s], nullptr, &now) == 0 &&
            !(now.sa_flags & SA_SIGINFO) && now.sa_handler == removePending)
            signal(kSignals[s], SIG_DFL);
        installed[s] = false;
    }
}

// --- Where a path leads.

enum Lead { LEAD_NEW, LEAD_REGULAR, LEAD_IN_PLACE };

// A symbolic link in /proc names an open descriptor (/proc/self/fd/1, where /dev/stdout and
// /dev/fd/1 lead): what it reaches is not a path to replace.
bool onProc(const char *link)
{
    char folder[PATH_MAX];
    snprintf(folder, sizeof folder, "%s", link);
    char *slash = strrchr(folder, '/');
    if (!slash)
        snprintf(folder, sizeof folder, ".");
    else if (slash == folder)
        folder[1] = '\0';
    else
        *slash = '\0';
    struct statfs fs;
    return statfs(folder, &fs) == 0 && fs.f_type == 0x9fa0;   // PROC_SUPER_MAGIC
}

// Follows path's symbolic links one by one into target: the regular file they reach, or the name
// of one to create, or LEAD_IN_PLACE. *st receives what is at target. -1 with errno (a folder:
// EISDIR; a loop: ELOOP; a name too long: ENAMETOOLONG).
int leadOf(const char *path, char *target, struct stat *st)
{
    if (snprintf(target, PATH_MAX, "%s", path) >= PATH_MAX) return errno = ENAMETOOLONG, -1;
    for (int hops = 0; hops < 40; ++hops) {
        if (lstat(target, st) != 0) return errno == ENOENT ? LEAD_NEW : -1;
        if (S_ISDIR(st->st_mode)) return errno = EISDIR, -1;
        if (S_ISREG(st->st_mode)) return LEAD_REGULAR;
        if (!S_ISLNK(st->st_mode) || onProc(target)) return LEAD_IN_PLACE;
        char link[PATH_MAX];
        const ssize_t n = readlink(target, link, sizeof link - 1);
        if (n < 0) return -1;
        link[n] = '\0';
        if (link[0] == '/') {
            memcpy(target, link, (size_t)n + 1);
        } else {   // relative to the link's own folder
            const char *slash = strrchr(target, '/');
            const int dirLen = slash ? (int)(slash - target + 1) : 0;
            char joined[PATH_MAX];
            if (snprintf(joined, sizeof joined, "%.*s%s", dirLen, target, link) >= PATH_MAX)
                return errno = ENAMETOOLONG, -1;
            memcpy(target, joined, strlen(joined) + 1);
        }
    }
    return errno = ELOOP, -1;
}

int cannot(OutFile *o, int error, char *msg, size_t size)
{
    o->failure = error;
    snprintf(msg, size, "%s: cannot be written: %s", o->path, strerror(error));
    return -1;
}

// The descriptor a name in /proc stands for when it is one of this process's own
// (/proc/self/fd/N, which /dev/stdout and /dev/fd/N lead to), or -1.
int ownDescriptor(const char *target)
{
    char folder[PATH_MAX], real[PATH_MAX], own[64];
    const char *slash = strrchr(target, '/');
    if (!slash || snprintf(folder, sizeof folder, "%.*s", (int)(slash - target), target) >=
                      (int)sizeof folder)
        return -1;
    char *end;
    const long fd = strtol(slash + 1, &end, 10);
    if (end == slash + 1 || *end != '\0' || fd < 0 || fd > INT_MAX) return -1;
    snprintf(own, sizeof own, "/proc/%ld/fd", (long)getpid());
    return realpath(folder, real) && strcmp(real, own) == 0 ? (int)fd : -1;
}

// A FIFO's writing end once a reader has opened it: looked for every 10 ms (an open that would
// wait fails with ENXIO), until stop is set (then EINTR).
int fifoWhenRead(const char *path, const std::atomic<bool> *stop)
{
    for (;;) {
        const int fd = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd >= 0) {   // written as any file is: each write waits for the reader
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            return fd;
        }
        if (errno != ENXIO) return -1;
        if (stop->load(std::memory_order_relaxed)) return errno = EINTR, -1;
        usleep(10000);
    }
}

// The device, FIFO or descriptor at the path, opened as it is: never created, never truncated.
// One of this process's descriptors by name is written through a copy of it, as "-" writes
// standard output (opening its name again would need the right to open what it reaches). With
// stop, a FIFO that no one reads yet is waited for only until stop is set.
int openInPlace(OutFile *o, const struct stat *st, const std::atomic<bool> *stop, char *msg,
                size_t size)
{
    const int own = ownDescriptor(o->target);
    const int fd = own >= 0                        ? fcntl(own, F_DUPFD_CLOEXEC, 0)
                   : stop && S_ISFIFO(st->st_mode) ? fifoWhenRead(o->path, stop)
                                                   : open(o->path, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return cannot(o, errno, msg, size);
    o->inPlace = 1;
    o->f = fdopen(fd, "wb");
    if (o->f) return 0;
    const int error = errno;
    close(fd);
    return cannot(o, error, msg, size);
}

}   // namespace

int outOpen(OutFile *o, const char *path, char *msg, size_t size, const std::atomic<bool> *stop)
{
    *o = OutFile();
    o->path = path;
    o->slot = -1;
    if (strcmp(path, "-") == 0) {
        o->f = stdout;
        o->isStdout = 1;
        return 0;
    }
    struct stat st;
    const int lead = leadOf(path, o->target, &st);
    if (lead < 0) return cannot(o, errno, msg, size);
    if (lead == LEAD_IN_PLACE) return openInPlace(o, &st, stop, msg, size);
    // A file this user may not write is not replaced either (root may write any).
    if (lead == LEAD_REGULAR && faccessat(AT_FDCWD, o->target, W_OK, AT_EACCESS) != 0)
        return cannot(o, errno, msg, size);
    // FOLDER/.NAME.XXXXXX: hidden, in the target's own folder.
    const char *slash = strrchr(o->target, '/');
    const int dirLen = slash ? (int)(slash - o->target + 1) : 0;
    const char *name = slash ? slash + 1 : o->target;
    if (*name == '\0') {
        snprintf(msg, size, "%s: not a file name", path);
        return -1;
    }
    if (snprintf(o->temp, sizeof o->temp, "%.*s.%s.XXXXXX", dirLen, o->target, name) >=
        (int)sizeof o->temp) {
        snprintf(msg, size, "%s: the path is too long", path);
        o->failure = ENAMETOOLONG;
        return -1;
    }
    const int fd = mkostemp(o->temp, O_CLOEXEC);
    if (fd < 0) return cannot(o, errno, msg, size);
    o->slot = pendingAdd(o->temp);
    if (lead == LEAD_REGULAR) {
        if (geteuid() == 0) {
            const int owned = fchown(fd, st.st_uid, st.st_gid);   // else root's: the mode holds
            (void)owned;
        }
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, 0666 & ~currentUmask());   // as a file the program created itself
    }
    o->f = fdopen(fd, "wb");
    if (!o->f) {
        const int error = errno;
        close(fd);
        unlink(o->temp);
        pendingDrop(o->slot);
        return cannot(o, error, msg, size);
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
        o->failure = o->error > 0 ? o->error : errno ? errno : EIO;
        snprintf(msg, size, "the standard output could not be written: %s", strerror(o->failure));
        return -1;
    }
    errno = 0;
    int error = o->error;
    if (fflush(o->f) != 0 && !error) error = errno ? errno : EIO;
    if (fclose(o->f) != 0 && !error) error = errno ? errno : EIO;
    o->f = nullptr;
    if (o->inPlace) return error ? cannot(o, error > 0 ? error : EIO, msg, size) : 0;
    if (!error && rename(o->temp, o->target) != 0) error = errno;
    if (error) unlink(o->temp);
    pendingDrop(o->slot);
    return error ? cannot(o, error > 0 ? error : EIO, msg, size) : 0;
}

void outDiscard(OutFile *o, char *msg, size_t size)
{
    if (o->error > 0) cannot(o, o->error, msg, size);
    if (o->isStdout || !o->f) return;
    fclose(o->f);
    o->f = nullptr;
    if (o->inPlace) return;
    unlink(o->temp);
    pendingDrop(o->slot);
}

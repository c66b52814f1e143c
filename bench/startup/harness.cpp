// SPDX-License-Identifier: MIT
// bench/startup/harness.cpp -- start-up time and peak memory of programs, side by side.
// usage: startup_harness RUNS PROGRAM [PROGRAM...]
// Each run: take CLOCK_MONOTONIC, fork, exec the program, read the "first_frame_ns" it prints after
// its first swap (and "fps" if it redisplays on), and its peak resident size from wait4. Programs
// are run in turn (a, b, c, a, b, c...) so drift of the machine hits them alike. Prints quartiles
// and medians per program, the ratios of the medians to the first program's and, with three or
// more programs, the last program's ratios to each of the others. Programs that print
// "stage_ns NAME t peak_kb" lines (the breakdown builds) get a table of their own: each stage's
// median time since exec and peak size so far, with the step from the stage before.
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <string>
#include <vector>

struct Stages {   // one program's stages: ms since exec and peak MB so far, per stage name
    std::vector<std::string> names;
    std::vector<std::vector<double>> ms, mb;
};

static long long nowNs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static void addStages(Stages *st, const char *out, long long t0)
{
    for (const char *p = strstr(out, "stage_ns "); p; p = strstr(p + 1, "stage_ns ")) {
        char name[64];
        long long t;
        long kb;
        if (sscanf(p, "stage_ns %63s %lld %ld", name, &t, &kb) != 3) continue;
        size_t i = 0;
        while (i < st->names.size() && st->names[i] != name) ++i;
        if (i == st->names.size()) {
            st->names.push_back(name);
            st->ms.emplace_back();
            st->mb.emplace_back();
        }
        st->ms[i].push_back((t - t0) / 1e6);
        st->mb[i].push_back(kb / 1024.0);
    }
}

static bool runOnce(const char *prog, double *ms, double *mb, double *fps, Stages *st)
{
    int fd[2];
    if (pipe(fd) != 0) return false;
    fflush(stdout);   // nothing buffered may reach the child's copy
    long long t0 = nowNs();
    pid_t pid = fork();
    if (pid == 0) {
        alarm(60);   // survives exec: a program that never swaps is killed, not waited for
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        execl(prog, prog, (char *)nullptr);
        _exit(127);
    }
    close(fd[1]);
    char buf[4096];
    size_t len = 0;
    ssize_t r;
    while (len < sizeof buf - 1 && (r = read(fd[0], buf + len, sizeof buf - 1 - len)) > 0) len += r;
    buf[len] = 0;
    close(fd[0]);
    int status = 0;
    struct rusage ru;
    if (wait4(pid, &status, 0, &ru) != pid) return false;
    const char *p = strstr(buf, "first_frame_ns ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !p) return false;
    *ms = (atoll(p + 15) - t0) / 1e6;
    *mb = ru.ru_maxrss / 1024.0;
    const char *f = strstr(buf, "fps ");
    *fps = f ? atof(f + 4) : 0;
    addStages(st, buf, t0);
    return true;
}

static double quantile(std::vector<double> v, double q)
{
    std::sort(v.begin(), v.end());
    double pos = q * (v.size() - 1);
    size_t i = (size_t)pos;
    double frac = pos - i;
    return i + 1 < v.size() ? v[i] * (1 - frac) + v[i + 1] * frac : v[i];
}

static const char *baseName(const char *path)
{
    const char *slash = strrchr(path, '/');
    return slash ? slash + 1 : path;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s RUNS PROGRAM [PROGRAM...]\n", argv[0]);
        return 2;
    }
    int runs = atoi(argv[1]), n = argc - 2;
    std::vector<std::vector<double>> ms(n), mb(n), fps(n);
    std::vector<Stages> st(n);
    for (int k = 0; k < runs; ++k)
        for (int i = 0; i < n; ++i) {
            double a, b, c;
            if (!runOnce(argv[2 + i], &a, &b, &c, &st[i])) {
                fprintf(stderr, "%s failed\n", argv[2 + i]);
                return 1;
            }
            ms[i].push_back(a), mb[i].push_back(b), fps[i].push_back(c);
        }

    bool anyFps = false;
    for (int i = 0; i < n; ++i) anyFps = anyFps || quantile(fps[i], 0.5) > 0;
    printf(
        "%d runs each; time from exec to the end of the first swap (ms), peak resident size (MB)%s;"
        " ratios to %s\n\n",
        runs, anyFps ? ", frames per second after the first frame" : "", baseName(argv[2]));
    printf("%-24s %7s %7s %7s %6s %7s %7s %7s %6s", "program", "ms_q1", "ms_med", "ms_q3", "ratio",
           "MB_q1", "MB_med", "MB_q3", "ratio");
    if (anyFps) printf(" %7s %7s %7s %8s", "fps_q1", "fps_med", "fps_q3", "ms/frame");
    printf("\n");
    const double ms0 = quantile(ms[0], 0.5), mb0 = quantile(mb[0], 0.5);
    for (int i = 0; i < n; ++i) {
        const double m = quantile(ms[i], 0.5), b = quantile(mb[i], 0.5), f = quantile(fps[i], 0.5);
        printf("%-24s %7.1f %7.1f %7.1f %6.3f %7.1f %7.1f %7.1f %6.3f", baseName(argv[2 + i]),
               quantile(ms[i], 0.25), m, quantile(ms[i], 0.75), m / ms0, quantile(mb[i], 0.25), b,
               quantile(mb[i], 0.75), b / mb0);
        if (anyFps)
            printf(" %7.0f %7.0f %7.0f %8.3f", quantile(fps[i], 0.25), f, quantile(fps[i], 0.75),
                   f > 0 ? 1000 / f : 0.0);
        printf("\n");
    }
    // The last program against each of the others: the figures a reference program is there for.
    if (n > 2) {
        printf("\n");
        const double mL = quantile(ms[n - 1], 0.5), bL = quantile(mb[n - 1], 0.5);
        const double fL = quantile(fps[n - 1], 0.5);
        for (int i = 0; i < n - 1; ++i) {
            printf("%s / %s: time %.3f, peak memory %.3f", baseName(argv[1 + n]),
                   baseName(argv[2 + i]), mL / quantile(ms[i], 0.5), bL / quantile(mb[i], 0.5));
            if (anyFps && fL > 0) printf(", frame time %.3f", quantile(fps[i], 0.5) / fL);
            printf("\n");
        }
    }

    for (int i = 0; i < n; ++i) {
        if (st[i].names.empty()) continue;
        printf("\nstages of %s (medians: ms since exec, step; peak MB so far, step)\n",
               baseName(argv[2 + i]));
        double before = 0, mbBefore = 0;
        for (size_t k = 0; k < st[i].names.size(); ++k) {
            const double m = quantile(st[i].ms[k], 0.5), b = quantile(st[i].mb[k], 0.5);
            printf("  %-18s %7.1f %+7.1f %7.1f %+7.1f\n", st[i].names[k].c_str(), m, m - before, b,
                   b - mbBefore);
            before = m, mbBefore = b;
        }
    }
    return 0;
}

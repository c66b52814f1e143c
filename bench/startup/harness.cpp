// bench/startup/harness.cpp -- start-up time and peak memory of programs, side by side.
// usage: startup_harness RUNS PROGRAM [PROGRAM...]
// Each run: take CLOCK_MONOTONIC, fork, exec the program, read the "first_frame_ns" it prints after
// its first swap, and its peak resident size from wait4. Programs are run in turn (a, b, a, b...)
// so drift of the machine hits them alike. Prints the median and quartiles per program and the
// ratios of the medians to the first program's.
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <vector>

static long long nowNs()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

static bool runOnce(const char *prog, double *ms, double *mb, double *fps)
{
    int fd[2];
    if (pipe(fd) != 0) return false;
    long long t0 = nowNs();
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fd[1], 1);
        close(fd[0]);
        close(fd[1]);
        execl(prog, prog, (char *)nullptr);
        _exit(127);
    }
    close(fd[1]);
    char buf[512];
    size_t len = 0;
    ssize_t r;
    while (len < sizeof buf - 1 && (r = read(fd[0], buf + len, sizeof buf - 1 - len)) > 0) len += r;
    buf[len] = 0;
    close(fd[0]);
    int status = 0;
    struct rusage ru;
    wait4(pid, &status, 0, &ru);
    const char *p = strstr(buf, "first_frame_ns ");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || !p) return false;
    *ms = (atoll(p + 15) - t0) / 1e6;
    *mb = ru.ru_maxrss / 1024.0;
    const char *f = strstr(buf, "fps ");
    *fps = f ? atof(f + 4) : 0;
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

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: %s RUNS PROGRAM [PROGRAM...]\n", argv[0]);
        return 2;
    }
    int runs = atoi(argv[1]), n = argc - 2;
    std::vector<std::vector<double>> ms(n), mb(n), fps(n);
    for (int k = 0; k < runs; ++k)
        for (int i = 0; i < n; ++i) {
            double a, b, c;
            if (!runOnce(argv[2 + i], &a, &b, &c)) {
                fprintf(stderr, "%s failed\n", argv[2 + i]);
                return 1;
            }
            ms[i].push_back(a), mb[i].push_back(b), fps[i].push_back(c);
        }
    printf("%-28s %8s %8s %8s %9s %8s %8s %9s\n", "program", "ms_q1", "ms_med", "ms_q3", "ms_ratio",
           "MB_med", "MB_ratio", "fps_med");
    double ms0 = quantile(ms[0], 0.5), mb0 = quantile(mb[0], 0.5);
    for (int i = 0; i < n; ++i) {
        const char *name = strrchr(argv[2 + i], '/');
        double m = quantile(ms[i], 0.5), b = quantile(mb[i], 0.5);
        printf("%-28s %8.1f %8.1f %8.1f %9.3f %8.1f %8.3f %9.1f\n", name ? name + 1 : argv[2 + i],
               quantile(ms[i], 0.25), m, quantile(ms[i], 0.75), m / ms0, b, b / mb0,
               quantile(fps[i], 0.5));
    }
    return 0;
}

# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The scripts' configure-and-build prelude; sourced, not run. Sets kvo_jobs (KVO_JOBS when set,
# else one job per CPU) and kvo_release, and defines kvo_build.
kvo_jobs=${KVO_JOBS:-$(nproc 2>/dev/null || echo 2)}

# The release configuration, every option the scripts rely on given: a cache left in a build folder
# by another configuration (a sanitized or Debug build made by hand) cannot change what is built.
# The scripts add KVO_TESTS and KVO_BENCH.
# shellcheck disable=SC2034   # used by the scripts that source this file
kvo_release=(-DCMAKE_BUILD_TYPE=Release -DKVO_SANITIZE=OFF -DKVO_LTO=ON -DKVO_PYTHON=ON)

# kvo_build [-q] SOURCE BUILD [CMAKE_ARG...] [-- TARGET...]
# Configures SOURCE into BUILD with the arguments given (CMake's messages hidden, its errors still
# on standard error), then builds the TARGETs, or everything, with kvo_jobs jobs. -q hides the
# build's progress as well, for scripts whose standard output is a report.
kvo_build() {
    local quiet=0
    if [ "$1" = -q ]; then
        quiet=1
        shift
    fi
    local src=$1 build=$2
    shift 2
    local args=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        args+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    local make=(cmake --build "$build" -j "$kvo_jobs")
    [ $# -gt 0 ] && make+=(--target "$@")
    cmake -S "$src" -B "$build" "${args[@]}" >/dev/null
    if [ $quiet = 1 ]; then
        "${make[@]}" >/dev/null
    else
        "${make[@]}"
    fi
}

# kvo_bench_pin: sets the array pin to the command that pins a benchmark to the first CPU this
# shell may run on (taskset), or to nothing where there is no taskset.
kvo_bench_pin() {
    pin=()
    if command -v taskset >/dev/null; then
        local cpu
        cpu=$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')
        pin=(taskset -c "$cpu")
    fi
}

# kvo_bench_machine: the report's "Machine" section, with the pinning kvo_bench_pin chose.
kvo_bench_machine() {
    echo "## Machine"
    echo
    echo "- $(nproc) CPUs available, model: $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)"
    echo "- $(uname -sr), $(c++ --version | head -n 1)"
    echo "- pinned: ${pin[*]:-no}; load average before the run: $(cut -d ' ' -f 1-3 /proc/loadavg)"
    echo
}

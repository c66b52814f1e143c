#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the libFuzzer targets of fuzz/ with Clang into build-fuzz/ and runs each for a bounded
# time, all at once: first every input of the committed seed corpus (fuzz/corpus/<target>/), then
# new inputs until the time is up. Exits non-zero when any target breaks one of its properties, or
# trips AddressSanitizer or UndefinedBehaviorSanitizer; the input that did it is kept in
# build-fuzz/findings/<target>/ (replay it with build-fuzz/<target> <file>).
#   KVO_FUZZ_SECONDS   fuzzing time per target, default 150
# New inputs found on the way are kept in build-fuzz/corpus/<target>/, so a later run goes on
# from there; the committed seeds are only read.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-fuzz"
. "$root/scripts/buildlib.sh"
seconds=${KVO_FUZZ_SECONDS:-150}

command -v clang++ >/dev/null || { echo "fuzz: clang++ is not installed" >&2; exit 2; }
kvo_build "$root/fuzz" "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo

export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"

# fuzz_jog is the slow one (a jog that fails to converge costs a thousand solver passes), so it
# gets extra processes when there are cores for them; they share its corpus directory and pick
# up each other's inputs.
jogs=$(( kvo_jobs > 4 ? 3 : 1 ))
runs=()
for src in "$root"/fuzz/fuzz_*.cpp; do   # every target, as fuzz/targets.cmake lists them
    target=$(basename "$src" .cpp)
    n=1
    [ "$target" = fuzz_jog ] && n=$jogs
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    for ((i = 1; i <= n; ++i)); do runs+=("$target:$i"); done
done

# -timeout: an input slower than that is a finding. Every target bounds what one input may ask
# (fuzz/README.md): the costliest input fuzz_pose takes runs in about 4 s here at a load of 45 on
# 15 cores, so 30 s leaves room for a machine a few times busier.
echo "Fuzzing ${#runs[@]} processes at once (${runs[*]}) for $seconds s, until about" \
     "$(date -d "+$seconds seconds" +%H:%M:%S); each one's output in $build/TARGET-N.log"
pids=()
for run in "${runs[@]}"; do
    target=${run%%:*}
    log="$build/${target}-${run##*:}.log"
    dict=()   # a target's dictionary, fuzz/<target>.dict, when it has one
    [ -f "$root/fuzz/$target.dict" ] && dict=(-dict="$root/fuzz/$target.dict")
    "$build/$target" "$build/corpus/$target" "$root/fuzz/corpus/$target" "${dict[@]}" \
        -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$target/" >"$log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!runs[@]}"; do
    run=${runs[$i]}
    log="$build/${run%%:*}-${run##*:}.log"
    if wait "${pids[$i]}"; then
        echo "$run: $(grep -o 'Done [0-9]* runs in [0-9]* second(s)' "$log" || echo done), nothing found"
    else
        status=1
        echo "$run: FOUND A FAULT -- see $log and $build/findings/${run%%:*}/" >&2
        grep -m 1 -E 'check failed|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error' \
            "$log" >&2 || true
    fi
done
exit $status

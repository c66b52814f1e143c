#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Times the kinematic core against Orocos KDL and counts its instructions per call.
# Builds a release build into build-bench/ (next to this script's folder), runs bench/bench.cpp with
# repetitions and random interleaving, pinned to one CPU when taskset is there, and prints the
# medians, their ratios and the callgrind counts as Markdown. REPS=n changes the repetitions (20).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
. scripts/buildlib.sh
ensure_packages "${BUILD_PACKAGES[@]}" libbenchmark-dev liborocos-kdl-dev libeigen3-dev valgrind

out=build-bench
kvo_build -q . "$out" "${kvo_release[@]}" -DKVO_TESTS=OFF -DKVO_BENCH=ON -- bench bench_count

kvo_bench_pin

kvo_bench_machine

"${pin[@]}" "$out/bench/bench" --benchmark_repetitions="${REPS:-20}" \
    --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
    --benchmark_color=false >"$out/bench-core.txt" 2>"$out/bench-core.err"

echo "## Medians of ${REPS:-20} repetitions"
echo
awk '
    BEGIN {
        n = split("kinForwardRandomPoses kdlFkAndJacobianRandomPoses kinInverseJogX kdlNewtonJogX " \
                  "kdlLevenbergMarquardtJogX cartJogX solvmat6x6", order, " ")
        what["kinForwardRandomPoses"] = "kinForward: flange frame and Jacobian, random poses"
        what["kdlFkAndJacobianRandomPoses"] = "KDL ChainFkSolverPos_recursive + ChainJntToJacSolver, same poses"
        what["kinInverseJogX"] = "kinInverse, x jog target from the start pose"
        what["kdlNewtonJogX"] = "KDL ChainIkSolverPos_NR (ChainIkSolverVel_pinv), same target and start"
        what["kdlLevenbergMarquardtJogX"] = "KDL ChainIkSolverPos_LMA, same target and start"
        what["cartJogX"] = "cartJog(\x27x\x27) from the start pose"
        what["solvmat6x6"] = "solvmat, 6x6 Jacobian system (with copying the matrix)"
    }
    $1 ~ /_median$/ { name = substr($1, 1, length($1) - 7); wall[name] = $2; cpu[name] = $4 }
    END {
        print "| Benchmark | What | Time (ns) | CPU (ns) |"
        print "|---|---|---:|---:|"
        for (i = 1; i <= n; ++i)
            printf "| %s | %s | %.0f | %.0f |\n", order[i], what[order[i]], wall[order[i]], cpu[order[i]]
        print ""
        print "Ratios of the CPU medians (KDL / ours):"
        print ""
        printf "- forward, flange and Jacobian: %.1fx\n",
               cpu["kdlFkAndJacobianRandomPoses"] / cpu["kinForwardRandomPoses"]
        printf "- inverse, x jog: %.1fx against ChainIkSolverPos_NR, %.1fx against ChainIkSolverPos_LMA\n",
               cpu["kdlNewtonJogX"] / cpu["kinInverseJogX"],
               cpu["kdlLevenbergMarquardtJogX"] / cpu["kinInverseJogX"]
    }' "$out/bench-core.txt"
echo

# Instructions per call: two runs of N1 and N2 calls; everything else costs the same in both.
count() {
    local mode=$1 n1=1024 n2=3072 t1 t2 f
    for n in $n1 $n2; do
        f="$out/callgrind.$mode.$n"
        valgrind --tool=callgrind --callgrind-out-file="$f" "$out/bench/bench_count" "$mode" "$n" \
            >/dev/null 2>&1
    done
    t1=$(sed -n 's/^summary: //p' "$out/callgrind.$mode.$n1")
    t2=$(sed -n 's/^summary: //p' "$out/callgrind.$mode.$n2")
    awk -v a="$t1" -v b="$t2" -v n=$((n2 - n1)) 'BEGIN { printf "%.1f", (b - a) / n }'
}
echo "## Instructions per call (callgrind, (total(3072) - total(1024)) / 2048)"
echo
echo "| Call | Instructions |"
echo "|---|---:|"
echo "| kinForward, the 1024 random poses cycled | $(count forward) |"
echo "| kinForward, start pose | $(count forward-start) |"
echo "| kinInverse, x jog from the start pose (one correction, two kinForward) | $(count inverse) |"

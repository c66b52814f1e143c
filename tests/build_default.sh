#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# A plain `cmake -S . -B build` where only the build packages are installed: the tests and the
# benchmarks, whose packages are missing, are left out with one notice each naming the Debian
# packages, and the programs and the module are built and installed. GoogleTest and Google
# Benchmark are hidden from CMake (CMAKE_DISABLE_FIND_PACKAGE_<name>), Orocos KDL from pkg-config
# (a PKG_CONFIG_LIBDIR of links to every other .pc file). A second configure of the same folder
# makes the same choice. Asked for on the command line, the tests or the benchmarks require their
# packages: that configure fails. With every package there, the plain configure takes both in.
# Usage: build_default.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work/pc"

fail() {
    echo "$1" >&2
    [ -z "${2:-}" ] || cat "$2" >&2
    exit 1
}

# pkg-config's own search path less KDL's files (orocos-kdl.pc and its alias orocos_kdl.pc); the
# first file of a name in the path wins, as in pkg-config.
IFS=: read -ra dirs <<<"$(pkg-config --variable pc_path pkg-config)"
for dir in "${dirs[@]}"; do
    for pc in "$dir"/*.pc; do
        [ -e "$pc" ] || continue
        name=${pc##*/}
        case $name in orocos-kdl.pc | orocos_kdl.pc) continue ;; esac
        [ -e "$work/pc/$name" ] || ln -s "$pc" "$work/pc/$name"
    done
done
hide_kdl=(env -u PKG_CONFIG_PATH PKG_CONFIG_LIBDIR="$work/pc")
! "${hide_kdl[@]}" pkg-config --exists orocos-kdl || fail "pkg-config still finds KDL"
"${hide_kdl[@]}" pkg-config --exists glut || fail "the .pc links lost freeglut's"
hide_rest=(-DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

# expect_plain LOG: the two notices, each once, with the packages; no test or benchmark folder.
expect_plain() {
    local log=$1 notice package
    for notice in "Tests:libgtest-dev libgmock-dev liborocos-kdl-dev" \
                  "Benchmarks:libbenchmark-dev liborocos-kdl-dev"; do
        local lines
        lines=$(grep -E "^-- ${notice%%:*} left out, Debian packages missing: " "$log" || true)
        [ "$(grep -c . <<<"$lines")" = 1 ] || fail "not one notice for ${notice%%:*}:" "$log"
        for package in ${notice#*:}; do
            grep -qw -- "$package" <<<"$lines" || fail "the notice does not name $package: $lines"
        done
    done
    [ ! -e "$work/plain/tests" ] && [ ! -e "$work/plain/bench" ] ||
        fail "tests or benchmarks configured without their packages" "$log"
    ! grep -qE '^KVO_(TESTS|BENCH)[:=]' "$work/plain/CMakeCache.txt" ||
        fail "the choice made without the command line is in the cache"
}

# The plain configure, then a second one of the same folder, then the build and its install.
"${hide_kdl[@]}" cmake -S "$src" -B "$work/plain" "${hide_rest[@]}" \
    >"$work/plain.log" 2>&1 || fail "the plain configure failed:" "$work/plain.log"
expect_plain "$work/plain.log"
"${hide_kdl[@]}" cmake -S "$src" -B "$work/plain" >"$work/again.log" 2>&1 ||
    fail "the second configure failed:" "$work/again.log"
expect_plain "$work/again.log"
cmake --build "$work/plain" -j 2 >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/plain" --prefix "$work/root" >/dev/null
for program in kvo_visu kvo_pose; do
    [ -x "$work/root/bin/$program" ] || fail "bin/$program is not installed"
done
# The module's folder under the prefix is the interpreter's own (cmake/python.cmake).
[ -n "$(find "$work/root/lib" -path '*/python3*' -name 'kvo.*.so' 2>/dev/null)" ] ||
    fail "the Python module kvo is not installed under lib/python3*"

# Asked for, each fails without one of its packages, and says which (configure only).
while IFS='|' read -r what args expected; do
    # shellcheck disable=SC2086   # args: blank-separated options
    if "${hide_kdl[@]}" cmake -S "$src" -B "$work/asked" $args >"$work/asked.log" 2>&1; then
        fail "$what: the configure passed" "$work/asked.log"
    fi
    grep -q -- "$expected" "$work/asked.log" || fail "$what: no word of $expected" "$work/asked.log"
    rm -rf "$work/asked"
done <<EOF
KVO_TESTS=ON, no GTest|-DKVO_TESTS=ON -DKVO_BENCH=OFF ${hide_rest[0]}|module GTest called with
KVO_BENCH=ON, no benchmark|-DKVO_BENCH=ON -DKVO_TESTS=OFF ${hide_rest[1]}|module benchmark called
KVO_TESTS=ON, no KDL|-DKVO_TESTS=ON -DKVO_BENCH=OFF|liborocos-kdl-dev
KVO_BENCH=ON, no KDL|-DKVO_BENCH=ON -DKVO_TESTS=OFF|liborocos-kdl-dev
EOF

# Every package there: the plain configure takes the tests and the benchmarks in, with no notice.
cmake -S "$src" -B "$work/full" >"$work/full.log" 2>&1 ||
    fail "the full configure failed:" "$work/full.log"
! grep -q "left out, Debian packages missing" "$work/full.log" ||
    fail "a notice with every package there:" "$work/full.log"
[ -f "$work/full/tests/CTestTestfile.cmake" ] && [ -d "$work/full/bench" ] ||
    fail "the plain configure with every package left tests or benchmarks out" "$work/full.log"
echo "PASS: without their packages the tests and benchmarks are left out with a notice, both"
echo "      programs and kvo built; asked for, they fail; with every package, both are configured"

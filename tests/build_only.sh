#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The build a packager makes: tests and benchmarks off. Configures the source tree into a fresh
# folder and fails if the project looks up any package outside the build packages (BUILD_PACKAGES
# in scripts/deps.sh: GL and GLU, freeglut, Xlib, Eigen, pkg-config, pybind11 and Python's
# headers, EGL, libpng, giflib, FFmpeg's headers and libwebp); then builds and installs it and checks that the three programs
# and the Python module are installed.
# Usage: build_only.sh SOURCE_DIR WORK_DIR
set -euo pipefail
src=$(cd "$1" && pwd)
work=$2
rm -rf "$work"
mkdir -p "$work"

# Only the project's own lookups count: the find modules of CMake itself may look further.
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release -DKVO_TESTS=OFF -DKVO_BENCH=OFF \
      --trace-expand >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }
lookups=$(grep -E "^$src/[^(]*\([0-9]+\): *(find_package|pkg_check_modules|pkg_search_module|find_library|find_path)\(" \
          "$work/configure.log" || true)
[ -n "$lookups" ] || { echo "No package lookup found in the configure trace." >&2; exit 1; }
status=0
while read -r line; do
    call=$(sed 's/^[^(]*([0-9]*): *//' <<<"$line")
    case $call in
        "find_package(OpenGL "* | "find_package(GLUT "* | "find_package(X11 "* | "find_package(Eigen3 "* | \
        "find_package(PkgConfig "* | "find_package(Python3 "* | "find_package(pybind11 "* | \
        "find_library(KVO_GLU_LIBRARY GLU "* | "find_package(PNG "* | "find_package(GIF "* | \
        "pkg_check_modules(SHOT_FFMPEG "* | "pkg_check_modules(SHOT_WEBP "*) ;;
        *) echo "looks up a package the build packages do not hold: ${line#"$src/"}" >&2; status=1 ;;
    esac
done <<<"$lookups"
[ $status = 0 ] || exit 1

cmake --build "$work/build" -j 2 >"$work/build.log" 2>&1 || { tail -n 40 "$work/build.log" >&2; exit 1; }
cmake --install "$work/build" --prefix "$work/root" >/dev/null
for program in kvo_visu kvo_pose kvo_shot; do
    [ -x "$work/root/bin/$program" ] || { echo "bin/$program is not installed" >&2; exit 1; }
done
# The module's folder under the prefix is the interpreter's own (cmake/python.cmake).
[ -n "$(find "$work/root/lib" -path '*/python3*' -name 'kvo.*.so' 2>/dev/null)" ] ||
    { echo "the Python module kvo is not installed under lib/python3*" >&2; exit 1; }
[ -n "$(find "$work/root/lib" -path '*/python3*' -name 'kvo.pyi' 2>/dev/null)" ] ||
    { echo "the stub kvo.pyi is not installed beside the module" >&2; exit 1; }
echo "PASS: $(grep -c . <<<"$lookups") lookups, all of build packages; the three programs and kvo installed"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The modules depend one way, numeric <- kinematics <- overlaytext <- viewer <- render <- app, and
# the four lower ones include no GL, GLU or GLUT header. A file may include its own module and
# those to its left only. The companions -- the command-line tool (pose/), the Python module
# (python/), the core benchmarks (bench/) and the fuzz targets (fuzz/) -- stand on viewer/ and
# below: they include nothing of render/ or app/, and the first two no GL header. (The start-up
# benchmark in bench/startup/ times the program's own start and so drives app/.) No module
# includes test, benchmark or fuzz code. Prints every offending include and fails if there is one.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
bad=0
# forbid WHY PATTERN ALLOWED FILE...: every line of the files that matches PATTERN (an extended
# regular expression) and not ALLOWED is printed, followed by "^ FILE WHY", and fails the check.
# Files that do not exist (an empty glob) are skipped.
forbid() {
    local why=$1 pattern=$2 allowed=$3 f
    shift 3
    for f in "$@"; do
        [ -e "$f" ] || continue
        if grep -nE "$pattern" "$f" | grep -vE "$allowed"; then
            echo "  ^ $f $why"
            bad=1
        fi
    done
}
check() {   # folder, then the project folders it must not include
    local dir=$1 up
    shift
    for up in "$@"; do
        forbid "includes $up/" "^#include \"$up/" "$open" "$dir"/*.h "$dir"/*.cpp
    done
}
nogl() {   # folder
    forbid "includes a GL header" '^#include <GL/' '^$' "$1"/*.h "$1"/*.cpp
}
open='^$'
check numeric kinematics overlaytext viewer render app pose
check kinematics overlaytext viewer render app pose
check overlaytext viewer render app pose
check viewer render app pose
check render app pose
check app pose
# The companions stand on what the viewer shows, never on its drawing or its windows.
for dir in pose python bench fuzz; do
    check "$dir" render app
done
for dir in numeric kinematics overlaytext viewer pose python; do
    nogl "$dir"
done
# Product code stands on its own: nothing in the modules reaches the benchmarks, the tests, their
# shared helpers or the fuzz targets, by any path.
for dir in numeric kinematics overlaytext viewer render app pose python; do
    forbid "includes test, benchmark or fuzz code" \
        '^#include "(\.\./)*(bench|tests|testsupport|fuzz)/' '^$' "$dir"/*.h "$dir"/*.cpp
done
# The GL-free libraries' build definitions link no GL, GLU, GLUT or X library either.
if grep -v '^ *#' cmake/core.cmake | grep -nE 'OpenGL|GLUT|GLU|X11'; then
    echo "  ^ cmake/core.cmake links a display library into a GL-free target"
    bad=1
fi
[ $bad -eq 0 ] && echo "layering: every include points down"
exit $bad

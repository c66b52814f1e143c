#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The modules depend one way, numeric <- kinematics <- overlaytext <- viewer <- render <- app, and
# the four lower ones include no GL, GLU or GLUT header. A file may include its own module and those
# to its left only. The companions -- the command-line tool (pose/), the Python module (python/),
# the core benchmarks (bench/) and the fuzz targets (fuzz/) -- stand on viewer/ and below: they
# include nothing of render/ or app/, and the first two no GL header. (The start-up benchmark in
# bench/startup/ times the program's own start and so drives app/.) The display-free platform
# (platform/offscreen/) is the only code that includes EGL, and includes nothing of the project but
# the glyph table (font/); kvo_shot (shot/) stands on render/, pose/ and platform/offscreen/, never
# on app/, and includes no GL header itself; neither includes freeglut, and nothing below them
# includes them. kvo_pose's files include one another without a circle. No module includes test,
# benchmark or fuzz code. Prints every offending include and fails if there is one.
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
check numeric kinematics overlaytext viewer render app pose shot platform/offscreen
check kinematics overlaytext viewer render app pose shot platform/offscreen
check overlaytext viewer render app pose shot platform/offscreen
check viewer render app pose shot platform/offscreen
check render app pose shot platform/offscreen
check app pose shot platform/offscreen
# The companions stand on what the viewer shows, never on its drawing or its windows.
for dir in pose python bench fuzz; do
    check "$dir" render app platform/offscreen
done
check pose shot
# The Python module reaches kvo_shot's work only through its C interface, loaded on first use.
open='^[0-9]+:#include "shot/capi\.h"'
check python shot
open='^$'
# The display-free platform and kvo_shot: EGL in platform/offscreen/ alone, no freeglut, no window.
check platform/offscreen numeric kinematics overlaytext viewer render app pose shot python
check shot app python
nogl shot
for dir in numeric kinematics overlaytext viewer render app pose shot python bench fuzz; do
    forbid "includes EGL, which only platform/offscreen/ knows" '^#include <EGL/' '^$' \
        "$dir"/*.h "$dir"/*.cpp
done
# The display-free platform's <GL/glut.h> is its own (platform/offscreen/include/GL/glut.h); shot/
# has no GL header.
for dir in platform/offscreen platform/offscreen/include/GL; do
    forbid "includes freeglut" '^#include <GL/freeglut' '^$' "$dir"/*.h "$dir"/*.cpp
done
for dir in numeric kinematics overlaytext viewer pose python; do
    nogl "$dir"
done
# Product code stands on its own: nothing in the modules reaches the benchmarks, the tests, their
# shared helpers or the fuzz targets, by any path.
for dir in numeric kinematics overlaytext viewer render app pose python platform/offscreen shot; do
    forbid "includes test, benchmark or fuzz code" \
        '^#include "(\.\./)*(bench|tests|testsupport|fuzz)/' '^$' "$dir"/*.h "$dir"/*.cpp
done
# kvo_pose's files (a .cpp with its .h as one) include one another without a circle: tsort fails
# on a loop and names its members.
pairs=$(for f in pose/*.h pose/*.cpp; do
    [ -e "$f" ] || continue
    from=$(basename "${f%.*}")
    sed -n 's|^#include "pose/\([a-z_0-9]*\)\.h".*|\1|p' "$f" | while read -r to; do
        [ "$to" != "$from" ] && echo "$from $to"
    done
done)
if [ -n "$pairs" ] && ! loop=$(tsort <<<"$pairs" 2>&1 >/dev/null); then
    echo "$loop"
    for member in $(sed -n 's/^tsort: \([a-z_0-9]*\)$/\1/p' <<<"$loop" | sort -u); do
        f=pose/$member.cpp
        [ -e "$f" ] || f=pose/$member.h
        echo "  ^ $f includes in a circle"
    done
    bad=1
fi
# The GL-free libraries' build definitions link no GL, GLU, GLUT or X library either.
if grep -v '^ *#' cmake/core.cmake | grep -nE 'OpenGL|GLUT|GLU|X11'; then
    echo "  ^ cmake/core.cmake links a display library into a GL-free target"
    bad=1
fi
[ $bad -eq 0 ] && echo "layering: every include points down"
exit $bad

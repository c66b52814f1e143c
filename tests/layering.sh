#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The modules depend one way, numeric <- kinematics <- overlaytext <- render <- app, and the three
# lower ones (and the command-line tool) include no GL, GLU or GLUT header. A file may include its
# own module and those to its left only; the drawing's GL-free dimensions (render/armdims.h) are
# open to the command-line tool too. The Python module (python/), like the command-line tool,
# stands on the GL-free modules and includes no GL header. No module includes test, benchmark or fuzz code. Prints every
# offending include and fails if there is one.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
bad=0
check() {   # folder, then the project folders it must not include
    local dir=$1
    shift
    local f
    for f in "$dir"/*.h "$dir"/*.cpp; do
        [ -e "$f" ] || continue
        for up in "$@"; do
            if grep -nE "^#include \"$up/" "$f" | grep -vE "$open"; then
                echo "  ^ $f includes $up/"
                bad=1
            fi
        done
    done
}
nogl() {
    local f
    for f in "$1"/*.h "$1"/*.cpp; do
        [ -e "$f" ] || continue
        if grep -nE '^#include <GL/' "$f"; then
            echo "  ^ $f includes a GL header"
            bad=1
        fi
    done
}
open='^$'
check numeric kinematics overlaytext render app pose
check kinematics overlaytext render app pose
check overlaytext render app pose
check render app pose
check app pose
open='"render/armdims\.h"'
check pose render
nogl numeric
nogl kinematics
nogl overlaytext
nogl pose
nogl python
for f in render/armdims.h render/armdims.cpp; do
    if grep -nE '^#include (<GL/|"render/)' "$f" | grep -v '"render/armdims\.h"'; then
        echo "  ^ $f is the GL-free part of render/"
        bad=1
    fi
done
# Product code stands on its own: nothing in the modules reaches the benchmarks, the tests, their
# shared helpers or the fuzz targets, by any path.
for dir in numeric kinematics overlaytext render app pose python; do
    for f in "$dir"/*.h "$dir"/*.cpp; do
        [ -e "$f" ] || continue
        if grep -nE '^#include "(\.\./)*(bench|tests|testsupport|fuzz)/' "$f"; then
            echo "  ^ $f includes test, benchmark or fuzz code"
            bad=1
        fi
    done
done
# The GL-free viewer state and key rules: of render/ they take only the scene pass's record, whose
# header includes no GL either.
for f in app/viewer.h app/viewer.cpp app/keys.h app/keys.cpp; do
    if grep -nE '^#include (<GL/|"app/(callbacks|help|startup)\.h")' "$f"; then
        echo "  ^ $f reaches the GL side of app/"
        bad=1
    fi
    if grep -nE '^#include "render/' "$f" | grep -v '"render/scene\.h"'; then
        echo "  ^ $f reaches the GL side of render/"
        bad=1
    fi
done
# That record's header stays GL-free by what it includes, not only directly: no GL header, and of
# render/ only the GL-free dimensions.
if grep -nE '^#include (<GL/|"render/)' render/scene.h | grep -v '"render/armdims\.h"'; then
    echo "  ^ render/scene.h, read by the GL-free viewer state, reaches GL"
    bad=1
fi
# The GL-free libraries' build definitions link no GL, GLU, GLUT or X library either.
if grep -v '^ *#' cmake/core.cmake | grep -nE 'OpenGL|GLUT|GLU|X11'; then
    echo "  ^ cmake/core.cmake links a display library into a GL-free target"
    bad=1
fi
[ $bad -eq 0 ] && echo "layering: every include points down"
exit $bad

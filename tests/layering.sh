#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The modules depend one way, numeric <- kinematics <- overlaytext <- render <- app, and the three
# lower ones (and the command-line tool) include no GL, GLU or GLUT header. A file may include its
# own module and those to its left only; the drawing's GL-free dimensions (render/armdims.h) are
# open to the command-line tool too. The Python module (python/), like the command-line tool,
# stands on the GL-free modules and includes no GL header. No module includes test, benchmark or
# fuzz code. Prints every offending include and fails if there is one.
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
check numeric kinematics overlaytext render app pose
check kinematics overlaytext render app pose
check overlaytext render app pose
forbid "is the GL-free part of render/" '^#include (<GL/|"render/)' '"render/armdims\.h"' \
    render/armdims.h render/armdims.cpp
check render app pose
check app pose
open='"render/armdims\.h"'
check pose render
nogl numeric
nogl kinematics
nogl overlaytext
nogl pose
nogl python
# Product code stands on its own: nothing in the modules reaches the benchmarks, the tests, their
# shared helpers or the fuzz targets, by any path.
for dir in numeric kinematics overlaytext render app pose python; do
    forbid "includes test, benchmark or fuzz code" \
        '^#include "(\.\./)*(bench|tests|testsupport|fuzz)/' '^$' "$dir"/*.h "$dir"/*.cpp
done
# The GL-free viewer state and key rules: of render/ they take only the scene pass's record, whose
# header includes no GL either.
viewerstate=(app/viewer.h app/viewer.cpp app/keys.h app/keys.cpp)
forbid "reaches the GL side of app/" '^#include (<GL/|"app/(callbacks|help|startup)\.h")' '^$' \
    "${viewerstate[@]}"
forbid "reaches the GL side of render/" '^#include "render/' '"render/scene\.h"' "${viewerstate[@]}"
# That record's header stays GL-free by what it includes, not only directly: no GL header, and of
# render/ only the GL-free dimensions.
forbid "(read by the GL-free viewer state) reaches GL" '^#include (<GL/|"render/)' \
    '"render/armdims\.h"' render/scene.h
# The GL-free libraries' build definitions link no GL, GLU, GLUT or X library either.
if grep -v '^ *#' cmake/core.cmake | grep -nE 'OpenGL|GLUT|GLU|X11'; then
    echo "  ^ cmake/core.cmake links a display library into a GL-free target"
    bad=1
fi
[ $bad -eq 0 ] && echo "layering: every include points down"
exit $bad

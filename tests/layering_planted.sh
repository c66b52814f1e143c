#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The layering check catches what it is there for: each row plants one offending include in a copy
# of the source folders, and layering.sh must then fail and name that file. The clean copy must pass.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d -t layering.XXXXXX)
trap 'rm -rf "$work"' EXIT
dirs=(numeric kinematics overlaytext viewer render app pose python bench fuzz cmake platform shot)
fresh() {
    rm -rf "$work/t"
    mkdir -p "$work/t/tests"
    cp -r "${dirs[@]/#/$root/}" "$work/t/"
    cp "$root/tests/layering.sh" "$work/t/tests/"
}
fresh
bash "$work/t/tests/layering.sh" >/dev/null || { echo "FAIL: the clean tree does not pass"; exit 1; }
failed=0
# FILE | the line planted at its end
while IFS='|' read -r file line; do
    fresh
    printf '%s\n' "$line" >>"$work/t/$file"
    if out=$(bash "$work/t/tests/layering.sh" 2>&1); then
        echo "FAIL: not caught: '$line' in $file"
        failed=1
    elif ! grep -qF "^ $file " <<<"$out"; then
        echo "FAIL: '$line' in $file caught, but the report does not name the file:"
        echo "$out"
        failed=1
    fi
done <<'ROWS'
pose/cli.h|#include "app/viewer.h"
pose/poseinfo.cpp|#include "render/scene.h"
python/module.cpp|#include "app/callbacks.h"
python/module.cpp|#include "render/armdims.h"
bench/workload.h|#include "render/lists.h"
fuzz/fuzz_jog.cpp|#include "app/keys.h"
viewer/viewer.h|#include <GL/gl.h>
viewer/keys.cpp|#include "render/scene.h"
viewer/armdims.cpp|#include "app/help.h"
overlaytext/overlaytext.h|#include "viewer/viewer.h"
kinematics/kinematics.h|#include "overlaytext/overlaytext.h"
numeric/geom3.h|#include "kinematics/robotdesc.h"
render/scene.h|#include "app/startup.h"
app/help.h|#include "pose/cli.h"
pose/urdf.h|#include <GL/glu.h>
python/module.cpp|#include <GL/glut.h>
render/lists.cpp|#include "tests/glcapture.h"
cmake/core.cmake|target_link_libraries(viewer PUBLIC OpenGL::GL)
shot/windows.cpp|#include "app/callbacks.h"
shot/main.cpp|#include <GL/gl.h>
platform/offscreen/egl.cpp|#include "viewer/viewer.h"
platform/offscreen/egl.cpp|#include <GL/freeglut.h>
platform/browser/glut/glut.cpp|#include <GL/freeglut.h>
platform/bitmapfont.cpp|#include "render/overlay.h"
platform/desktop/classhint_x11.cpp|#include "app/startup.h"
platform/browser/glut/glut.cpp|#include "platform/offscreen/offscreen.h"
platform/offscreen/include/GL/glut.h|#include "platform/browser/gl/kvogl.h"
render/overlay.cpp|#include <GL/glut.h>
app/callbacks.cpp|#include <GL/freeglut.h>
render/scene.cpp|#include "platform/offscreen/offscreen.h"
app/startup.cpp|#include <X11/Xutil.h>
app/main.cpp|#include <emscripten.h>
viewer/viewer.h|#include "platform/platform.h"
shot/windows.cpp|#include "platform/platform.h"
render/scene.cpp|#include <EGL/egl.h>
python/picture.cpp|#include "shot/shot.h"
python/picture.cpp|#include <EGL/egl.h>
python/picture.cpp|#include "platform/offscreen/offscreen.h"
viewer/viewer.h|#include "shot/windows.h"
pose/trace.cpp|#include "pose/json.h"
ROWS
[ $failed -eq 0 ] && echo "layering: every planted include is caught"
exit $failed

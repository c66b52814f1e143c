#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The modules depend one way, numeric <- kinematics <- overlaytext <- viewer <- render <- app, and
# the four lower ones include no GL, GLU or GLUT header. A file may include its own module and those
# to its left only. render/ and app/ reach GL, GLU, GLUT and the class hint through
# platform/platform.h alone, never through a GL header or a platform's own file. The companions --
# the command-line tool (pose/), the Python module (python/), the core benchmarks (bench/) and the
# fuzz targets (fuzz/) -- stand on viewer/ and below: they include nothing of render/, app/ or
# platform/, and the first two no GL header. (The start-up benchmark in bench/startup/ times the
# program's own start and so drives app/.) The platforms (platform/desktop, platform/browser,
# platform/offscreen, and platform/'s own files) include nothing of the project but platform/ and
# the glyph table (font/), and no platform includes another's files; each window system is
# known to its platform alone (X11 to the desktop, Emscripten to the browser and the page around it
# in web/page/, EGL to the display-free platform), and neither of the other two includes freeglut.
# kvo_shot (shot/) stands on render/, pose/ and the display-free platform's contexts, never on
# app/, and includes no GL header itself. kvo_pose's files include one another without a circle. No
# module includes test, benchmark or fuzz code. Prints every offending include and fails if there is
# one.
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
    # One grep over all the files finds those that match at all; only they are read line by line.
    for f in $(grep -lE "$pattern" "$@" 2>/dev/null); do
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
check numeric kinematics overlaytext viewer render app pose shot platform
check kinematics overlaytext viewer render app pose shot platform
check overlaytext viewer render app pose shot platform
# The four-lane kernel of the module's batches stands on kinematics and numeric alone, and the
# lower modules know nothing of it.
check batch overlaytext viewer render app pose shot platform python
for dir in numeric kinematics overlaytext viewer render app pose shot; do
    check "$dir" batch
done
check viewer render app pose shot platform
check render app pose shot
check app pose shot
# render/ and app/ reach GL, GLU, GLUT and the class hint through one header, platform/platform.h,
# which takes the GLUT of the platform the build names: no GL header of their own, no file of a
# platform.
for dir in render app; do
    nogl "$dir"
    forbid "includes a platform's file: platform/platform.h is the one way in" \
        '^#include "platform/' '^[0-9]+:#include "platform/platform\.h"' "$dir"/*.h "$dir"/*.cpp
done
# The companions stand on what the viewer shows, never on its drawing, its windows or a platform.
for dir in pose python bench fuzz; do
    check "$dir" render app platform
done
check pose shot
# The Python module reaches kvo_shot's work only through its C interface, loaded on first use.
open='^[0-9]+:#include "shot/capi\.h"'
check python shot
open='^$'
# kvo_shot stands on render/, pose/ and the display-free platform's contexts, never on app/, and
# includes no GL header and no other file of a platform.
check shot app python
nogl shot
open='^[0-9]+:#include "platform/offscreen/offscreen\.h"'
check shot platform
open='^$'
# The platforms stand on GL, their window system and the glyph table (font/) alone: nothing of the
# project above them, and no platform includes another (platform/platform.h picks one of them).
platforms="platform platform/desktop platform/browser/gl platform/browser/glut
    platform/browser/include/GL platform/offscreen platform/offscreen/include/GL"
for dir in $platforms; do
    check "$dir" numeric kinematics overlaytext viewer render app pose shot python web
    case $dir in
    platform/desktop) check "$dir" platform/browser platform/offscreen ;;
    platform/browser/*) check "$dir" platform/desktop platform/offscreen ;;
    platform/offscreen*) check "$dir" platform/desktop platform/browser ;;
    esac
done
# Each window system in its own platform: X11 and GLX in platform/desktop/, EGL in
# platform/offscreen/, Emscripten in platform/browser/ and the page around the viewer (web/page/);
# freeglut in neither of the other two.
for dir in numeric kinematics overlaytext viewer render app pose shot python bench fuzz $platforms \
    web/page; do
    case $dir in platform/desktop) ;; *)
        forbid "includes X11, which only platform/desktop/ knows" '^#include <(X11/|GL/glx)' '^$' \
            "$dir"/*.h "$dir"/*.cpp ;;
    esac
    case $dir in platform/offscreen) ;; *)
        forbid "includes EGL, which only platform/offscreen/ knows" '^#include <EGL/' '^$' \
            "$dir"/*.h "$dir"/*.cpp ;;
    esac
    case $dir in platform/browser/* | web/page) ;; *)
        forbid "includes Emscripten, which only platform/browser/ and web/ know" \
            '^#include <emscripten' '^$' "$dir"/*.h "$dir"/*.cpp ;;
    esac
    case $dir in platform/browser/* | platform/offscreen*)
        forbid "includes freeglut" '^#include <GL/freeglut' '^$' "$dir"/*.h "$dir"/*.cpp ;;
    esac
done
for dir in numeric kinematics overlaytext viewer pose python batch; do
    nogl "$dir"
done
# Product code stands on its own: nothing in the modules reaches the benchmarks, the tests, their
# shared helpers or the fuzz targets, by any path.
for dir in numeric kinematics overlaytext viewer render app pose python shot batch $platforms web/page; do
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

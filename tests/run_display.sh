#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh checks the display before it installs or builds anything: with DISPLAY unset, or set to
# a display that does not answer, it ends at once with status 1 and one line saying which;
# with a display that answers it goes on to the package check and the build. Runs run.sh in a copy
# of the script and its helpers whose PATH starts with stand-ins for the package and build tools
# (dpkg-query, apt-get, sudo, cmake): each writes its name to a log, so the log shows what ran.
# No display and no build: a stand-in xdpyinfo plays the display that answers.
#   run_display.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tree=$work/tree
mkdir -p "$tree/scripts" "$work/bin" "$work/answers"
cp "$src/run.sh" "$tree/" || fail "could not copy run.sh"
cp "$src/scripts/deps.sh" "$src/scripts/buildlib.sh" "$tree/scripts/" ||
    fail "could not copy its helpers"
ran=$work/ran.log
for tool in apt-get sudo cmake; do
    printf '#!/bin/sh\necho %s >>"%s"\n' "$tool" "$ran" >"$work/bin/$tool"
done
# Every package installed, as dpkg-query reports it.
printf '#!/bin/sh\necho dpkg-query >>"%s"\nprintf "install ok installed"\n' "$ran" \
    >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexit 0\n' >"$work/answers/xdpyinfo"
chmod +x "$work/bin/"* "$work/answers/xdpyinfo"
command -v xdpyinfo >/dev/null || fail "xdpyinfo (x11-utils) is not installed"

# A display number no server listens on: its socket is absent.
silent=65001
[ ! -e "/tmp/.X11-unix/X$silent" ] || fail "a server listens on :$silent"

# case_ NAME DISPLAY EXTRA_PATH STATUS MESSAGE RAN: run.sh with that DISPLAY (- for unset) and
# EXTRA_PATH before the stand-ins ends with STATUS, its standard error is MESSAGE (when not empty),
# and the names of the stand-ins that ran, each followed by a blank, match the regular expression
# RAN. When it ends with 1 no build/ has been made.
case_() {
    local name=$1 display=$2 extra=$3 want=$4 message=$5 want_ran=$6 env=(env)
    : >"$ran"
    if [ "$display" = - ]; then env+=(-u DISPLAY); else env+=(DISPLAY="$display"); fi
    env+=(PATH="$extra$work/bin:$PATH")
    local start=$SECONDS
    timeout 20 "${env[@]}" "$tree/run.sh" >"$work/out" 2>"$work/err"
    local status=$?
    echo "-- $name: status $status in $((SECONDS - start)) s"
    [ "$status" = "$want" ] || { cat "$work/err"; fail "$name: status $status, not $want"; }
    if [ -n "$message" ]; then
        [ "$(cat "$work/err")" = "$message" ] || { cat "$work/err"; fail "$name: not the message"; }
        [ ! -s "$work/out" ] || fail "$name: wrote on standard output"
    fi
    local what
    what=$(tr '\n' ' ' <"$ran")
    [[ $what =~ $want_ran ]] || fail "$name: ran '$what'"
    [ "$want" != 1 ] || [ ! -e "$tree/build" ] || fail "$name: build/ made"
}

case_ "DISPLAY unset" - "" 1 "kvo_visu needs an X display: DISPLAY is not set." '^$'
case_ "DISPLAY empty" "" "" 1 "kvo_visu needs an X display: DISPLAY is not set." '^$'
case_ "no server on :$silent" ":$silent" "" 1 \
    "kvo_visu needs an X display: the display :$silent does not answer." '^$'
# The display answers: the package check (every package there, nothing installed), the configure
# and the build run; the stand-in build makes no viewer, so the final exec fails (127).
case_ "a display that answers" ":$silent" "$work/answers:" 127 "" '^(dpkg-query )+cmake cmake $'
echo PASS

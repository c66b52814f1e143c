#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh checks the display before it installs or builds anything, also on a machine without
# x11-utils: with DISPLAY unset, set to no display name, to a display that does not answer (no
# server, or one that accepts the connection and never replies) or to one that refuses the
# connection (the wrong cookie), it ends at once with status 1 and one line saying which; with a
# display that answers, under each form of its name (:N, :N.S, unix:N, localhost:N) and through
# XAUTHORITY, it goes on to the package check and the build. Runs run.sh in a copy of the script
# and its helpers, with a PATH that holds no program of x11-utils and starts with stand-ins for
# the package and build tools (dpkg-query, apt-get, sudo, cmake): each writes its name to a log,
# so the log shows what ran. The display that answers is a private Xvfb, also on TCP, whose
# access the cookie of an Xauthority file of this test controls.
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
mkdir -p "$tree/scripts" "$work/bin" "$work/path"
cp "$src/run.sh" "$tree/" || fail "could not copy run.sh"
cp "$src/scripts/deps.sh" "$src/scripts/buildlib.sh" "$src/scripts/xprobe.pl" "$tree/scripts/" ||
    fail "could not copy its helpers"
ran=$work/ran.log
for tool in apt-get sudo cmake; do
    printf '#!/bin/sh\necho %s >>"%s"\n' "$tool" "$ran" >"$work/bin/$tool"
done
# Every package installed, as dpkg-query reports it.
printf '#!/bin/sh\necho dpkg-query >>"%s"\nprintf "install ok installed"\n' "$ran" \
    >"$work/bin/dpkg-query"
chmod +x "$work/bin/"*
# The programs on PATH, as links, but for those of x11-utils (a fresh machine has none of them).
IFS=: read -r -a dirs <<<"$PATH"
for dir in "${dirs[@]}"; do
    [ -d "$dir" ] && ln -s "$dir"/* "$work/path/" 2>/dev/null
done
for tool in xdpyinfo xdriinfo xev xfd xfontsel xkill xlsatoms xlsclients xlsfonts xmessage xprop \
    xvinfo xwininfo; do
    rm -f "$work/path/$tool"
done
[ -e "$work/path/bash" ] && [ -e "$work/path/perl" ] || fail "no bash or perl on PATH"

# A display number no server listens on: its socket is absent.
silent=65001
[ ! -e "/tmp/.X11-unix/X$silent" ] || fail "a server listens on :$silent"

# A private Xvfb, on its Unix socket and on TCP (localhost:N), that admits only the cookie of
# $work/good; $work/wrong holds another cookie for the same display.
fifo=$work/displayfd
mkfifo "$fifo" || fail "mkfifo"
Xvfb -displayfd 3 -screen 0 640x480x24 -listen tcp -auth "$work/good" -noreset 3>"$fifo" \
    >/dev/null 2>&1 &
xpid=$!
trap 'kill -CONT "$xpid" 2>/dev/null; kill "$xpid" 2>/dev/null; rm -rf "$work"' EXIT
read -r -t 20 num <"$fifo" || fail "Xvfb did not start"
host=$(uname -n)
for pair in "good 0123456789abcdef0123456789abcdef" "wrong ffeeddccbbaa99887766554433221100"; do
    file=$work/${pair%% *} cookie=${pair#* }
    [ -e "$file" ] || : >"$file"
    xauth -q -f "$file" add "$host/unix:$num" MIT-MAGIC-COOKIE-1 "$cookie" || fail "xauth"
    xauth -q -f "$file" add "$host:$num" MIT-MAGIC-COOKIE-1 "$cookie" || fail "xauth"
done
for _ in $(seq 100); do
    XAUTHORITY=$work/good xdpyinfo -display ":$num" >/dev/null 2>&1 && break
    sleep 0.05
done

# case_ NAME DISPLAY XAUTHORITY STATUS MESSAGE RAN: run.sh with that DISPLAY (- for unset) and
# XAUTHORITY (- for unset) ends with STATUS, its standard error is MESSAGE (when not empty), and
# the names of the stand-ins that ran, each followed by a blank, match the regular expression
# RAN. When it ends with 1 no build/ has been made, within 10 s.
case_() {
    local name=$1 display=$2 auth=$3 want=$4 message=$5 want_ran=$6 env=(env -u XAUTHORITY)
    : >"$ran"
    if [ "$display" = - ]; then env+=(-u DISPLAY); else env+=(DISPLAY="$display"); fi
    [ "$auth" = - ] || env+=(XAUTHORITY="$auth")
    env+=(HOME="$work" PATH="$work/bin:$work/path")
    local start=$SECONDS
    timeout 20 "${env[@]}" "$tree/run.sh" >"$work/out" 2>"$work/err"
    local status=$?
    echo "-- $name: status $status in $((SECONDS - start)) s"
    [ "$want" != 1 ] || [ $((SECONDS - start)) -le 10 ] || fail "$name: not at once"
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

good=$work/good
case_ "DISPLAY unset" - - 1 "kvo_visu needs an X display: DISPLAY is not set." '^$'
case_ "DISPLAY empty" "" - 1 "kvo_visu needs an X display: DISPLAY is not set." '^$'
case_ "no server on :$silent" ":$silent" - 1 \
    "kvo_visu needs an X display: the display :$silent does not answer." '^$'
case_ "no server on unix:$silent" "unix:$silent" "$good" 1 \
    "kvo_visu needs an X display: the display unix:$silent does not answer." '^$'
for name in nohost "host::0" ":x" ":0:0" /tmp/.X11-unix/X0; do
    case_ "not a display name: $name" "$name" - 1 \
        "kvo_visu needs an X display: DISPLAY=$name is not a display name (:0, :0.0, host:0)." '^$'
done
case_ ":$num with another cookie" ":$num" "$work/wrong" 1 \
    "kvo_visu needs an X display: the display :$num refuses the connection: Invalid MIT-MAGIC-COOKIE-1 key" '^$'
case_ ":$num without a cookie" ":$num" - 1 \
    "kvo_visu needs an X display: the display :$num refuses the connection: Authorization required, but no authorization protocol specified" '^$'
# The display answers: the package check (every package there, nothing installed), the configure
# and the build run; the stand-in build makes no viewer, so the final exec fails (127).
for name in ":$num" ":$num.0" "unix:$num" "localhost:$num" "127.0.0.1:$num"; do
    case_ "a display that answers, $name" "$name" "$good" 127 "" '^(dpkg-query )+cmake cmake $'
done
cp "$good" "$work/.Xauthority"
case_ "a display that answers, the cookie in ~/.Xauthority" ":$num" - 127 "" '^(dpkg-query )+cmake cmake $'
# A server that accepts the connection and then never replies (stopped).
kill -STOP "$xpid"
case_ "a display that does not reply" ":$num" "$good" 1 \
    "kvo_visu needs an X display: the display :$num does not answer." '^$'
kill -CONT "$xpid"
echo PASS

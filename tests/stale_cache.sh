#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# run.sh and test.sh build what they say whatever a cache left in build/ holds: in a copy of the
# tree whose build/ was configured by hand for a sanitized Debug build without LTO, each script
# must still make a Release build with LTO whose viewer links no sanitizer runtime. The copy's
# test suite is one empty test and its sanitizer and fuzz stages do nothing, so only the builds
# the two scripts make are paid for. Runs without a display: run.sh is shown one (a stand-in
# server on an abstract socket accepts run.sh's connection check, once, and ends), so it builds,
# and the viewer it starts then fails to open it.
#   stale_cache.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tree=$work/tree
mkdir "$tree"
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$tree" -xf - ||
    fail "could not copy the tree"
printf 'add_test(NAME nothing COMMAND true)\n' >"$tree/tests/CMakeLists.txt"
: >"$tree/bench/CMakeLists.txt"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/sanitize.sh"
printf '#!/bin/sh\nexit 0\n' >"$tree/scripts/fuzz.sh"

cache() {   # cache NAME: the value build/ holds for NAME
    sed -n "s/^$1:[A-Z]*=//p" "$tree/build/CMakeCache.txt"
}

for script in run.sh test.sh; do
    echo "-- $script over a sanitized Debug cache"
    rm -rf "$tree/build"
    cmake -S "$tree" -B "$tree/build" -DKVO_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug -DKVO_LTO=OFF \
        >"$work/configure.log" 2>&1 || { cat "$work/configure.log"; fail "the poisoned configure"; }
    if [ "$script" = run.sh ]; then
        # The stand-in: the first free display number from 65100 on, printed once bound; the
        # first client gets the byte of a successful setup.
        exec 4< <(perl -MIO::Socket::UNIX -e '
            for my $n (65100 .. 65199) {
                next if -e "/tmp/.X11-unix/X$n";
                my $s = IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => "\0/tmp/.X11-unix/X$n",
                                              Listen => 1) or next;
                $| = 1;
                print "$n\n";
                my $c = $s->accept or exit 1;
                sysread($c, my $request, 12);
                syswrite($c, "\1" . ("\0" x 7));
                exit 0;
            }
            exit 1')
        read -r -t 10 num <&4 || fail "no stand-in display"
        (cd "$tree" && env DISPLAY=":$num" "./$script")
    else
        (cd "$tree" && env -u DISPLAY "./$script")
    fi >"$work/$script.log" 2>&1
    status=$?
    if [ "$script" = run.sh ]; then
        [ $status = 1 ] && grep -q "failed to open display ':$num'" "$work/$script.log" ||
            { cat "$work/$script.log"; fail "run.sh ended with $status, not in the viewer"; }
    else
        [ $status = 0 ] || { cat "$work/$script.log"; fail "test.sh ended with $status"; }
    fi
    [ -x "$tree/build/kvo_visu" ] || fail "$script built no build/kvo_visu"
    ldd "$tree/build/kvo_visu" | grep -E 'lib(asan|ubsan)' &&
        fail "$script built a sanitized viewer"
    [ "$(cache CMAKE_BUILD_TYPE)" = Release ] || fail "$script left build type $(cache CMAKE_BUILD_TYPE)"
    [ "$(cache KVO_SANITIZE)" = OFF ] || fail "$script left KVO_SANITIZE $(cache KVO_SANITIZE)"
    [ "$(cache KVO_LTO)" = ON ] || fail "$script left KVO_LTO $(cache KVO_LTO)"
done
echo PASS

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's kvo_shot command, run as it is written (build/kvo_shot is the program under test),
# writes the picture the README shows, byte for byte.
# Usage: readme.sh SOURCE_DIR KVO_SHOT
set -u
src=$1 shot=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmd=$(grep -m1 '^build/kvo_shot .* -o docs/[a-z-]*\.png$' "$src/README.md") ||
    { echo "FAIL: the README shows no kvo_shot command that writes a picture of docs/"; exit 1; }
name=${cmd##* -o docs/}
grep -qF "](docs/$name)" "$src/README.md" || { echo "FAIL: the README does not show docs/$name"; exit 1; }
mkdir -p "$work/build" "$work/docs"
ln -s "$(realpath "$shot")" "$work/build/kvo_shot"
(cd "$work" && eval "$cmd") || { echo "FAIL: $cmd"; exit 1; }
cmp -s "$work/docs/$name" "$src/docs/$name" ||
    { echo "FAIL: $cmd does not write docs/$name as committed: run it from the source tree"; exit 1; }
echo "PASS: $cmd writes docs/$name"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's kvo_shot command, run as it is written (build/kvo_shot is the program under test),
# writes a new file in the current folder, not into docs/, and that file is, byte for byte, the
# picture the README shows under it from docs/.
# Usage: readme.sh SOURCE_DIR KVO_SHOT
set -u
src=$1 shot=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmd=$(grep -m1 '^build/kvo_shot .* -o [a-z-]*\.png$' "$src/README.md") ||
    { echo "FAIL: the README shows no kvo_shot command that writes a picture in the current folder"; exit 1; }
name=${cmd##* -o }
grep -qF "](docs/$name)" "$src/README.md" || { echo "FAIL: the README does not show docs/$name"; exit 1; }
mkdir -p "$work/build"
ln -s "$(realpath "$shot")" "$work/build/kvo_shot"
(cd "$work" && eval "$cmd") || { echo "FAIL: $cmd"; exit 1; }
cmp -s "$work/$name" "$src/docs/$name" ||
    { echo "FAIL: $cmd does not write docs/$name as committed: run it and copy $name to docs/"; exit 1; }
echo "PASS: $cmd writes $name, docs/$name byte for byte"

#!/bin/sh
# SPDX-License-Identifier: MIT
# Makes the pictures of docs/singularities.md afresh with the script and compares their pixels
# with the ones in docs/: a change to the viewer's picture needs the pictures made again.
# Usage: pose_pictures.sh SOURCE_DIR VIEWER KVO_POSE
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$src/scripts/singularity-shots.sh" --out "$work" "$2" "$3" || exit 1
status=0
for name in wrist elbow shoulder; do
    new=$(identify -format '%#' "$work/singularity-$name.png")
    old=$(identify -format '%#' "$src/docs/singularity-$name.png")
    if [ "$new" != "$old" ]; then
        echo "FAIL: docs/singularity-$name.png is not what the viewer shows now:" \
            "run scripts/singularity-shots.sh" >&2
        status=1
    fi
done
[ $status = 0 ] && echo PASS
exit $status

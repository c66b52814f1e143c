#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the pictures of docs/singularities.md afresh with the script and compares them with the
# ones in docs/, within picdiff's measured tolerance (pixel for pixel with KVO_PICTURES_EXACT=1):
# a change to the viewer's picture needs the pictures made again.
# Usage: pose_pictures.sh SOURCE_DIR VIEWER KVO_POSE PICDIFF
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$src/scripts/singularity-shots.sh" --out "$work" "$2" "$3" || exit 1
. "$src/scripts/shots.sh"
status=0
for name in wrist elbow shoulder; do
    if report=$(same_picture "$4" "$src/docs/singularity-$name.png" "$work/singularity-$name.png"); then
        echo "docs/singularity-$name.png: $report"
    else
        echo "FAIL: docs/singularity-$name.png is not what the viewer shows now ($report):" \
            "run scripts/singularity-shots.sh" >&2
        status=1
    fi
done
[ $status = 0 ] && echo PASS
exit $status

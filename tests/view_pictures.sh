#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the preset views' thumbnails of docs/keys.md afresh with the script and compares them
# with the ones in docs/, within picdiff's measured tolerance (pixel for pixel with
# KVO_PICTURES_EXACT=1): a change to the viewer's picture needs the pictures made again. At a
# quarter of the size this
# holds the views themselves (a view from another side, another pose); the drawing's small faults
# are caught by the full-size pictures.
# Usage: view_pictures.sh SOURCE_DIR VIEWER KVO_POSE PICDIFF
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$src/scripts/view-shots.sh" --out "$work" "$2" "$3" || exit 1
. "$src/scripts/shots.sh"
status=0
for name in front back right left above below; do
    if report=$(same_picture "$4" "$src/docs/view-$name.png" "$work/view-$name.png"); then
        echo "docs/view-$name.png: $report"
    else
        echo "FAIL: docs/view-$name.png is not what the viewer shows now ($report):" \
            "run scripts/view-shots.sh" >&2
        status=1
    fi
done
[ $status = 0 ] && echo PASS
exit $status

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes a document's pictures afresh with the script that made them and compares each with the
# one in docs/, within picdiff's measured tolerance (pixel for pixel with KVO_PICTURES_EXACT=1): a
# change to the viewer's picture needs the pictures made again.
# Usage: doc_pictures.sh SOURCE_DIR KVO_SHOT KVO_POSE PICDIFF SCRIPT NAME...
#   SCRIPT is one of scripts/, run with --out; each NAME is a picture docs/NAME.png it makes.
set -u
src=$1 shot=$2 pose=$3 picdiff=$4 script=$5
shift 5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$src/scripts/$script" --out "$work" "$shot" "$pose" || exit 1
. "$src/scripts/shots.sh"
status=0
for name in "$@"; do
    if report=$(same_picture "$picdiff" "$src/docs/$name.png" "$work/$name.png"); then
        echo "docs/$name.png: $report"
    else
        echo "FAIL: docs/$name.png is not what the viewer shows now ($report): run scripts/$script" >&2
        status=1
    fi
done
[ $status = 0 ] && echo PASS
exit $status

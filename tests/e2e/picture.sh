#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's picture is the current program's start view: remake it (kvo_shot, which draws
# what the window shows) and compare it with picdiff's measured tolerance (pixel for pixel with
# KVO_PICTURES_EXACT=1).
# Usage: picture.sh KVO_SHOT PICDIFF
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/scripts/screenshot.sh" "$1" "$work/start-view.png"
. "$root/scripts/shots.sh"
if ! report=$(same_picture "$2" "$root/docs/start-view.png" "$work/start-view.png"); then
    echo "docs/start-view.png is not the program's start view ($report): run scripts/screenshot.sh" >&2
    exit 1
fi
echo "docs/start-view.png is the current start view: $report"

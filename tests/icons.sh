#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The icons the package installs are what scripts/icon.sh makes of the viewer's start view, square
# at 48, 128 and 256 with a transparent background: a change to the viewer's picture needs them
# made again. By default they are made from docs/start-view.png, which app_e2e_picture holds to
# the current viewer within picdiff's measured tolerance, and compared within that tolerance
# (flattened on the scene's background), so another Mesa or ImageMagick still passes; with
# KVO_PICTURES_EXACT=1 they are made from kvo_shot's start view and compared pixel for pixel.
# Usage: icons.sh SOURCE_DIR KVO_SHOT PICDIFF
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$src/scripts/shots.sh"
exact=${KVO_PICTURES_EXACT:-0}
from=$2
[ "$exact" = 1 ] || from=$src/docs/start-view.png
bash "$src/scripts/icon.sh" "$from" "$work" >/dev/null || { echo "FAIL: scripts/icon.sh" >&2; exit 1; }
# icon_matches COMMITTED MADE: pixel for pixel in the exact mode, else within picdiff's tolerance
# once both are flattened on the scene's background; sets report to picdiff's counts.
report=
icon_matches() {
    [ "$exact" = 1 ] && { same_in "$1" "$2"; return; }
    "$CONVERT" "$1" -background "#$BACKGROUND_HEX" -flatten "$work/committed.png" &&
        "$CONVERT" "$2" -background "#$BACKGROUND_HEX" -flatten "$work/made.png" || return 1
    report=$(same_picture "$picdiff" "$work/committed.png" "$work/made.png")
}
picdiff=$3
status=0
for size in 48 128 256; do
    icon=$src/packaging/icons/kvo_visu-$size.png
    if ! icon_matches "$icon" "$work/kvo_visu-$size.png"; then
        echo "FAIL: packaging/icons/kvo_visu-$size.png is not what the viewer shows now" \
            "${report:+($report)}: run scripts/icon.sh" >&2
        status=1
    fi
    # PNG, the size, an alpha channel, a transparent corner and an opaque centre (the arm).
    c=$((size / 2))
    got=$("$IDENTIFY" -format "%m %wx%h %A %[pixel:p{0,0}] %[pixel:p{$c,$c}]" "$icon")
    case $got in
    "PNG ${size}x${size} True srgba(0,0,0,0) srgba("*",1)") ;;
    *) echo "FAIL: $icon is $got" >&2; status=1 ;;
    esac
done
[ $status = 0 ] && echo PASS
exit $status

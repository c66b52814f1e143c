#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The icons the package installs are what scripts/icon.sh makes from the current viewer, pixel for
# pixel, square at 48, 128 and 256 with a transparent background: a change to the viewer's picture
# needs them made again.
# Usage: icons.sh SOURCE_DIR VIEWER
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
identify=/usr/bin/identify   # ImageMagick's, whatever comes first on PATH
bash "$src/scripts/icon.sh" "$2" "$work" >/dev/null || { echo "FAIL: scripts/icon.sh" >&2; exit 1; }
status=0
for size in 48 128 256; do
    icon=$src/packaging/icons/kvo_visu-$size.png
    if [ "$($identify -format '%#' "$work/kvo_visu-$size.png")" != "$($identify -format '%#' "$icon")" ]; then
        echo "FAIL: packaging/icons/kvo_visu-$size.png is not what the viewer shows now:" \
            "run scripts/icon.sh" >&2
        status=1
    fi
    # PNG, the size, an alpha channel, a transparent corner and an opaque centre (the arm).
    c=$((size / 2))
    got=$($identify -format "%m %wx%h %A %[pixel:p{0,0}] %[pixel:p{$c,$c}]" "$icon")
    case $got in
    "PNG ${size}x${size} True srgba(0,0,0,0) srgba("*",1)") ;;
    *) echo "FAIL: $icon is $got" >&2; status=1 ;;
    esac
done
[ $status = 0 ] && echo PASS
exit $status

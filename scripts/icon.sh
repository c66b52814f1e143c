#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the desktop icon from the viewer's own start view: scripts/screenshot.sh has kvo_shot draw
# the first frame, then the overlay's text rows are cut off, the background made
# transparent and the picture trimmed to the arm, centred on a square and scaled to the three
# sizes the package installs (packaging/icons/kvo_visu-SIZE.png). The PNGs keep no time stamp,
# so a run on an unchanged viewer remakes the same files.
# A start view already made (a .png, such as docs/start-view.png) can stand for kvo_shot.
# Usage: scripts/icon.sh [KVO_SHOT|START.png [OUTDIR]]   (defaults: build/kvo_shot, packaging/icons)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shot=$(realpath -m "${1:-$root/build/kvo_shot}")
out=$(realpath -m "${2:-$root/packaging/icons}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/scripts/shots.sh"   # ImageMagick's programs, the scene's background colour

case $shot in
*.png) cp "$shot" "$work/start.png" ;;
*) "$root/scripts/screenshot.sh" "$shot" "$work/start.png" >/dev/null ;;
esac
# The 720 x 576 frame: the overlay's two top lines end above row 36 and its two bottom lines
# start below row 540; the scene's background is one flat colour (no fog, no shadow).
"$CONVERT" "$work/start.png" -crop 720x504+0+36 +repage -transparent "#$BACKGROUND_HEX" \
    -trim +repage "$work/arm.png"
mkdir -p "$out"
for size in 48 128 256; do
    "$CONVERT" "$work/arm.png" -resize "${size}x${size}" -gravity center -background none \
        -extent "${size}x${size}" -strip "$out/kvo_visu-$size.png"
    echo "Saved $("$IDENTIFY" -format '%wx%h' "$out/kvo_visu-$size.png") to $out/kvo_visu-$size.png"
done

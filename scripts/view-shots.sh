#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves the thumbnails of the preset views for docs/keys.md: the main window as kvo_shot draws it
# after each preset key (f F c C d D) from the start pose, its scene with the overlay's lines cut
# off, at a quarter of its size (180x128), into docs/view-NAME.png (DIR with --out), NAME the
# view's name in the help window: front (f), back (F), right (c), left (C), above (d), below (D).
# First checks that kvo_pose, replaying each key, shows the camera angles that docs/keys.md
# gives. No display is needed.
# Usage: scripts/view-shots.sh [--out DIR] [KVO_SHOT [KVO_POSE]]
#   (default: docs/, build/kvo_shot, and kvo_pose beside it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/scripts/docshots.sh"
docshots_start "$0" "$@"
. "$root/scripts/shots.sh"

# The main window less the overlay's two top and two bottom lines (720x576 at 0, 0).
SCENE=720x512+0+32
# Each preset view: its key, its name and the camera angles it sets (azimuth, elevation).
views=("f front 180 0" "F back 0 0" "c right -90 0" "C left 90 0" "d above -90 90"
       "D below -90 -90")

for view in "${views[@]}"; do
    read -r key _ azi sit <<<"$view"
    want=$(printf '  AziCam=%+4.0f  SitCam=%+4.0f  DistCam= +10' "$azi" "$sit")
    line3=$("$pose" --keys "$key" | sed -n 3p)
    [ "${line3:0:${#want}}" = "$want" ] ||
        { echo "$key: kvo_pose shows '$line3', not '$want'" >&2; exit 1; }
done

for view in "${views[@]}"; do
    read -r key name _ <<<"$view"
    "$shot" --keys "$key" -o "$work/$name.png" || { echo "kvo_shot failed for $key." >&2; exit 1; }
    "$CONVERT" "$work/$name.png" -crop "$SCENE" +repage -scale 25% -strip "$out/view-$name.png"
    echo "Saved $out/view-$name.png"
done

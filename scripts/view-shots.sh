#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves the thumbnails of the preset views for docs/keys.md: runs the viewer on a private Xvfb,
# types each preset key (f F c C d D) from the start pose, waits (bounded) for the frame that
# shows it, and saves the scene of that frame, the overlay's lines cut off, at a quarter of its
# size (180x128) into docs/view-NAME.png (DIR with --out), NAME the view's name in the help
# window: front (f), back (F), right (c), left (C), above (d), below (D). First checks that
# kvo_pose, replaying each key, shows the camera angles that docs/keys.md gives.
# Usage: scripts/view-shots.sh [--out DIR] [VIEWER [KVO_POSE]]
#   (default: docs/, build/kvo_visu, and kvo_pose beside the viewer)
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

"$viewer" &
pid=$!
win=$(main_window) || exit 1
grab_frame "$win" "$work/start.png" || { echo "No first frame." >&2; exit 1; }
# One key at a time, each setting other camera angles than the view before: once the camera line
# has changed the key has been handled, and nothing else is pending.
prev=$work/start.png
for view in "${views[@]}"; do
    read -r key name _ <<<"$view"
    keys "$win" "$key" || exit 1
    grab_frame "$win" "$work/$name.png" "$prev" "$CAMERA_LINE" ||
        { echo "No frame after $key." >&2; exit 1; }
    "$CONVERT" "$work/$name.png" -crop "$SCENE" +repage -scale 25% -strip "$out/view-$name.png"
    echo "Saved $out/view-$name.png"
    prev=$work/$name.png
done
xdotool key Escape || true
for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
docshots_stop

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves the picture of docs/kvo_pose.md's --solutions: the eight configurations that put the tool
# where the start pose puts it, side by side as kvo_shot --solutions draws them, into
# docs/solutions-start.png (DIR/solutions-start.png with --out). First checks that kvo_pose finds
# the eight of them for the same tool pose. No display is needed.
# Usage: scripts/solutions-shots.sh [--out DIR] [KVO_SHOT [KVO_POSE]]
#   (default: docs/, build/kvo_shot, and kvo_pose beside it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/scripts/docshots.sh"
docshots_start "$0" "$@"
. "$root/scripts/shots.sh"

# The start pose's tool, as its overlay shows it: X Y Z Cap Ass Rol.
tool=(0 1.371 1.5 0 0 0)
"$pose" --solutions "${tool[@]}" | grep -qx 'Closed form: reached, 8 configurations' ||
    { echo "kvo_pose does not find the 8 configurations of the start pose's tool." >&2; exit 1; }
docshot_png "$out/solutions-start.png" --solutions "${tool[@]}" --size 360x288 ||
    { echo "kvo_shot failed." >&2; exit 1; }
echo "Saved $out/solutions-start.png"

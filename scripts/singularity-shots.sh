#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves the pictures of docs/singularities.md: for each singular configuration of the arm, runs
# the viewer on a private Xvfb, types the joint keys that bring it there from its start pose and
# one Cartesian key, waits (bounded) for the frame that shows all of them and grabs the main
# window into docs/singularity-NAME.png (DIR/singularity-NAME.png with --out). First checks that
# kvo_pose, replaying the same keys, reaches the joint values and the oki the document gives.
# Usage: scripts/singularity-shots.sh [--out DIR] [VIEWER [KVO_POSE]]
#   (default: docs/, build/kvo_visu, and kvo_pose beside the viewer)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/scripts/docshots.sh"
docshots_start "$0" "$@"
. "$root/scripts/shots.sh"

# repeat KEY N: the xdotool key name N times.
repeat() {
    for _ in $(seq "$2"); do printf '%s ' "$1"; done
}

# shot NAME KEYS...: the viewer from its start, the keys typed one by one, the settled window.
shot() {
    local name=$1 win
    shift
    "$viewer" &
    pid=$!
    win=$(main_window) || exit 1
    grab_frame "$win" "$work/start.png" || { echo "No first frame." >&2; exit 1; }
    keys_outcome "$win" "$out/singularity-$name.png" "$@" ||
        { echo "No frame after the keys for $name." >&2; exit 1; }
    same_in "$work/start.png" "$out/singularity-$name.png" &&
        { echo "The keys for $name changed nothing on the screen." >&2; exit 1; }
    xdotool key Escape || true
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    docshots_stop
    echo "Saved $out/singularity-$name.png"
}

# check NAME POSE OKI KEYS: kvo_pose replays the keys (xdotool names: plus, minus) and must reach
# the documented joint values POSE and show OKI, as the picture does.
check() {
    local keys line2 want
    keys=$(echo "$4" | sed 's/\bplus\b/+/g; s/\bminus\b/-/g')
    line2=$("$pose" --keys "$keys" | sed -n 2p)
    want=$(printf ' Axe1=%+5.0f  Axe2=%+5.0f  Axe3=%+5.0f  Axe4=%+5.0f  Axe5=%+5.0f  Axe6=%+5.0f  Axe7=  +40' $2)
    [ "$line2" = "$want" ] || { echo "$1: kvo_pose reaches '$line2', not '$want'" >&2; exit 1; }
    "$pose" --keys "$keys" | sed -n 1p | grep -q "oki=$3\$" ||
        { echo "$1: kvo_pose does not show oki=$3" >&2; exit 1; }
}

# The poses of docs/singularities.md, from the start pose 0 60 -120 0 60 0.
wrist="5 $(repeat minus 120) x"                            # joint 5 to 0: axes 4 and 6 in line
elbow="2 $(repeat minus 120) 3 $(repeat plus 240) y"       # joints 2, 3 to 0: the arm stretched
shoulder="2 $(repeat minus 100) 3 $(repeat minus 160) x"  # joints 2, 3 to 10, -200: the wrist
                                                           # centre over the shoulder

check wrist "0 60 -120 0 0 0" -3 "$wrist"
check elbow "0 0 0 0 60 0" -3 "$elbow"
check shoulder "10 10 -200 -4 64 10" 30 "$shoulder"

# shellcheck disable=SC2086   # the key lists are words on purpose
{
    shot wrist $wrist
    shot elbow $elbow
    shot shoulder $shoulder
}

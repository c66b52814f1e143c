#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves the pictures of docs/singularities.md: for each singular configuration of the arm, the
# main window as kvo_shot draws it after the joint keys that bring the arm there from its start
# pose and one Cartesian key, into docs/singularity-NAME.png (DIR/singularity-NAME.png with
# --out), and the same with the velocity ellipsoid, the singular lines and the frames drawn over
# it, into singularity-NAME-drawn.png; then the animation of joint 5 turned through the wrist
# singularity and out of it, drawn likewise, into singularity-wrist-jog.gif. First checks that
# kvo_pose, replaying the same keys, reaches the joint values and the oki the document gives. No
# display is needed.
# Usage: scripts/singularity-shots.sh [--out DIR] [KVO_SHOT [KVO_POSE]]
#   (default: docs/, build/kvo_shot, and kvo_pose beside it)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

. "$root/scripts/docshots.sh"
docshots_start "$0" "$@"
. "$root/scripts/shots.sh"

# repeat KEY N: the key name N times.
repeat() {
    for _ in $(seq "$2"); do printf '%s ' "$1"; done
}

# shot NAME KEYS: the main window after the keys (kvo_pose's names).
shot() {
    docshot_png "$out/singularity-$1.png" --keys "$2" || { echo "kvo_shot failed for $1." >&2; exit 1; }
    echo "Saved $out/singularity-$1.png"
}

# check NAME POSE OKI KEYS: kvo_pose replays the keys and must reach the documented joint values
# POSE and show OKI, as the picture does.
check() {
    local keys=$4 line2 want
    line2=$("$pose" --keys "$keys" | sed -n 2p)
    want=$(printf ' Axe1=%+5.0f  Axe2=%+5.0f  Axe3=%+5.0f  Axe4=%+5.0f  Axe5=%+5.0f  Axe6=%+5.0f  Axe7=  +40' $2)
    [ "$line2" = "$want" ] || { echo "$1: kvo_pose reaches '$line2', not '$want'" >&2; exit 1; }
    "$pose" --keys "$keys" | sed -n 1p | grep -q "oki=$3\$" ||
        { echo "$1: kvo_pose does not show oki=$3" >&2; exit 1; }
}

# The poses of docs/singularities.md, from the start pose 0 60 -120 0 60 0.
wrist="5 $(repeat - 120) x"                        # joint 5 to 0: axes 4 and 6 in line
elbow="2 $(repeat - 120) 3 $(repeat + 240) y"       # joints 2, 3 to 0: the arm stretched
shoulder="2 $(repeat - 100) 3 $(repeat - 160) x"   # joints 2, 3 to 10, -200: the wrist
                                                   # centre over the shoulder

check wrist "0 60 -120 0 0 0" -3 "$wrist"
check elbow "0 0 0 0 60 0" -3 "$elbow"
check shoulder "10 10 -200 -4 64 10" 30 "$shoulder"

shot wrist "$wrist"
shot elbow "$elbow"
shot shoulder "$shoulder"

drawn=(--ellipsoid velocity --singular --axes)
for name in wrist elbow shoulder; do
    docshot_png "$out/singularity-$name-drawn.png" --keys "${!name}" "${drawn[@]}" ||
        { echo "kvo_shot failed for $name, drawn." >&2; exit 1; }
    echo "Saved $out/singularity-$name-drawn.png"
done

# Joint 5 from 20 degrees into the singularity at 0 and out again, 2 degrees a frame, the camera
# nearer the wrist (at 7.5).
for a in $(seq 20 -2 0) $(seq 2 2 20); do echo "0 60 -120 0 $a 0"; done >"$work/wrist-jog.txt"
"$shot" --keys "$(repeat E 100)" --size 360x288 --delay 150 "${drawn[@]}" \
    --poses "$work/wrist-jog.txt" --gif "$out/singularity-wrist-jog.gif" ||
    { echo "kvo_shot failed for the wrist's animation." >&2; exit 1; }
echo "Saved $out/singularity-wrist-jog.gif"

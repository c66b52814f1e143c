#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves the viewer's start view to docs/start-view.png: runs the viewer on a private Xvfb, waits
# (bounded) for its first complete frame and grabs the main window.
# Usage: scripts/screenshot.sh [VIEWER [OUT]]   (defaults: build/kvo_visu, docs/start-view.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --on-display ]; then
    viewer=$(realpath -m "${1:-$root/build/kvo_visu}")
    [ -x "$viewer" ] || { echo "No viewer at $viewer: build it first (./test.sh --release, or cmake -S . -B build && cmake --build build)." >&2; exit 1; }
    out=$(realpath -m "${2:-$root/docs/start-view.png}")
    exec "$root/tests/with-xvfb.sh" bash "$0" --on-display "$viewer" "$out"
fi
viewer=$2
out=$3
work=$(mktemp -d)
"$viewer" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

. "$root/scripts/shots.sh"
win=$(main_window)
if ! grab_frame "$win" "$work/start.png"; then
    echo "The viewer drew no complete frame within 10 seconds." >&2
    exit 1
fi
mkdir -p "$(dirname "$out")"
cp "$work/start.png" "$out"
echo "Saved $("$IDENTIFY" -format '%wx%h' "$out") to $out"

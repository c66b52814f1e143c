#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Saves the viewer's start view to docs/start-view.png: the main window's first frame as kvo_shot
# draws it (pixel for pixel what the window shows; no display needed), written as the committed
# pictures are (scripts/docshots.sh).
# Usage: scripts/screenshot.sh [KVO_SHOT [OUT]]   (defaults: build/kvo_shot, docs/start-view.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
shot=$(realpath -m "${1:-$root/build/kvo_shot}")
[ -x "$shot" ] || { echo "No kvo_shot at $shot: build it first (./test.sh --release, or cmake -S . -B build && cmake --build build)." >&2; exit 1; }
out=$(realpath -m "${2:-$root/docs/start-view.png}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/scripts/docshots.sh"
. "$root/scripts/shots.sh"
mkdir -p "$(dirname "$out")"
docshot_png "$work/start.png"
mv "$work/start.png" "$out"
echo "Saved $("$IDENTIFY" -format '%wx%h' "$out") to $out"

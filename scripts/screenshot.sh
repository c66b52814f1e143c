#!/usr/bin/env bash
# Saves the viewer's start view to docs/start-view.png: runs the viewer on a private Xvfb, waits
# (bounded) for its first complete frame and grabs the main window.
# Usage: scripts/screenshot.sh [VIEWER [OUT]]   (defaults: build/kvo_visu, docs/start-view.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" != --on-display ]; then
    viewer=$(realpath -m "${1:-$root/build/kvo_visu}")
    [ -x "$viewer" ] || { echo "No viewer at $viewer: build it first (./run.sh)." >&2; exit 1; }
    out=$(realpath -m "${2:-$root/docs/start-view.png}")
    exec "$root/tests/with-xvfb.sh" bash "$0" --on-display "$viewer" "$out"
fi
viewer=$2
out=$3
work=$(mktemp -d)
"$viewer" &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true; rm -rf "$work"' EXIT

win=
for _ in $(seq 200); do
    win=$(xdotool search --name '^KVO_Visu ZB47$' 2>/dev/null | head -n 1) && [ -n "$win" ] && break
    sleep 0.05
done
[ -n "$win" ] || { echo "The viewer opened no window." >&2; exit 1; }
# Without a window manager the window sits at (-1, -1), its first row and column off the screen.
xdotool windowmove --sync "$win" 0 0

# The window is mapped before it is drawn: wait until it is not all black and two grabs agree.
prev=
for _ in $(seq 100); do
    if import -window "$win" "$work/shot.png" 2>/dev/null &&
        [ "$(/usr/bin/convert "$work/shot.png" -format '%[fx:maxima]' info:)" != 0 ]; then
        hash=$(identify -format '%#' "$work/shot.png")
        if [ "$hash" = "$prev" ]; then
            mkdir -p "$(dirname "$out")"
            cp "$work/shot.png" "$out"
            echo "Saved $(identify -format '%wx%h' "$out") to $out"
            exit 0
        fi
        prev=$hash
    fi
    sleep 0.1
done
echo "The viewer drew no stable frame within 10 seconds." >&2
exit 1

# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The start that the documents' picture scripts share; sourced, not run. In such a script:
#   . "$root/scripts/docshots.sh"
#   docshots_start "$0" "$@"
# It reads [--out DIR] [KVO_SHOT [KVO_POSE]] (default: docs/, build/kvo_shot, and kvo_pose beside
# it), checks both programs, and sets out, shot, pose and work (a scratch folder, removed at exit).
# The pictures are kvo_shot's: no display is needed. Then the script sources scripts/shots.sh for
# ImageMagick's programs.
docshots_start() {
    local script=$1 root
    shift
    root=$(cd "$(dirname "$script")/.." && pwd)
    out=$root/docs
    if [ "${1:-}" = --out ]; then
        out=$(realpath -m "$2")
        shift 2
    fi
    shot=$(realpath -m "${1:-$root/build/kvo_shot}")
    pose=$(realpath -m "${2:-$(dirname "$shot")/kvo_pose}")
    local build="./test.sh --release, or cmake -S . -B build && cmake --build build"
    [ -x "$shot" ] || { echo "No kvo_shot at $shot: build it first ($build)." >&2; exit 1; }
    [ -x "$pose" ] || { echo "No kvo_pose at $pose: build it first ($build)." >&2; exit 1; }
    mkdir -p "$out"
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
}

# docshot_png FILE KVO_SHOT_ARGUMENT...: kvo_shot's picture into FILE, written as the committed
# pictures are (ImageMagick's PNG: its gAMA, cHRM and bKGD chunks, no time stamp, quality 85),
# so that an unchanged viewer remakes the same bytes.
docshot_png() {
    local file=$1
    shift
    "$shot" "$@" -o "$work/docshot.png" || return 1
    /usr/bin/convert "$work/docshot.png" -define png:exclude-chunk=date,time -quality 85 "$file"
}

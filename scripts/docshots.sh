# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# The start that the documents' picture scripts share; sourced, not run. In such a script:
#   . "$root/scripts/docshots.sh"
#   docshots_start "$0" "$@"
# Outside the display it reads [--out DIR] [VIEWER [KVO_POSE]] (default: docs/, build/kvo_visu,
# and kvo_pose beside the viewer), checks both programs and runs the script again on a private
# Xvfb. There it sets out, viewer, pose, work (a scratch folder) and pid (the viewer's, empty while
# none runs), and at exit stops the viewer (docshots_stop) and removes work. Then the script
# sources scripts/shots.sh for the window helpers.
docshots_start() {
    local script=$1 root
    shift
    root=$(cd "$(dirname "$script")/.." && pwd)
    if [ "${1:-}" != --on-display ]; then
        out=$root/docs
        if [ "${1:-}" = --out ]; then
            out=$(realpath -m "$2")
            shift 2
        fi
        viewer=$(realpath -m "${1:-$root/build/kvo_visu}")
        pose=$(realpath -m "${2:-$(dirname "$viewer")/kvo_pose}")
        local build="./test.sh --release, or cmake -S . -B build && cmake --build build"
        [ -x "$viewer" ] || { echo "No viewer at $viewer: build it first ($build)." >&2; exit 1; }
        [ -x "$pose" ] || { echo "No kvo_pose at $pose: build it first ($build)." >&2; exit 1; }
        mkdir -p "$out"
        exec "$root/tests/with-xvfb.sh" bash "$script" --on-display "$out" "$viewer" "$pose"
    fi
    out=$2
    viewer=$3
    pose=$4
    work=$(mktemp -d)
    pid=
    trap 'docshots_stop; rm -rf "$work"' EXIT
}

# Stops the viewer started as $pid, if one runs.
docshots_stop() {
    if [ -n "$pid" ]; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
        pid=
    fi
}

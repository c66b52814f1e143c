#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds a release build into build/ and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")"

# The viewer opens a window: without a display that answers (asked with xdpyinfo, from x11-utils,
# when it is installed) say so at once, before any install or build.
if [ -z "${DISPLAY:-}" ]; then
    echo "kvo_visu needs an X display: DISPLAY is not set." >&2
    exit 1
fi
if command -v xdpyinfo >/dev/null && ! timeout 10 xdpyinfo >/dev/null 2>&1; then
    echo "kvo_visu needs an X display: the display $DISPLAY does not answer." >&2
    exit 1
fi

. scripts/deps.sh
. scripts/buildlib.sh
ensure_packages "${BUILD_PACKAGES[@]}"
kvo_build . build "${kvo_release[@]}" -DKVO_TESTS=OFF -DKVO_BENCH=OFF
exec build/kvo_visu "$@"

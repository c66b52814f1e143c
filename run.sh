#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds a release build into build/ and starts the viewer.
set -euo pipefail
cd "$(dirname "$0")"

# ./run.sh --web: the browser version instead, built into build-web/ and served to this machine
# only (127.0.0.1, port PORT, 8047 by default); it needs no display. It says where the one file
# build-web/kvo_visu.html is, which needs no server.
if [ "${1:-}" = --web ]; then
    [ $# -eq 1 ] || { echo "Usage: ./run.sh --web   (PORT=n serves on port n, 8047 by default)" >&2; exit 2; }
    port=${PORT:-8047}
    if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ $((10#$port)) -lt 1 ] || [ $((10#$port)) -gt 65535 ]; then
        echo "PORT must be a number from 1 to 65535, not '$port'." >&2
        exit 2
    fi
    port=$((10#$port))
    . scripts/deps.sh
    ensure_packages python3   # the server; scripts/web.sh installs what the build needs
    # A port that is taken is refused before the build; the server says it again should another
    # program take it meanwhile, and prints the address once it listens.
    /usr/bin/python3 scripts/serve.py --check "$port" build-web || exit 1
    scripts/web.sh
    [ ! -f build-web/kvo_visu.html ] ||
        echo "The viewer in one file that needs no server (open it as a file, upload it to a course" \
             "page, put it in a frame): $PWD/build-web/kvo_visu.html"
    exec /usr/bin/python3 scripts/serve.py "$port" build-web
fi

# The viewer opens a window: without a display that answers say so at once, before any install or
# build. scripts/xprobe.pl asks the server as Xlib would and needs only perl-base, which every
# Debian and Ubuntu system has (x11-utils, with xdpyinfo, may not be installed yet).
no_display() {   # no_display WHY: the one line run.sh ends with when it has no display
    echo "kvo_visu needs an X display: $1" >&2
    exit 1
}
[ -n "${DISPLAY:-}" ] || no_display "DISPLAY is not set."
if command -v perl >/dev/null; then
    status=0
    why=$(perl scripts/xprobe.pl "$DISPLAY") || status=$?
    case $status in
    0) ;;
    2) no_display "the display $DISPLAY refuses the connection: $why" ;;
    3) no_display "DISPLAY=$DISPLAY is not a display name (:0, :0.0, host:0)." ;;
    *) no_display "the display $DISPLAY does not answer." ;;
    esac
fi

. scripts/deps.sh
. scripts/buildlib.sh
ensure_packages "${BUILD_PACKAGES[@]}"
kvo_build . build "${kvo_release[@]}" -DKVO_TESTS=OFF -DKVO_BENCH=OFF
exec build/kvo_visu "$@"

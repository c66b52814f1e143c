#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs "$@" against a private Xvfb: the server picks a free display itself (-displayfd), so any
# number of these can run side by side. The server is stopped when the command ends; the
# command's exit status is returned. Fails loudly when no server can be started.
set -u
command -v Xvfb >/dev/null || { echo "with-xvfb: Xvfb is not installed" >&2; exit 2; }
fifo=$(mktemp -u -t xvfb-fd.XXXXXX)
mkfifo "$fifo" || exit 2
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
xpid=$!
read -r -t 20 num <"$fifo"
rm -f "$fifo"
if [ -z "${num:-}" ]; then
    echo "with-xvfb: Xvfb did not start" >&2
    kill "$xpid" 2>/dev/null
    exit 2
fi
export DISPLAY=":$num"
for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
"$@"
status=$?
kill "$xpid" 2>/dev/null
wait "$xpid" 2>/dev/null
exit $status

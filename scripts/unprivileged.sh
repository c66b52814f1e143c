#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs the release build and its suite (./test.sh --release) as an unprivileged user, in a copy of
# the tree (no build folders, no .git) that the user owns, with a HOME of its own and of the
# caller's environment only PATH, CI and KVO_JOBS. What passes for root can fail there: a file
# written where only root may write, a folder taken for granted, and the timing of the graphical
# tests, which differs. Needs root (to hand the copy over and drop to the user) and the packages of
# scripts/deps.sh installed already: the user cannot install them.
#   KVO_USER   the user's uid:gid, default 65534:65534 (nobody:nogroup)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
ids=${KVO_USER:-65534:65534}
uid=${ids%%:*}
gid=${ids##*:}
[ "$(id -u)" = 0 ] || { echo "unprivileged: run as root, to drop to uid $uid" >&2; exit 2; }
command -v setpriv >/dev/null || { echo "unprivileged: setpriv (util-linux) is missing" >&2; exit 2; }

top=$(mktemp -d "${TMPDIR:-/tmp}/kvo-user.XXXXXX")
trap 'rm -rf "$top"' EXIT
mkdir "$top/tree" "$top/home"
tar -C "$root" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$top/tree" -xf -
chown -R "$uid:$gid" "$top"
chmod 755 "$top"

echo "== release build and tests as uid $uid, gid $gid, in a copy it owns"
cd "$top/tree"
setpriv --reuid="$uid" --regid="$gid" --clear-groups \
    env -i PATH="$PATH" HOME="$top/home" CI="${CI:-}" ${KVO_JOBS:+KVO_JOBS="$KVO_JOBS"} \
    ./test.sh --release

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a browser test as an ordinary user on a machine where Chromium has no sandbox: user
# namespaces denied (as in many containers and chroots, and on hardened kernels) and no setuid
# helper (Debian's chromium-sandbox not installed). The test must pass all the same, the
# launcher saying that it runs Chromium without its sandbox. Built from namespaces of this
# process alone, for the caller, root or not: a user namespace whose limit on further user
# namespaces is 1, used up by the inner one the test runs in, as uid 1000 (not root); and in its
# mount namespace Chromium's folder as it is but for the helper, each entry bound in from the
# real folder. Before the test, checks that the environment is what it should be: not root, no
# new user namespace allowed, no helper, and Chromium started plainly refuses ("No usable
# sandbox!"). Status 77 (skipped) where this process may not make a user namespace at all: the
# other browser tests then run where Chromium has none to use.
# Usage: nosandbox.sh COMMAND...   (the browser test, run with KVO_BROWSER=chromium)
set -u
lib=/usr/lib/chromium   # Debian's chromium: the browser and, from chromium-sandbox, its helper
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ $# -gt 0 ] || fail "usage: nosandbox.sh COMMAND..."
[ -d "$lib" ] || fail "no $lib: this test knows Debian's chromium"
if ! unshare --user --map-root-user true 2>/dev/null; then
    echo "SKIP: this process may make no user namespace, so no environment for this test"
    exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/real" "$work/home"
chmod 755 "$work"

# Inside: as uid 1000 of the inner namespace.
cat >"$work/inner.sh" <<'EOF'
set -u
lib=$1 work=$2
shift 2
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ "$(id -u)" != 0 ] || fail "runs as root"
! unshare --user true 2>/dev/null || fail "a new user namespace is allowed"
[ ! -e "$lib/chrome-sandbox" ] || fail "the setuid helper is there"
export HOME=$work/home KVO_BROWSER=chromium
plain=$(timeout 60 chromium --headless --disable-gpu --dump-dom about:blank 2>&1)
[[ $plain == *"No usable sandbox"* ]] ||
    fail "Chromium started with its sandbox here, so this is no test: $plain"
echo "ok   uid $(id -u), no user namespace, no helper: Chromium alone says \"No usable sandbox!\""
"$@" >"$work/test.log" 2>&1
status=$?
cat "$work/test.log"
[ $status = 0 ] || fail "the test failed without a sandbox (status $status)"
grep -q "Chromium has no usable sandbox here" "$work/test.log" ||
    fail "the launcher did not say that Chromium runs without its sandbox"
echo "ok   the test passed, and the launcher said it runs Chromium with --no-sandbox"
EOF

# Outside, as root of the outer namespace: the limit, Chromium's folder, then the inner one.
cat >"$work/outer.sh" <<'EOF'
set -u
lib=$1 work=$2
shift 2
echo 1 >/proc/sys/user/max_user_namespaces || exit 1
mount --bind "$lib" "$work/real" || exit 1
mount -t tmpfs tmpfs "$lib" || exit 1
for f in "$work/real"/*; do
    name=${f##*/}
    [ "$name" = chrome-sandbox ] && continue
    if [ -d "$f" ]; then mkdir "$lib/$name"; else : >"$lib/$name"; fi
    mount --bind "$f" "$lib/$name" || exit 1
done
exec unshare --user --map-user=1000 --map-group=1000 bash "$work/inner.sh" "$lib" "$work" "$@"
EOF
unshare --user --map-root-user --mount --propagation private bash "$work/outer.sh" "$lib" "$work" "$@"
status=$?
[ $status = 0 ] && echo PASS
exit $status

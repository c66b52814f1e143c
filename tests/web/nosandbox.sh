#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a browser test as an ordinary user where Chromium has no sandbox it can use, once in each
# case where Chromium then aborts, and checks that the test passes all the same, the launcher
# saying that it runs Chromium without its sandbox and why. In every case user namespaces are
# denied (as in many containers and chroots, and on hardened kernels), and the setuid helper
# (Debian's chromium-sandbox) is
#   no-helper          not installed: "No usable sandbox!";
#   helper-not-setuid  there, but not setuid root (a copy): "The SUID sandbox helper binary was
#                      found, but is not configured correctly";
#   no-new-privs       installed, setuid root, but the process runs under no-new-privileges (as
#                      container runtimes start it; here setpriv --no-new-privs), so the helper
#                      cannot become root: "The setuid sandbox is not running as root", then
#                      "Zygote process exited prematurely".
# Built from namespaces of this process alone. no-helper and helper-not-setuid, for the caller,
# root or not: a user namespace whose limit on further user namespaces is 1, used up by the inner
# one the test runs in, as uid 1000 (not root); and in its mount namespace Chromium's folder as it
# is but for the helper, each entry bound in from the real folder. no-new-privs needs the helper
# owned by root as the test sees it, so a user namespace that maps the machine's uids 0-65535 as
# they are (only root of the machine may write such a map), whose limit on user namespaces is 0;
# the test runs in it as uid 65534 (nobody) under setpriv --no-new-privs, and must be able to read
# the test's files. Before the test, each case checks that the environment is what it should be:
# not root, no new user namespace allowed, the helper as the case says, and Chromium started
# plainly aborts with the case's message. Says for every case whether it ran or why it was
# skipped; status 77 (skipped) when no case could run, as inside a chroot, where this process may
# make no user namespace: the other browser tests then run where Chromium has none to use.
# Usage: nosandbox.sh COMMAND...   (the browser test, run with KVO_BROWSER=chromium)
set -u
lib=/usr/lib/chromium   # Debian's chromium: the browser and, from chromium-sandbox, its helper
helper=$lib/chrome-sandbox
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
[ $# -gt 0 ] || fail "usage: nosandbox.sh COMMAND..."
[ -d "$lib" ] || fail "no $lib: this test knows Debian's chromium"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"

# Inside, as the ordinary user of the case: the environment, Chromium alone, then the test.
cat >"$work/inner.sh" <<'EOF'
set -u
case=$1 helper=$2 dir=$3 said=$4 why=$5
shift 5
fail() {
    echo "FAIL: $case: $*" >&2
    exit 1
}
[ "$(id -u)" != 0 ] || fail "runs as root"
! unshare --user true 2>/dev/null || fail "a new user namespace is allowed"
case $case in
no-helper) [ ! -e "$helper" ] || fail "the setuid helper is there" ;;
helper-not-setuid) [ -x "$helper" ] && [ ! -u "$helper" ] || fail "no helper, or a setuid one" ;;
no-new-privs)
    [ -u "$helper" ] && [ "$(stat -c %u "$helper")" = 0 ] || fail "the helper is not setuid root"
    grep -qx 'NoNewPrivs:[[:space:]]*1' /proc/self/status || fail "new privileges allowed"
    ;;
esac
export HOME=$dir/home KVO_BROWSER=chromium
plain=$(timeout 60 chromium --headless --disable-gpu --dump-dom about:blank 2>&1)
while IFS= read -r line; do
    [[ $plain == *"$line"* ]] || fail "Chromium alone did not say \"$line\", so this is no test: $plain"
done <<<"$said"
echo "ok   $case: uid $(id -u), no user namespace, Chromium alone says \"${said//$'\n'/\" and \"}\""
"$@" >"$dir/test.log" 2>&1
status=$?
cat "$dir/test.log"
[ $status = 0 ] || fail "the test failed without a sandbox (status $status)"
grep -qF "Chromium has no usable sandbox here ($why)" "$dir/test.log" ||
    fail "the launcher did not say that Chromium runs without its sandbox ($why)"
echo "ok   $case: the test passed, and the launcher said it runs Chromium with --no-sandbox ($why)"
EOF

# Outside, as root of the outer namespace: the limit, Chromium's folder with the helper left out
# or copied without its setuid bit, then the inner one.
cat >"$work/outer.sh" <<'EOF'
set -u
lib=$1 work=$2 case=$3
echo 1 >/proc/sys/user/max_user_namespaces || exit 1
mkdir -p "$work/real"
mount --bind "$lib" "$work/real" || exit 1
mount -t tmpfs tmpfs "$lib" || exit 1
for f in "$work/real"/*; do
    name=${f##*/}
    [ "$name" = chrome-sandbox ] && continue
    if [ -d "$f" ]; then mkdir "$lib/$name"; else : >"$lib/$name"; fi
    mount --bind "$f" "$lib/$name" || exit 1
done
if [ "$case" = helper-not-setuid ]; then
    cp "$work/real/chrome-sandbox" "$lib/chrome-sandbox" && chmod 755 "$lib/chrome-sandbox" || exit 1
fi
shift 3
exec unshare --user --map-user=1000 --map-group=1000 bash "$work/inner.sh" "$case" "$@"
EOF

# "$@" in a new user namespace that maps uids and gids 0-65535 to themselves, as only root of
# the machine's own user namespace may (unshare's --map-users needs newuidmap, not always there).
same_ids() {
    local fifo=$work/go ns
    mkfifo "$fifo"
    unshare --user bash -c 'read -r _ <"$0"; exec "$@"' "$fifo" "$@" &
    local pid=$! i
    ns=$(readlink /proc/self/ns/user)
    for ((i = 0; i < 500; ++i)); do   # until the child is in its namespace: 5 s at most
        [ "$(readlink "/proc/$pid/ns/user")" != "$ns" ] && break
        sleep 0.01
    done
    echo "0 0 65536" >"/proc/$pid/uid_map" && echo "0 0 65536" >"/proc/$pid/gid_map" ||
        { kill "$pid"; wait "$pid"; return 1; }
    echo go >"$fifo"
    wait "$pid"
}

# Why a case cannot run here, or nothing.
userns=
unshare --user --map-root-user true 2>/dev/null ||
    userns="this process may make no user namespace (a chroot, or a container that denies them)"
unavailable() {
    [ -n "$userns" ] && { echo "$userns"; return; }
    [ "$1" = no-new-privs ] || return 0
    [ "$(id -u)" = 0 ] &&
        awk '$1 == 0 && $2 == 0 && $3 == 4294967295 { found = 1 } END { exit !found }' \
            /proc/self/uid_map || {
        echo "the helper's owner, root, can be mapped into the test's namespace only by root of" \
             "the machine's own user namespace"
        return
    }
    [ -u "$helper" ] && [ "$(stat -c %u "$helper")" = 0 ] ||
        { echo "no setuid root helper at $helper (Debian's chromium-sandbox)"; return; }
    local arg
    for arg in "$@"; do
        [ -e "$arg" ] && ! setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$arg" &&
            { echo "uid 65534 cannot read $arg"; return; }
    done
    return 0
}

# The cases: name, then Chromium's messages alone and the launcher's reason, as the launcher
# says them (tests/web/lib/browser.js).
declare -A said why
said[no-helper]="No usable sandbox"
why[no-helper]="no unprivileged user namespaces, and no setuid helper from Debian's chromium-sandbox"
said[helper-not-setuid]="The SUID sandbox helper binary was found, but is not configured correctly"
why[helper-not-setuid]="no unprivileged user namespaces, and its setuid helper is not setuid root"
said[no-new-privs]="The setuid sandbox is not running as root
Zygote process exited prematurely"
why[no-new-privs]="no unprivileged user namespaces, and its setuid helper cannot become root: no new privileges for this process"

ran=() skipped=() status=0
for case in no-helper helper-not-setuid no-new-privs; do
    reason=$(unavailable "$case" "$@")
    if [ -n "$reason" ]; then
        echo "skip $case: $reason"
        skipped+=("$case")
        continue
    fi
    dir=$work/$case
    mkdir -p "$dir/home"
    if [ "$case" = no-new-privs ]; then
        chown -R 65534:65534 "$dir"
        same_ids bash -c 'echo 0 >/proc/sys/user/max_user_namespaces && exec "$@"' bash \
            setpriv --reuid=65534 --regid=65534 --clear-groups --no-new-privs \
            bash "$work/inner.sh" "$case" "$helper" "$dir" "${said[$case]}" "${why[$case]}" "$@"
    else
        unshare --user --map-root-user --mount --propagation private bash "$work/outer.sh" \
            "$lib" "$work" "$case" "$helper" "$dir" "${said[$case]}" "${why[$case]}" "$@"
    fi || status=1
    ran+=("$case")
done
echo "cases run: ${ran[*]:-none}; skipped: ${skipped[*]:-none}"
[ $status = 0 ] || exit 1
[ ${#ran[@]} -gt 0 ] || exit 77
echo PASS

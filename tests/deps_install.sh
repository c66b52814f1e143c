#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/deps.sh's ensure_packages keeps apt-get's output off the terminal: it says what it
# installs (1 package, 2 packages) and names the log before it starts, and the log holds every
# line apt-get wrote; when the install fails, the whole log is printed on standard error, and the
# status is not 0. apt-get install runs with DEBIAN_FRONTEND=noninteractive, through sudo too.
# With stand-ins on PATH for dpkg-query (every package missing), sudo (runs its arguments in an
# environment reset as sudo's is: PATH kept, and the stand-ins' APT_STATUS), apt-get (writes 3,000
# numbered lines and the frontend it was given, then ends with $APT_STATUS) and, for an ordinary
# user, id (says uid 1000).
#   deps_install.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
mkdir "$work/bin" "$work/user" "$work/tmp"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec env -i PATH="$PATH" APT_STATUS="$APT_STATUS" "$@"\n' >"$work/bin/sudo"
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
i=0
while [ $i -lt 1500 ]; do i=$((i + 1)); echo "apt $1 line $i"; echo "apt $1 warning $i" >&2; done
echo "apt-get $1 frontend: ${DEBIAN_FRONTEND:-none}"
[ "$1" = update ] || exit "${APT_STATUS:-0}"
EOF
printf '#!/bin/sh\n[ "$1" = -u ] && { echo 1000; exit 0; }\nexec /usr/bin/id "$@"\n' >"$work/user/id"
chmod +x "$work/bin/"* "$work/user/id"

# Who runs it (root: apt-get itself; user: through sudo), apt-get's status, the packages missing,
# what the first line calls them and, where it differs, what ensure_packages is asked for (a name
# that two package lists share comes twice).
while IFS=: read -r who status packages count asked; do
    what="$who, apt-get status $status"
    path="$work/bin:$PATH"
    [ "$who" = user ] && path="$work/user:$path"
    APT_STATUS=$status TMPDIR=$work/tmp PATH="$path" bash -c \
        ". '$src/scripts/deps.sh' && ensure_packages ${asked:-$packages}" >"$work/out" 2>"$work/err"
    got=$?
    log=$(ls "$work/tmp"/kvo-apt.*.log 2>/dev/null)
    [ "$(printf '%s\n' "$log" | wc -l)" = 1 ] && [ -s "$log" ] || fail "$what: no one log"
    head -1 "$work/out" | grep -qF "Installing $count ($packages) with apt-get" ||
        fail "$what: the first line does not say the packages: $(head -1 "$work/out")"
    head -1 "$work/out" | grep -qF "$log" || fail "$what: the first line does not name the log"
    [ "$(grep -c '^apt ' "$log")" = 6000 ] || fail "$what: the log lacks apt-get's lines"
    grep -qx 'apt-get install frontend: noninteractive' "$log" ||
        fail "$what: apt-get install ran without DEBIAN_FRONTEND=noninteractive ($(grep -m1 'install frontend' "$log"))"
    grep -q '^apt' "$work/out" && fail "$what: apt-get's output on standard output"
    if [ $status = 0 ]; then
        [ $got = 0 ] || fail "$what: a good install ended with $got"
        [ ! -s "$work/err" ] || fail "$what: a good install wrote on standard error: $(head -3 "$work/err")"
    else
        [ $got != 0 ] || fail "$what: a failed install ended with 0"
        [ "$(grep -c '^apt ' "$work/err")" = 6000 ] || fail "$what: a failed install did not print the log"
        tail -1 "$work/err" | grep -q "$log" || fail "$what: a failed install does not name the log at the end"
    fi
    echo "ok   $what: ensure_packages status $got, the log $log named, apt-get install noninteractive"
    rm -f "$log"
done <<'EOF'
root:0:kvo-one kvo-two:2 Debian packages and what they need
root:0:kvo-one kvo-two:2 Debian packages and what they need:kvo-one kvo-two kvo-one
root:100:kvo-one kvo-two:2 Debian packages and what they need
user:0:kvo-one:1 Debian package and what it needs
user:100:kvo-one kvo-two kvo-three:3 Debian packages and what they need
EOF
echo PASS

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/deps.sh's ensure_packages keeps apt-get's output off the terminal: it says what it
# installs and names the log before it starts, and the log holds every line apt-get wrote; when
# the install fails, the whole log is printed on standard error, and the status is not 0. With
# stand-ins on PATH for dpkg-query (every package missing), sudo (runs its arguments) and
# apt-get (writes 3,000 numbered lines, then ends with $APT_STATUS).
#   deps_install.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
mkdir "$work/bin" "$work/tmp"
printf '#!/bin/sh\nexit 1\n' >"$work/bin/dpkg-query"
printf '#!/bin/sh\nexec "$@"\n' >"$work/bin/sudo"
cat >"$work/bin/apt-get" <<'EOF'
#!/bin/sh
i=0
while [ $i -lt 1500 ]; do i=$((i + 1)); echo "apt $1 line $i"; echo "apt $1 warning $i" >&2; done
[ "$1" = update ] || exit "$APT_STATUS"
EOF
chmod +x "$work/bin/"*

for status in 0 100; do
    APT_STATUS=$status TMPDIR=$work/tmp PATH="$work/bin:$PATH" bash -c \
        ". '$src/scripts/deps.sh' && ensure_packages kvo-one kvo-two" >"$work/out" 2>"$work/err"
    got=$?
    log=$(ls "$work/tmp"/kvo-apt.*.log 2>/dev/null)
    [ "$(printf '%s\n' "$log" | wc -l)" = 1 ] && [ -s "$log" ] || fail "status $status: no one log"
    head -1 "$work/out" | grep -q "kvo-one kvo-two.*$log" ||
        fail "status $status: the first line does not name the packages and the log: $(head -1 "$work/out")"
    [ "$(grep -c '^apt ' "$log")" = 6000 ] || fail "status $status: the log lacks apt-get's lines"
    grep -q '^apt ' "$work/out" && fail "status $status: apt-get's output on standard output"
    if [ $status = 0 ]; then
        [ $got = 0 ] || fail "a good install ended with $got"
        [ ! -s "$work/err" ] || fail "a good install wrote on standard error: $(head -3 "$work/err")"
    else
        [ $got != 0 ] || fail "a failed install ended with 0"
        [ "$(grep -c '^apt ' "$work/err")" = 6000 ] || fail "a failed install did not print the log"
        tail -1 "$work/err" | grep -q "$log" || fail "a failed install does not name the log at the end"
    fi
    echo "ok   apt-get status $status: ensure_packages status $got, the log $log named"
    rm -f "$log"
done
echo PASS

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/web/install.sh when npm ci fails (no registry, a proxy's certificate): its last line, on
# standard error, says what to check (the registry, which it names, and the certificate) and
# names the log that holds npm's output, and npm's output is not printed; the status is not 0.
# With a copy of tests/web's install.sh and lock files in a scratch folder, and a stand-in npm on
# PATH that fails ci with 500 lines of errors.
#   install_fails.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
mkdir "$work/bin" "$work/web" "$work/tmp"
cp "$src/tests/web/install.sh" "$src/tests/web/package.json" "$src/tests/web/package-lock.json" \
    "$work/web/"
cat >"$work/bin/npm" <<'NPM'
#!/bin/sh
if [ "$1 $2 $3" = "config get registry" ]; then echo https://registry.example.test/; exit 0; fi
i=0
while [ $i -lt 500 ]; do i=$((i + 1)); echo "npm ERR! line $i" >&2; done
exit 1
NPM
chmod +x "$work/bin/npm"
TMPDIR=$work/tmp PATH="$work/bin:$PATH" bash "$work/web/install.sh" >"$work/out" 2>"$work/err"
status=$?
log=$(ls "$work/tmp"/kvo-npm.*.log 2>/dev/null)
[ $status != 0 ] || fail "a failed npm ci ended with 0"
[ "$(printf '%s\n' "$log" | wc -l)" = 1 ] && [ -s "$log" ] || fail "no one log of npm's output"
[ "$(grep -c '^npm ERR! line' "$log")" = 500 ] || fail "the log lacks npm's lines"
grep -q 'npm ERR!' "$work/out" "$work/err" && fail "npm's output was printed"
[ "$(wc -l <"$work/err")" = 1 ] || fail "not one line on standard error: $(cat "$work/err")"
for what in "https://registry.example.test/" "reachable" "certificate" "$log"; do
    grep -qF "$what" "$work/err" || fail "the line does not say \"$what\": $(cat "$work/err")"
done
echo "ok   npm ci failed: status $status, one line: $(cat "$work/err")"
echo PASS

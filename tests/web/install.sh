#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the browser tests' npm packages (puppeteer-core and what it needs) into
# tests/web/node_modules exactly as package-lock.json pins them (npm ci), unless they are there so
# already: npm records what it installed in node_modules/.package-lock.json, and when each package
# of the lock is installed at its version and integrity nothing is fetched. So a copy of the tree
# (scripts/unprivileged.sh) or a machine without the registry runs the tests with what it has.
set -euo pipefail
cd "$(dirname "$0")"
if [ -f node_modules/.package-lock.json ] && node -e '
    const fs = require("fs");
    const lock = JSON.parse(fs.readFileSync("package-lock.json", "utf8")).packages;
    const have = JSON.parse(fs.readFileSync("node_modules/.package-lock.json", "utf8")).packages;
    for (const [p, want] of Object.entries(lock)) {
      if (!p) continue;   // the project itself
      const got = have[p];
      if (!got && want.optional) continue;   // not for this platform
      if (!got || got.version !== want.version || got.integrity !== want.integrity ||
          !fs.existsSync(p + "/package.json"))
        process.exit(1);
    }'; then
    exit 0
fi
# npm's output goes to a log: on a failure, which is nearly always the registry out of reach or a
# proxy's certificate that npm does not trust, one line says what to check and names the log.
log=$(mktemp "${TMPDIR:-/tmp}/kvo-npm.XXXXXX.log")
echo "Installing puppeteer-core into tests/web/node_modules with npm ci (some seconds), its" \
     "output in $log"
if ! npm ci --no-audit --no-fund --loglevel=error >"$log" 2>&1; then
    echo "npm ci could not install puppeteer-core: check that the npm registry" \
         "($(npm config get registry 2>/dev/null || echo 'npm config get registry')) is reachable" \
         "from here and, behind a proxy, that npm trusts its certificate (npm config get proxy," \
         "cafile); npm's output is in $log" >&2
    exit 1
fi
cat "$log"   # npm's summary: what it added
rm -f "$log"

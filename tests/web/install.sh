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
echo "Installing puppeteer-core into tests/web/node_modules with npm ci (some seconds)"
npm ci --no-audit --no-fund --loglevel=error

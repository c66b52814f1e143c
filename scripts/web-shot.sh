#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's picture of the browser build: the page in headless Chromium with the help window
# open (tests/web/shot.js), written to docs/web-page.png or OUT. Builds build-web/ and installs
# puppeteer-core (tests/web) first.
# Usage: scripts/web-shot.sh [OUT]
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
ensure_packages "${WEB_PACKAGES[@]}"
out=${1:-docs/web-page.png}
scripts/web.sh >/dev/null
tests/web/install.sh >/dev/null
node tests/web/shot.js build-web "$out"
echo "$out: $(stat -c %s "$out") bytes"

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The README's picture is the current program's start view: remake it and compare every pixel.
# Usage: picture.sh VIEWER
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bash "$root/scripts/screenshot.sh" "$1" "$work/start-view.png"
diff=$(/usr/bin/compare -metric AE "$root/docs/start-view.png" "$work/start-view.png" null: 2>&1) || true
if [ "$diff" != 0 ]; then
    echo "docs/start-view.png differs from the program's start view in $diff pixels:" \
         "run scripts/screenshot.sh" >&2
    exit 1
fi
echo "docs/start-view.png is the current start view"

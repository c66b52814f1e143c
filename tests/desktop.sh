#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The desktop entry passes desktop-file-validate with nothing to say (no error, warning or hint)
# and names what the package installs: the program, its icon and the main window's class.
set -u
entry=${1:-$(dirname "$0")/../packaging/kvo_visu.desktop}
command -v desktop-file-validate >/dev/null ||
    { echo "desktop: desktop-file-validate is not installed (desktop-file-utils)" >&2; exit 2; }
said=$(desktop-file-validate "$entry" 2>&1)
status=$?
[ -z "$said" ] || echo "$said"
[ $status -eq 0 ] && [ -z "$said" ] || exit 1
bad=0
for line in Exec=kvo_visu Icon=kvo_visu StartupWMClass=Kvo_visu Type=Application; do
    grep -qx "$line" "$entry" || { echo "$entry: no line $line"; bad=1; }
done
[ $bad -eq 0 ] && echo "desktop: $entry is valid"
exit $bad

#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every source file the project tracks (C++, CMake, shell, Python) carries the licence tag on its
# first line, or on its second after a #! line. Prints each file without it and fails if there is
# one. Outside a git checkout the tree itself is searched.
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root" || exit 2
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    files=$(git ls-files)
else
    # node_modules: the browser tests' npm packages (tests/web), not the project's sources.
    files=$(find . -path './build*' -prune -o -path ./.git -prune -o -name node_modules -prune -o \
        -type f -print | sed 's|^\./||')
fi
bad=0 checked=0
while IFS= read -r f; do
    [ -f "$f" ] || continue
    case $f in
    *.cpp | *.h) tag='// SPDX-License-Identifier: MIT' ;;
    CMakeLists.txt | */CMakeLists.txt | *.cmake | *.sh | *.py) tag='# SPDX-License-Identifier: MIT' ;;
    *)
        # Scripts without a suffix are known by their #! line.
        head -n1 "$f" | grep -qE '^#!.*(/|env )(ba|da)?sh( |$)|^#!.*python' || continue
        tag='# SPDX-License-Identifier: MIT'
        ;;
    esac
    checked=$((checked + 1))
    first=$(head -n1 "$f")
    case $first in '#!'*) first=$(sed -n 2p "$f") ;; esac
    if [ "$first" != "$tag" ]; then
        echo "$f: no '$tag' at the top"
        bad=1
    fi
done <<<"$files"
[ $bad -eq 0 ] && echo "spdx: all $checked source files carry the licence tag"
exit $bad

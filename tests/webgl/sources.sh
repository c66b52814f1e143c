#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The browser build (web/CMakeLists.txt) compiles what the desktop's render and app libraries and
# its program compile, less the X11 class hint: the lists of sources agree.
# Usage: sources.sh ROOT
set -u
root=$1
# The words inside add_library(NAME ...) / add_executable(NAME ...) up to the closing parenthesis.
desktop() {
    sed -n "s/^ *add_\(library\|executable\)($2 \([^)]*\)).*/\2/p" "$root/$1/CMakeLists.txt" |
        tr ' ' '\n' | grep '\.cpp$'
}
web() {
    sed -n "s/^ *set($1 \([^)]*\)).*/\1/p" "$root/web/CMakeLists.txt" | tr ' ' '\n' | grep '\.cpp$'
}
status=0
check() {   # what, desktop list, web list
    if [ "$(sort <<<"$2")" != "$(sort <<<"$3")" ]; then
        echo "webgl_sources: $1 differ: desktop [$(echo $2)], web [$(echo $3)]"
        status=1
    fi
}
check render "$(desktop render render)" "$(web kvo_render_sources)"
check app "$( (desktop app app; desktop app kvo_visu) | grep -v 'classhint_x11\.cpp$')" \
    "$(web kvo_app_sources)"
[ $status -eq 0 ] && echo "webgl_sources: the browser build compiles the desktop's render and app sources"
exit $status

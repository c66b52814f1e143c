# SPDX-License-Identifier: MIT
# Sourced by run.sh and test.sh: installs the Debian packages named in "$@" that are missing.
# Idempotent: nothing is installed (and apt is not touched) when every package is present.
ensure_packages() {
    local missing=() p
    for p in "$@"; do
        [[ " ${missing[*]} " == *" $p "* ]] && continue   # named by two lists: counted once
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Packages missing (${missing[*]}) and no sudo to install them." >&2; return 1; }
        sudo=(sudo)
    fi
    # apt and dpkg say some thousand lines for a fresh machine: they go to a log, shown in full
    # only when the install fails.
    local log
    log=$(mktemp "${TMPDIR:-/tmp}/kvo-apt.XXXXXX.log") || return 1
    local what="${#missing[@]} Debian packages and what they need"
    [ ${#missing[@]} -eq 1 ] && what="1 Debian package and what it needs"
    echo "Installing $what (${missing[*]}) with apt-get:" \
         "from a fresh machine a few minutes, its output in $log"
    # No question may wait unseen in the log: the frontend goes to apt-get through env, since
    # sudo drops the caller's environment.
    if ! { "${sudo[@]}" apt-get update -qq &&
           "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
               --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
        cat "$log" >&2
        echo "The install failed; apt-get's output is above and in $log." >&2
        return 1
    fi
    echo "Installed (apt-get's output in $log)."
}

# What building the viewer, kvo_pose, kvo_shot and the Python module needs (Eigen for the tests'
# SVD against KDL, Xlib for the viewer's window class, help2man for the manual pages, EGL with Mesa's driver,
# libpng and giflib for kvo_shot, pybind11 and the headers of Debian's python3 and of NumPy for the
# module kvo).
BUILD_PACKAGES=(build-essential cmake pkg-config freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev
                libgl1-mesa-dri libeigen3-dev libx11-dev help2man pybind11-dev python3-dev
                python3-numpy libegl-dev libegl-mesa0 libpng-dev libgif-dev)
# What the tests and benchmarks need on top (file: CPack reads the programs' dependencies with it;
# lintian, desktop-file-utils, man-db and groff check the package, its entry and its pages; NumPy,
# which the module kvo returns its arrays in, KDL's Python bindings and a decimal-comma locale's
# data (locales) for its tests; matplotlib for the plot of docs/python.md).
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev liborocos-kdl-dev libeigen3-dev
               xvfb xauth xdotool x11-utils imagemagick libx11-dev valgrind
               clang libclang-rt-14-dev clang-format file desktop-file-utils
               lintian man-db groff-base
               liburdfdom-dev liburdfdom-tools libkdl-parser-dev
               python3-numpy python3-pykdl python3-matplotlib python3-pil locales
               python3-jedi python3-dask python3-distributed)
# The browser build and its tests: Emscripten (with the node it runs its tools with), Chromium
# for the headless tests with its setuid sandbox helper (an ordinary user needs it where user
# namespaces are denied), Firefox ESR for the same tests in the other engine, npm for
# puppeteer-core. npm only when none is on PATH: a nodejs from outside Debian may bundle its own,
# and Debian's npm package would conflict with it. Jupyter's nbconvert, classic notebook server
# and Python kernel for kvo.view's notebook tests.
WEB_PACKAGES=(emscripten chromium chromium-sandbox firefox-esr nodejs
              jupyter-nbconvert jupyter-notebook python3-ipykernel)
command -v npm >/dev/null || WEB_PACKAGES+=(npm)

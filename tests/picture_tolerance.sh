#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The picture comparison (picdiff) against measured noise and measured faults. For each state, the
# viewer's frame drawn as the program draws it must pass against the same scene drawn through other,
# equal GL calls, and fail against each of three faults; the start frame must pass against the
# README's picture. Prints every count, which is where the limit in picdiff.cpp (20) comes from:
# the equal drawings moved up to 2,565 of 414,720 pixels and left at most 4 that count (other
# triangles, elbow pose), each fault left at least 163 (one finger missing, seen from above).
# Usage: picture_tolerance.sh SOURCE_DIR PICTURE_VARIANTS PICDIFF  (under tests/with-xvfb.sh)
set -u
src=$1
variants=$2
picdiff=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

# check NAME WANT A B: picdiff on A and B must give exit status WANT (0 pass, 1 fail).
check() {
    local got report
    report=$("$picdiff" "$3" "$4")
    got=$?
    if [ "$got" = "$2" ]; then
        echo "ok   $1: $report"
    else
        echo "FAIL $1 (status $got, expected $2): $report" >&2
        status=1
    fi
}

# State name, the faults that show in it, then the keys from the start (KEY*N: N presses): the
# start view, the poses of the singularity pictures, and the preset (orthographic) views. Where
# the fingers stand one behind the other (front, right) or behind the arm (shoulder), a missing
# finger changes nothing a picture could show.
while read -r name faults keys; do
    mkdir -p "$work/$name"
    # shellcheck disable=SC2086   # the keys are words on purpose
    { "$variants" "$work/$name" $keys && "$variants" --other-diagonal "$work/$name" $keys; } ||
        { echo "FAIL $name: picture_variants" >&2; exit 1; }
    check "$name, other calls" 0 "$work/$name/viewer.ppm" "$work/$name/loaded.ppm"
    check "$name, other triangles" 0 "$work/$name/viewer.ppm" "$work/$name/resplit.ppm"
    for fault in ${faults//,/ }; do
        check "$name, fault $fault" 1 "$work/$name/viewer.ppm" "$work/$name/$fault.ppm"
    done
done <<'STATES'
start colour,finger,link
wrist colour,finger,link 5 -*120 x
elbow colour,finger,link 2 -*120 3 +*240 y
shoulder colour,link 2 -*100 3 -*160 x
front colour,link f
above colour,finger,link d
right colour,link c
STATES

/usr/bin/convert "$src/docs/start-view.png" "$work/readme.ppm"
check "start, the README's picture" 0 "$work/start/viewer.ppm" "$work/readme.ppm"
exit $status

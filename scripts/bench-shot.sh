#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# How fast kvo_shot and kvo.picture make pictures, against the routes there were before them, all
# measured side by side in this one run:
#   first PNG   kvo_shot -o from a new process, the start view (median of ROUNDS runs, Mesa's
#               shader cache as the user has it);
#   Python      kvo.picture at 720 x 576 in one process after the first, the array only (no PNG):
#               pictures a second, the best of three batches of 1000; and the time of one with the
#               velocity ellipsoid and the frames drawn over the arm against one without (the
#               best of five batches of 300 each, taken in turn);
#   animation   a GIF of the start frame and one frame per key, for the same 200 keys (every key
#               changes the picture): kvo_shot --gif; the desktop program under Xvfb, each key
#               typed by xdotool and the window grabbed once it shows the key's frame, the grabs
#               joined into a GIF by ImageMagick; the browser build in headless Chromium
#               (puppeteer-core), each key pressed and the canvas captured once its frame is drawn,
#               joined likewise. Each route is timed from nothing running to the GIF written
#               (Xvfb's and the browser's start counted), once each.
# Prints the figures, the ratios and whether each goal holds: a first PNG within 100 ms, at least
# 500 pictures a second, the drawings over the arm at most 1.5 times the picture's time, kvo_shot --gif at least 20 times as fast as Xvfb and xdotool, and faster
# than Chromium.
# Usage: scripts/bench-shot.sh [ROUNDS]   (default 20; needs build/ with the Python module, and
#        build-web/ with tests/web's puppeteer-core for the browser route: scripts/web.sh and
#        tests/web/install.sh; the browser route is left out when they are missing)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=${1:-20}
shot=$root/build/kvo_shot
viewer=$root/build/kvo_visu
[ -x "$shot" ] && [ -x "$viewer" ] && [ -d "$root/build/python" ] ||
    { echo "No build/kvo_shot, build/kvo_visu or build/python: build first (./test.sh --release)." >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$root/scripts/shots.sh"   # ImageMagick's programs, same_in
ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
verdict() { if awk "BEGIN { exit !($1) }"; then echo "goal met"; else echo "goal NOT met"; fi; }

# The 200 keys, as runs of one key and its count: joint 1 up and down, jogs along x, z and y, the
# camera round and up, zoom out and in, the camera back.
keys=()
for run in "+ 40" "- 20" "x 10" "z 10" "y 10" "Left 30" "Up 20" "e 20" "E 10" "Right 30"; do
    for _ in $(seq "${run#* }"); do keys+=("${run% *}"); done
done

echo "kvo_shot and kvo.picture, $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo

# First PNG from a new process.
"$shot" -o "$work/warm.png"
times=()
for _ in $(seq "$rounds"); do
    t=$(ms)
    "$shot" -o "$work/start.png"
    times+=($(( $(ms) - t )))
done
first=$(printf '%s\n' "${times[@]}" | median)
printf '%-44s %8s ms   (median of %d; goal < 100 ms: %s)\n' "first PNG from a new process" \
    "$first" "$rounds" "$(verdict "$first < 100")"

# Python: pictures a second after the first.
rate=$(PYTHONPATH=$root/build/python /usr/bin/python3 - <<'PY'
import time
import kvo
kvo.picture("x")
best = 0
for _ in range(3):
    t = time.perf_counter()
    for _ in range(1000):
        kvo.picture("x")
    best = max(best, 1000 / (time.perf_counter() - t))
print(f"{best:.0f}")
PY
)
printf '%-44s %8s /s   (720 x 576, the array; goal >= 500/s: %s)\n' "kvo.picture after the first" \
    "$rate" "$(verdict "$rate >= 500")"

# The drawings over the arm: the same picture with the ellipsoid and the frames, batches of the two
# taken in turn so that the load weighs on both alike.
read -r plain drawn <<<"$(PYTHONPATH=$root/build/python /usr/bin/python3 - <<'PY'
import time
import kvo
kw = {"ellipsoid": "velocity", "axes": True}
kvo.picture("x"), kvo.picture("x", **kw)
best = [float("inf"), float("inf")]
for _ in range(5):
    for i, args in enumerate([{}, kw]):
        t = time.perf_counter()
        for _ in range(300):
            kvo.picture("x", **args)
        best[i] = min(best[i], (time.perf_counter() - t) / 300 * 1000)
print(f"{best[0]:.3f} {best[1]:.3f}")
PY
)"
r=$(awk "BEGIN { printf \"%.2f\", $drawn / $plain }")
printf '%-44s %8s ms   (without: %s ms; %sx, goal <= 1.5x: %s)\n' \
    "kvo.picture with the ellipsoid and the axes" "$drawn" "$plain" "$r" "$(verdict "$r <= 1.5")"
echo

# kvo_shot --gif of the 200 keys.
t=$(ms)
"$shot" --keys "${keys[*]}" --gif "$work/shot.gif"
gif=$(( $(ms) - t ))
printf '%-44s %8s ms   %s bytes\n' "kvo_shot --gif, ${#keys[@]} keys" "$gif" "$(stat -c %s "$work/shot.gif")"

# The desktop program under Xvfb, keys typed by xdotool, the window grabbed after each.
cat >"$work/xvfb.sh" <<'SH'
set -eu
work=$1 viewer=$2
shift 2
. "$ROOT/scripts/shots.sh"
"$viewer" &
pid=$!
trap 'rc=$?; kill $pid 2>/dev/null; wait $pid 2>/dev/null || true; exit $rc' EXIT
win=$(main_window)
mkdir -p "$work/x"
grab_frame "$win" "$work/x/0000.png"
xdotool windowfocus --sync "$win"
n=0
for k in "$@"; do
    case $k in +) k=plus ;; -) k=minus ;; esac
    prev=$(printf '%s/x/%04d.png' "$work" "$n")
    n=$((n + 1))
    xdotool key "$k"
    grab_frame "$win" "$(printf '%s/x/%04d.png' "$work" "$n")" "$prev"
done
SH
t=$(ms)
ROOT=$root "$root/tests/with-xvfb.sh" bash "$work/xvfb.sh" "$work" "$viewer" "${keys[@]}"
xgrab=$(( $(ms) - t ))
"$CONVERT" -delay 10 -loop 0 "$work"/x/*.png "$work/xvfb.gif"
xvfb=$(( $(ms) - t ))
"$shot" --keys "${keys[*]}" -o "$work/last.png"
same=$(same_in "$work/last.png" "$(ls "$work"/x/*.png | tail -n 1)" && echo "the same" || echo "NOT the same")
printf '%-44s %8s ms   %s bytes (frames %s ms, GIF %s ms); last frame %s as kvo_shot'"'"'s\n' \
    "Xvfb + xdotool + ImageMagick" "$xvfb" "$(stat -c %s "$work/xvfb.gif")" "$xgrab" \
    "$((xvfb - xgrab))" "$same"

# The browser build in headless Chromium.
chromium=
if [ -f "$root/build-web/kvo_visu.wasm" ] && [ -d "$root/tests/web/node_modules/puppeteer-core" ]; then
    mkdir -p "$work/c"
    t=$(ms)
    KVO_BROWSER=chromium node "$root/tests/web/frames.js" "$root/build-web" "$work/c" "${keys[@]}"
    cgrab=$(( $(ms) - t ))
    "$CONVERT" -delay 10 -loop 0 "$work"/c/*.png "$work/chromium.gif"
    chromium=$(( $(ms) - t ))
    printf '%-44s %8s ms   %s bytes (frames %s ms, GIF %s ms)\n' "headless Chromium + ImageMagick" \
        "$chromium" "$(stat -c %s "$work/chromium.gif")" "$cgrab" "$((chromium - cgrab))"
else
    echo "headless Chromium: left out (no build-web/ or no puppeteer-core: scripts/web.sh, tests/web/install.sh)"
fi
echo
ratio() { awk "BEGIN { printf \"%.1f\", $1 / ($2 > 0 ? $2 : 1) }"; }
r=$(ratio "$xvfb" "$gif")
printf '%-44s %8sx  (goal >= 20x: %s)\n' "kvo_shot --gif against Xvfb + xdotool" "$r" "$(verdict "$r >= 20")"
printf '%-44s %8sx\n' "  against the Xvfb frames alone (no GIF)" "$(ratio "$xgrab" "$gif")"
if [ -n "$chromium" ]; then
    r=$(ratio "$chromium" "$gif")
    printf '%-44s %8sx  (goal > 1x: %s)\n' "kvo_shot --gif against headless Chromium" "$r" "$(verdict "$r > 1")"
    printf '%-44s %8sx\n' "  against Chromium's frames alone (no GIF)" "$(ratio "$cgrab" "$gif")"
fi

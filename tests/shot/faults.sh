#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# kvo_shot's refusals and failures: a command line it cannot take gives status 2 and kvo_pose's own
# message for kvo_pose's options; a picture that cannot be written gives status 1, a message, and
# leaves the path as it was (no partial file, no scratch file beside it); no EGL driver gives
# status 1 and one line naming the Debian packages. Then what it writes: a GIF of one frame per
# key whose overlay text is exact, --poses, --keys -, and a run as an unprivileged user with no
# home folder and no display.
# Usage: faults.sh KVO_SHOT KVO_POSE
set -u
shot=$1
pose=$2
work=$(mktemp -d)
chmod 755 "$work"
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
CONVERT=/usr/bin/convert
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# run ARGS...: kvo_shot with its status in $rc, its standard error in $err.
run() {
    "$shot" "$@" >"$work/out" 2>"$work/err"
    rc=$?
    err=$(cat "$work/err")
}

# Refused command lines: status 2, one message and the hint, nothing written.
# EXPECTED MESSAGE (a part of it) | ARGUMENTS, blank-separated
while IFS='|' read -r want args; do
    # shellcheck disable=SC2086   # the arguments are words
    run -o "$work/refused.png" $args
    [ $rc -eq 2 ] || fail "kvo_shot $args: status $rc, not 2"
    grep -qF -- "$want" <<<"$err" || fail "kvo_shot $args: '$err' does not say '$want'"
    [ "$(sed -n 2p <<<"$err")" = "Try 'kvo_shot --help' for the usage." ] ||
        fail "kvo_shot $args: no hint line"
    [ -e "$work/refused.png" ] && fail "kvo_shot $args: wrote a picture" && rm -f "$work/refused.png"
done <<'ROWS'
--size: "0x10" is out of range|--size 0x10
--size: "10x0" is out of range|--size 10x0
--size: "-5x5" is out of range|--size -5x5
--size: "8193x10" is out of range|--size 8193x10
--size: "10x8193" is out of range|--size 10x8193
--size: "10x10x10" is not WxH|--size 10x10x10
--size: "axb" is not WxH|--size axb
--size: "640" is not WxH|--size 640
--size needs a size|--size
--window: "side" is not main or help|--window side
--delay: "-1" is not a whole number|--gif x.gif --delay -1
--delay: "700000" is too large: at most 655350|--gif x.gif --delay 700000
--delay: "0x10" is not a whole number|--gif x.gif --delay 0x10
--gif animates the main window|--gif x.gif --window help
--poses gives the frames of --gif|--poses x.txt
--camera: "55,23" is not A,E,D|--camera 55,23
--camera: "55,23,10,1" is not A,E,D|--camera 55,23,10,1
--camera: "55,23,0": the distance is above 0|--camera 55,23,0
--camera: "400,23,10": the angles are -360 to 360|--camera 400,23,10
--light: "a,b,c" is not A,E,D|--light a,b,c
--view: "top" is not front, back, right, left, above, below or perspective|--view top
--scale: "5" is not a whole number 1 to 4|--scale 5
--scale: "0" is not a whole number 1 to 4|--scale 0
--size: 1921x1080 is not a whole number of pixels at --scale 2|--scale 2 --size 1921x1080
--overlay: "some" is not all, none, joints or tool|--overlay some
--background: "#ffffff" is not RRGGBB|--background #ffffff
--background none makes a PNG with alpha: leave --gif out|--background none --gif x.gif
--background none makes a PNG with alpha: leave --movie out|--background none --movie x.webp
--ghosts: ghosts are drawn halfway to the background|--background none --ghosts g.txt
--window help: the help window has no camera|--window help --fit
--ghosts and --trace draw in the main window|--window help --trace
--ellipsoid, --singular and --axes draw over the main window|--window help --axes
--movie animates the main window|--window help --movie x.mp4
--movie: |--ellipsoid force --trace --movie x.avi
--movie names the file of another output|--axes --trace --gif x.webm --movie x.webm
--solutions draws the main window's picture: give it with -o alone|--solutions 1 0 1 0 90 0 --movie x.mp4
--solutions draws each configuration alone|--solutions 1 0 1 0 90 0 --trace
--window help: the help window has no camera|--window help --overlay none
unknown argument "--jog"|--jog
unknown argument "12"|12
--solutions value 3: "z" is not a finite number|--solutions 0 1 z 0 0 0
--solutions needs the tool pose|--solutions 0 1 1.5
--solutions is given twice|--solutions 0 1.371 1.5 0 0 0 --solutions 0 1.371 1.5 0 0 0
--solutions draws the main window's picture|--solutions 0 1.371 1.5 0 0 0 --window help
--solutions draws the main window's picture|--solutions 0 1.371 1.5 0 0 0 --gif x.gif
ROWS
run --keys "x"
[ $rc -eq 2 ] && grep -qF 'give -o FILE.png, --gif FILE.gif, or both' <<<"$err" ||
    fail "no output named: status $rc, '$err'"
# -o and --gif onto one file, by one name or two: the second would replace the first.
printf 'the old picture\n' >"$work/same.out"
ln -s same.out "$work/same.link"
for gif in "$work/same.out" "$work/same.link"; do
    run -o "$work/same.out" --gif "$gif"
    [ $rc -eq 2 ] && grep -qF 'name the same file' <<<"$err" &&
        [ "$(cat "$work/same.out")" = "the old picture" ] ||
        fail "-o and --gif $gif: status $rc, '$err'"
done
# And --movie onto the picture's file, by its name or a link's.
printf 'the old picture\n' >"$work/same.webm"
ln -s same.webm "$work/link.webm"
for movie in "$work/same.webm" "$work/link.webm"; do
    run -o "$work/same.webm" --trace --movie "$movie"
    [ $rc -eq 2 ] && grep -qF 'names the file of another output' <<<"$err" &&
        [ "$(cat "$work/same.webm")" = "the old picture" ] ||
        fail "-o and --movie $movie: status $rc, '$err'"
done

# kvo_pose's options: kvo_pose's messages, in kvo_shot's name.
while IFS='|' read -r args; do
    # shellcheck disable=SC2086
    "$pose" $args >/dev/null 2>"$work/pose.err"
    prc=$?
    # shellcheck disable=SC2086
    run -o "$work/refused.png" $args
    [ $rc -eq 2 ] && [ $prc -eq 2 ] || fail "$args: status $rc (kvo_pose $prc), not 2"
    want=$(sed 's/kvo_pose: /kvo_shot: /; s/^Try .kvo_pose --help./Try '"'"'kvo_shot --help'"'"'/' \
        "$work/pose.err")
    [ "$err" = "$want" ] || fail "$args: kvo_shot says '$err', kvo_pose '$want'"
    [ -e "$work/refused.png" ] && fail "$args: wrote a picture" && rm -f "$work/refused.png"
done <<'ROWS'
--keys x_q
--keys x --keys y
--keys
--dql 0.1 --keys x
--dql 1,5 --keys x
--dql nan --keys x
--from 1 2 3 --keys x
--from 1 2 3 4 5 b --keys x
--from 0x10 0 0 0 0 0 --keys x
--from 1 2 3 4 5 6 -0X1p3 --keys x
ROWS
printf 'x y\n qq\n' | "$shot" --keys - -o "$work/refused.png" 2>"$work/err"
rc=$?
[ $rc -eq 2 ] && grep -q 'unknown key name "qq"' "$work/err" && grep -q 'line 2' "$work/err" ||
    fail "--keys - with a bad name: status $rc, '$(cat "$work/err")'"

# A path that cannot be written: status 1, a message naming it, nothing left there.
run -o "$work/no/such/folder/x.png"
[ $rc -eq 1 ] && grep -qF "$work/no/such/folder/x.png: cannot be written" <<<"$err" ||
    fail "a missing folder: status $rc, '$err'"
mkdir "$work/folder"
run -o "$work/folder"
[ $rc -eq 1 ] && [ -d "$work/folder" ] || fail "a folder as the path: status $rc, '$err'"
# A write that fails half-way (a file size limit) leaves the old file whole and no scratch file.
mkdir "$work/atomic"
printf 'the old picture\n' >"$work/atomic/old.png"
for out in "-o $work/atomic/old.png" "--gif $work/atomic/old.png"; do
    # shellcheck disable=SC2086
    (trap '' XFSZ; ulimit -f 8; "$shot" --keys "x x y" $out 2>"$work/err")
    rc=$?
    [ $rc -eq 1 ] || fail "$out with a size limit: status $rc, not 1"
    grep -qF "old.png: cannot be written: File too large" "$work/err" ||
        fail "$out with a size limit: '$(cat "$work/err")'"
    [ "$(cat "$work/atomic/old.png")" = "the old picture" ] || fail "$out: the old file changed"
    [ "$(ls -A "$work/atomic")" = old.png ] || fail "$out: left $(ls -A "$work/atomic")"
done

# No EGL driver (GLVND finds no vendor): status 1 and one line naming the packages.
__EGL_VENDOR_LIBRARY_FILENAMES=$work/none.json run -o "$work/none.png"
[ $rc -eq 1 ] || fail "no EGL driver: status $rc, not 1"
[ "$(wc -l <<<"$err")" -eq 1 ] && grep -q 'libegl1 libegl-mesa0' <<<"$err" ||
    fail "no EGL driver: '$err' is not one line naming libegl1 libegl-mesa0"
[ -e "$work/none.png" ] && fail "no EGL driver: a picture was written"

# The picture: a PNG of the window's size, the same bytes run after run.
run --keys "x x 2 + +" -o "$work/a.png"
[ $rc -eq 0 ] && [ -z "$err" ] || fail "a picture: status $rc, '$err'"
[ "$(/usr/bin/identify -format '%m %wx%h' "$work/a.png")" = "PNG 720x576" ] || fail "not a 720x576 PNG"
run --keys "x x 2 + +" -o - && cmp -s "$work/out" "$work/a.png" || fail "-o - is not the same PNG"
run --keys "x x 2 + +" --size +333x222 -o "$work/b.png"   # a sign, as --from's numbers take
[ "$(/usr/bin/identify -format '%wx%h' "$work/b.png")" = 333x222 ] || fail "--size 333x222 not kept"
# An Escape ends the keys, as in the viewer: the picture of the keys before it, and a note.
run --keys "x x 2 + + Escape y y" -o "$work/esc.png"
[ $rc -eq 0 ] && cmp -s "$work/esc.png" "$work/a.png" && grep -q 'Escape (key 6)' <<<"$err" ||
    fail "Escape: status $rc, '$err'"
printf 'x x\n2 + +\n' | "$shot" --keys - -o "$work/stdin.png" && cmp -s "$work/stdin.png" "$work/a.png" ||
    fail "--keys - does not give the picture of the same keys"

# The GIF: the start frame and one per key, the overlay's text exact in every frame (the text rows
# of each frame against the PNG of the keys up to it), the frames after the first only as large
# as what changed.
keys=(x x y 2 + + Left V)
run --keys "${keys[*]}" --gif "$work/a.gif" --delay 50
[ $rc -eq 0 ] || fail "--gif: status $rc, '$err'"
[ "$(head -c 6 "$work/a.gif")" = GIF89a ] || fail "not a GIF89a"
[ "$(identify "$work/a.gif" | wc -l)" -eq $((${#keys[@]} + 1)) ] || fail "not one frame per key"
[ "$(/usr/bin/identify -format '%T ' "$work/a.gif")" = "$(printf '5 %.0s' $(seq 0 ${#keys[@]}))" ] ||
    fail "--delay 50 is not 5 hundredths a frame: $(identify -format '%T ' "$work/a.gif")"
"$CONVERT" "$work/a.gif" -coalesce "$work/frame-%d.png"
for n in $(seq 0 ${#keys[@]}); do
    "$shot" --keys "${keys[*]:0:$n}" -o "$work/ref.png" 2>/dev/null ||
        "$shot" -o "$work/ref.png"
    for crop in 720x36+0+0 720x36+0+540; do
        a=$("$CONVERT" "$work/frame-$n.png" -crop $crop +repage -depth 8 rgb:- | md5sum)
        b=$("$CONVERT" "$work/ref.png" -crop $crop +repage -depth 8 rgb:- | md5sum)
        [ "$a" = "$b" ] || fail "frame $n: the text rows $crop differ from the picture's"
    done
done
# The last key changed only the overlay's dQl figure: a small rectangle.
[ "$(/usr/bin/identify -format '%W %H %w %h\n' "$work/a.gif" | tail -n 1 | awk '{ print ($3 * $4 < 2000) }')" = 1 ] ||
    fail "the frame of V is not a small rectangle: $(identify -format '%wx%h ' "$work/a.gif")"

# --poses: one frame per line, the pose of the line (all lines of one width) (the overlay's joint line is the PNG's from
# --from with the same values).
printf '# a b c\n0 60 -120 0 60 0\n10, 50, -110, 0, 40, 5\n20 40 -100 0 20 10\n' >"$work/poses.txt"
run --poses "$work/poses.txt" --gif "$work/p.gif"
[ $rc -eq 0 ] && [ "$(identify "$work/p.gif" | wc -l)" -eq 3 ] || fail "--poses: status $rc, '$err'"
"$CONVERT" "$work/p.gif" -coalesce "$work/pose-%d.png"
"$shot" --from 20 40 -100 0 20 10 -o "$work/pose.png"
[ "$("$CONVERT" "$work/pose-2.png" -crop 720x18+0+18 +repage -depth 8 rgb:- | md5sum)" = \
  "$("$CONVERT" "$work/pose.png" -crop 720x18+0+18 +repage -depth 8 rgb:- | md5sum)" ] ||
    fail "--poses: the last frame does not show the last line's joints"
# Values separated by blanks or commas, as the help says, numbers as the command line's.
while IFS='|' read -r want line; do
    printf '0 60 -120 0 60 0\n%s\n' "$line" | "$shot" --poses - --gif "$work/bad.gif" 2>"$work/err"
    rc=$?
    [ $rc -eq 2 ] && grep -qF "$want" "$work/err" && [ ! -e "$work/bad.gif" ] ||
        fail "--poses line '$line': status $rc, '$(cat "$work/err")'"
done <<'ROWS'
line 2 is not 6 or 7 joint values|1 2 3
line 2: value 2 is NaN|0 nan -120 0 60 0
line 2: value 6, "-inf", is not finite|0 60 -120 0 60 -inf
line 2: "0;60;-120;0;60;0" is not a number (the values are separated by blanks or commas)|0;60;-120;0;60;0
line 2: "0x10" is not a number|0 60 -120 0 60 0x10
ROWS

# An unprivileged user with no home folder and nothing of the environment: the same picture. A
# sanitized build's options (its leak suppressions for the system's GL stack) go along.
# The program and the suppression files go along as copies where that user can reach them: the
# tree may be in a folder of root's that others cannot enter (a checkout in a mktemp -d folder is).
sanitizer=()
for var in ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS; do
    [ -n "${!var:-}" ] || continue
    value=${!var}
    if [[ $value =~ (^|:)suppressions=([^:]*) ]]; then
        cp "${BASH_REMATCH[2]}" "$work/$var.supp"
        value=${value/suppressions=${BASH_REMATCH[2]}/suppressions=$work/$var.supp}
    fi
    sanitizer+=("$var=$value")
done
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    mkdir "$work/nobody" && cp "$shot" "$work/kvo_shot" && chown 65534:65534 "$work/nobody"
    setpriv --reuid=65534 --regid=65534 --clear-groups env -i PATH=/usr/bin:/bin "${sanitizer[@]}" \
        HOME=/nonexistent "$work/kvo_shot" --keys "x x 2 + +" -o "$work/nobody/a.png" 2>"$work/err"
    rc=$?
    [ $rc -eq 0 ] && cmp -s "$work/nobody/a.png" "$work/a.png" ||
        fail "as nobody with no home: status $rc, '$(cat "$work/err")'"
else
    env -i PATH=/usr/bin:/bin "${sanitizer[@]}" HOME=/nonexistent "$shot" --keys "x x 2 + +" -o "$work/c.png" &&
        cmp -s "$work/c.png" "$work/a.png" || fail "with no home: not the same picture"
fi
# The picture options from the command line: the camera's values draw what their keys draw (the
# library's tests hold every option to its picture); none writes an RGBA PNG, scale K a picture K
# times the window's size.
"$shot" --camera 56,23.5,10 --light 91,60.5,14.75 -o "$work/values.png" &&
    "$shot" --keys "Left Left Up PageUp Home Home Insert" -o "$work/keys.png" &&
    [ "$(/usr/bin/identify -format '%#' "$work/values.png")" = \
        "$(/usr/bin/identify -format '%#' "$work/keys.png")" ] ||
    fail "--camera and --light: not the keys' picture"
"$shot" --view left --fit --overlay joints --background none -o "$work/alpha.png" &&
    [ "$(/usr/bin/identify -format '%[channels] %wx%h' "$work/alpha.png")" = "srgba 720x576" ] ||
    fail "--background none: not an RGBA PNG of the window's size"
"$shot" --scale 2 --size 1920x1080 --background white -o "$work/slide.png" &&
    [ "$(/usr/bin/identify -format '%[channels] %wx%h' "$work/slide.png")" = "srgb 1920x1080" ] ||
    fail "--scale 2 --size 1920x1080: not an RGB PNG of 1920 x 1080"
# What the path leads to decides how it is written: a regular file, or a link to one, is replaced
# whole with its mode kept; a device, a FIFO or a descriptor's name is written in place with no new
# file beside it; a file the user may not write is refused. As the user running the suite and, run
# as root, as an unprivileged one too. The devices are nodes made here, never the real ones of
# /dev, which a faulty write would replace.
# outputs WHO DIR RUNNER...: the cases in DIR (owned by WHO), kvo_shot run by RUNNER.
outputs() {
    local who=$1 dir=$2
    shift 2
    local out=(--keys "x x 2 + +")
    if [ "$(id -u)" = 0 ]; then
        mknod "$dir/full" c 1 7 && mknod "$dir/null" c 1 3 && chmod 666 "$dir/full" "$dir/null" ||
            { fail "$who: mknod refused"; return; }
    else   # no node can be made: links to the real ones, which this user cannot replace
        ln -s /dev/full "$dir/full" && ln -s /dev/null "$dir/null" ||
            { fail "$who: links to /dev/full and /dev/null refused"; return; }
    fi
    mkfifo "$dir/fifo" && ln -s /proc/self/fd/1 "$dir/stdout"
    printf 'the old picture\n' >"$dir/target.png"
    ln -s target.png "$dir/link.png"
    printf 'the old picture\n' >"$dir/readonly.png"
    chmod 640 "$dir/target.png"
    chmod 444 "$dir/readonly.png"
    chown -h "$who" "$dir"/* 2>/dev/null
    for opt in -o --gif; do
        "$@" "${out[@]}" "$opt" "$dir/full" 2>"$work/err"
        rc=$?
        [ $rc -eq 1 ] && grep -qF "$dir/full: cannot be written: No space left on device" "$work/err" ||
            fail "$who: $opt full: status $rc, '$(cat "$work/err")'"
        "$@" "${out[@]}" "$opt" "$dir/null" 2>"$work/err" ||
            fail "$who: $opt null: status $?, '$(cat "$work/err")'"
        timeout 30 cat "$dir/fifo" >"$work/fifo.out" &   # a replaced FIFO gets no writer
        "$@" "${out[@]}" "$opt" "$dir/fifo" 2>"$work/err" || fail "$who: $opt fifo: status $?"
        wait
        "$@" "${out[@]}" "$opt" "$dir/stdout" >"$work/stdout.out" 2>"$work/err" ||
            fail "$who: $opt standard output by name: status $?, '$(cat "$work/err")'"
        cmp -s "$work/fifo.out" "$work/stdout.out" && [ -s "$work/fifo.out" ] ||
            fail "$who: $opt: the FIFO and standard output did not get the same picture"
        [ -c "$dir/full" ] && [ -c "$dir/null" ] && [ -p "$dir/fifo" ] && [ -L "$dir/stdout" ] ||
            fail "$who: $opt: a device, the FIFO or the link was replaced: $(ls -l "$dir")"
        "$@" "${out[@]}" "$opt" "$dir/link.png" 2>"$work/err" || fail "$who: $opt link: status $?"
        [ -L "$dir/link.png" ] && cmp -s "$dir/target.png" "$work/fifo.out" ||
            fail "$who: $opt: the link was not followed: $(ls -l "$dir")"
        [ "$(stat -c %a "$dir/target.png")" = 640 ] || fail "$who: $opt: the mode 640 not kept"
        "$@" "${out[@]}" "$opt" "$dir/readonly.png" 2>"$work/err"
        rc=$?
        if [ "$who" = root ]; then   # root may write any file: replaced, still read-only
            [ $rc -eq 0 ] && cmp -s "$dir/readonly.png" "$work/fifo.out" &&
                [ "$(stat -c %a "$dir/readonly.png")" = 444 ] ||
                fail "$who: $opt read-only file: status $rc, mode $(stat -c %a "$dir/readonly.png")"
        else
            [ $rc -eq 1 ] && grep -qF "readonly.png: cannot be written: Permission denied" "$work/err" &&
                [ "$(cat "$dir/readonly.png")" = "the old picture" ] ||
                fail "$who: $opt read-only file: status $rc, '$(cat "$work/err")'"
        fi
        [ "$(ls -A "$dir" | tr '\n' ' ')" = "fifo full link.png null readonly.png stdout target.png " ] ||
            fail "$who: $opt: left $(ls -A "$dir" | tr '\n' ' ')"
    done
}
mkdir "$work/outputs"
if [ "$(id -u)" = 0 ]; then me=root; else me=$(id -u); fi
outputs "$me" "$work/outputs" "$shot"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null; then
    mkdir -p "$work/nobody-out" && cp "$shot" "$work/kvo_shot-out" && chown 65534:65534 "$work/nobody-out"
    outputs 65534 "$work/nobody-out" setpriv --reuid=65534 --regid=65534 --clear-groups \
        env -i PATH=/usr/bin:/bin "${sanitizer[@]}" HOME=/nonexistent "$work/kvo_shot-out"
fi

# A signal that ends kvo_shot while it writes leaves the old file and nothing beside it.
mkdir "$work/signal"
for sig in INT TERM; do
    printf 'the old picture\n' >"$work/signal/m.gif"
    # A job started by a script ignores SIGINT: kvo_shot gets it at its default.
    env --default-signal=INT "$shot" --keys "x*3000" --gif "$work/signal/m.gif" 2>/dev/null &
    pid=$!
    for _ in $(seq 200); do   # until the new file is begun
        [ -n "$(find "$work/signal" -name '.m.gif.*' -size +1k -print -quit)" ] && break
        sleep 0.05
    done
    kill -s $sig $pid
    wait $pid
    rc=$?
    [ $rc -gt 128 ] || fail "SIG$sig: status $rc, not ended by the signal"
    [ "$(cat "$work/signal/m.gif")" = "the old picture" ] && [ "$(ls -A "$work/signal")" = m.gif ] ||
        fail "SIG$sig: left $(ls -A "$work/signal" | tr '\n' ' ')"
done
[ $failed -eq 0 ] && echo "shot_faults: every refusal, failure and output as expected"
exit $failed

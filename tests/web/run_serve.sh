#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# ./run.sh --web prints the page's address only once its server listens: a client that connects
# the moment the line appears gets the page (five runs, each on a fresh port, no retry); before
# it, where the one file kvo_visu.html is. A port
# another program listens on is refused before the build, with status 1, one line on standard
# error that says the port is taken, and no address. Runs run.sh in a copy of the script and its
# helpers whose scripts/web.sh is a stand-in that writes a small page at once (and logs that it
# ran), with every package reported installed by a stand-in dpkg-query.
# Usage: run_serve.sh SOURCE_DIR
set -u
src=$1
work=$(mktemp -d)
pids=()
trap 'for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done; rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
tree=$work/tree
mkdir -p "$tree/scripts" "$work/bin"
cp "$src/run.sh" "$tree/" || fail "could not copy run.sh"
cp "$src/scripts/deps.sh" "$src/scripts/buildlib.sh" "$tree/scripts/" || fail "could not copy"
[ ! -e "$src/scripts/serve.py" ] || cp "$src/scripts/serve.py" "$tree/scripts/"
ran=$work/ran.log
cat >"$tree/scripts/web.sh" <<EOF
#!/bin/sh
echo web.sh >>"$ran"
mkdir -p "$tree/build-web" && echo "the page" >"$tree/build-web/index.html"
echo "the one file" >"$tree/build-web/kvo_visu.html"
EOF
printf '#!/bin/sh\nprintf "install ok installed"\n' >"$work/bin/dpkg-query"
chmod +x "$tree/scripts/web.sh" "$work/bin/dpkg-query"
export PATH="$work/bin:$PATH"

# free_port: a port no socket holds, below the kernel's range of ephemeral ports (and above X's
# TCP ports): the kernel hands those to no other socket by itself, so it stays free until run.sh
# binds it. A port of the range, as a bind to port 0 gives, may meanwhile become the local port
# of any program's outgoing connection, and run.sh would then rightly call it taken.
free_port() {
    /usr/bin/python3 -c '
import random, socket
with open("/proc/sys/net/ipv4/ip_local_port_range") as f:
    low = int(f.read().split()[0])
ports = random.sample(range(20000, low), min(200, max(low - 20000, 0))) or [0]
for port in ports:
    with socket.socket() as s:
        try:
            s.bind(("127.0.0.1", port))
        except OSError:
            continue
        print(s.getsockname()[1])
        break'
}

# GET / on 127.0.0.1:PORT, once, with bash's own TCP: prints the status line and the body.
get() {
    exec 5<>"/dev/tcp/127.0.0.1/$1" || return 1
    printf 'GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n' >&5
    timeout 5 cat <&5
    exec 5<&-
}

for run in 1 2 3 4 5; do
    port=$(free_port)
    rm -rf "$tree/build-web"
    mkfifo "$work/out.$run"
    PORT=$port "$tree/run.sh" --web >"$work/out.$run" 2>"$work/err.$run" &
    pids+=($!)
    exec 3<"$work/out.$run"
    line= one=
    while read -r -t 30 line <&3; do
        [[ $line == *"$tree/build-web/kvo_visu.html"* ]] && one=$line
        [[ $line == *"http://127.0.0.1:$port/"* ]] && break
    done
    [[ $line == *"http://127.0.0.1:$port/"* ]] || fail "run $run: no address printed: $(cat "$work/err.$run")"
    [ -n "$one" ] || fail "run $run: does not say where the one file kvo_visu.html is"
    reply=$(get "$port" 2>&1) || fail "run $run: the address was printed, the port refused the connection"
    [[ $reply == "HTTP/1."?" 200 "* && $reply == *"the page"* ]] ||
        fail "run $run: the address was printed, the server answered: $reply"
    echo "ok   run $run: port $port answered at once: ${reply%%$'\r'*}"
    exec 3<&-
    kill "${pids[-1]}"
    wait "${pids[-1]}" 2>/dev/null
done

# A port another program listens on.
port=$(free_port)
/usr/bin/python3 -c '
import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", int(sys.argv[1]))); s.listen()
print("listening", flush=True); time.sleep(60)' "$port" >"$work/holder" &
pids+=($!)
for _ in $(seq 100); do grep -q listening "$work/holder" && break; sleep 0.05; done
: >"$ran"
start=$SECONDS
out=$(PORT=$port timeout 20 "$tree/run.sh" --web 2>"$work/err")
status=$?
err=$(cat "$work/err")
echo "-- port $port taken: status $status in $((SECONDS - start)) s: $err"
[ "$status" = 1 ] || fail "taken port: status $status, not 1"
[ "$(printf '%s\n' "$err" | wc -l)" = 1 ] && [[ $err == *"port $port is taken"* ]] ||
    fail "taken port: does not say so in one line"
[[ $out != *"http://"* ]] || fail "taken port: printed the address: $out"
[ ! -s "$ran" ] || fail "taken port: built the page first"
echo PASS

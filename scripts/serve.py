#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# run.sh --web's server: the files of one folder on 127.0.0.1 (never another interface), with
# Python's own static handler, which sends .wasm as application/wasm as WebAssembly streaming
# requires. Prints the address only once the port is bound and listening, so that a client
# started on that line is answered; a port that is taken, or closed to this user, is said in one
# line (status 1). --check binds the port and lets it go again, so run.sh can refuse it before
# building anything.
# Usage: serve.py [--check] PORT FOLDER
import errno
import functools
import http.server
import sys


def main():
    args = sys.argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    if len(args) != 2:
        print("Usage: serve.py [--check] PORT FOLDER", file=sys.stderr)
        return 2
    port, folder = int(args[0]), args[1]
    handler = functools.partial(http.server.SimpleHTTPRequestHandler, directory=folder)
    try:
        # Binds and listens in the constructor; SO_REUSEADDR (allow_reuse_address) lets a port
        # that a server just left be taken again, never one that a server listens on.
        server = http.server.ThreadingHTTPServer(("127.0.0.1", port), handler)
    except OSError as e:
        if e.errno == errno.EADDRINUSE:
            print(f"The port {port} is taken: another program listens on 127.0.0.1:{port}. "
                  "PORT=n serves on port n.", file=sys.stderr)
        elif e.errno == errno.EACCES:
            print(f"The port {port} is not open to this user (below 1024 only root may serve). "
                  "PORT=n serves on port n.", file=sys.stderr)
        else:
            print(f"Cannot serve on 127.0.0.1:{port}: {e.strerror}.", file=sys.stderr)
        return 1
    with server:
        if check:
            return 0
        print(f"The viewer in a browser: http://127.0.0.1:{port}/ (Ctrl-C stops the server)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

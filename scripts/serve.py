#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# run.sh --web's server: the files of one folder on 127.0.0.1 (never another interface), served as
# a page should be published. The program's two files go out under names that carry their
# content's hash (kvo_visu.HASH.js, kvo_visu.HASH.wasm, index.html and kvo_visu.js rewritten to
# call them so), kept a year by browsers and caches; every other file, index.html first, with
# Cache-Control: no-cache and an ETag, so that a reload asks and gets 304 when nothing changed.
# Compressible files are sent gzipped to a client that accepts it. The folder is read again
# whenever a file in it changes (scripts/web.sh rebuilding it while the server runs). Prints the
# address only once the port is bound and listening, so that a client started on that line is
# answered; a port that is taken, or closed to this user, is said in one line (status 1). --check
# binds the port and lets it go again, so run.sh can refuse it before building anything.
# --write OUT writes the folder as published into OUT instead, each compressible file with its
# precompressed NAME.gz beside it, for another web server (README.md, "In a browser").
# Usage: serve.py [--check] PORT FOLDER | serve.py --write OUT FOLDER
import errno
import gzip
import hashlib
import http.server
import os
import sys
import threading

TYPES = {".html": "text/html; charset=utf-8", ".js": "text/javascript",
         ".wasm": "application/wasm", ".css": "text/css", ".json": "application/json",
         ".png": "image/png", ".svg": "image/svg+xml", ".txt": "text/plain; charset=utf-8"}
COMPRESSIBLE = {".html", ".js", ".wasm", ".css", ".json", ".svg", ".txt"}
LONG = "public, max-age=31536000, immutable"   # a hashed name: its content never changes

# The references the hashed names replace, each of which must occur exactly once: the page's
# script element and the loader's WebAssembly file.
PAGE_SCRIPT = ("index.html", b"'kvo_visu.js'")
LOADER_WASM = ("kvo_visu.js", b'"kvo_visu.wasm"')


def digest(data):
    return hashlib.sha256(data).hexdigest()[:16]


def hashed(files, name, ref):
    """The file name under its content's hash, with the reference ref in files[ref[0]] turned
    to it; name unchanged when either is missing or the reference is not there exactly once."""
    page, old = ref
    if name not in files or page not in files or files[page].count(old) != 1:
        return name
    stem, ext = os.path.splitext(name)
    new = f"{stem}.{digest(files[name])}{ext}"
    files[page] = files[page].replace(old, old.replace(name.encode(), new.encode()))
    files[new] = files[name]
    return new


def publish(folder):
    """{name: (body, gzipped body or None, content type, Cache-Control, ETag)} for the regular
    files at the top of folder, the program's two files also under their hashed names; the
    original names stay, for pages that call them so."""
    files = {}
    for entry in sorted(os.scandir(folder), key=lambda e: e.name):
        if entry.is_file():
            with open(entry.path, "rb") as f:
                files[entry.name] = f.read()
    # The wasm first: its hashed name goes into the loader, whose hash then covers it.
    long = {hashed(files, "kvo_visu.wasm", LOADER_WASM), hashed(files, "kvo_visu.js", PAGE_SCRIPT)}
    out = {}
    for name, body in files.items():
        ext = os.path.splitext(name)[1]
        packed = gzip.compress(body, 9, mtime=0) if ext in COMPRESSIBLE else None
        if packed is not None and len(packed) >= len(body):
            packed = None
        cache = LONG if name in long and name not in ("kvo_visu.js", "kvo_visu.wasm") else "no-cache"
        out[name] = (body, packed, TYPES.get(ext, "application/octet-stream"), cache,
                     f'"{digest(body)}"')
    return out


class Site:
    """The folder as published, read again when any of its files changes."""

    def __init__(self, folder):
        self.folder, self.lock, self.key, self.files = folder, threading.Lock(), None, {}

    def get(self):
        try:
            key = tuple((e.name, e.stat().st_mtime_ns, e.stat().st_size)
                        for e in os.scandir(self.folder) if e.is_file())
        except OSError:
            key = ()
        with self.lock:
            if key != self.key:
                self.files, self.key = (publish(self.folder) if key else {}), key
            return self.files


def accepts_gzip(header):
    for part in (header or "").split(","):
        coding, _, q = part.strip().partition(";")
        if coding.strip().lower() in ("gzip", "*"):
            return q.strip().replace(" ", "") not in ("q=0", "q=0.0", "q=0.00", "q=0.000")
    return False


def handler_for(site):
    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def answer(self, head_only):
            path = self.path.split("?", 1)[0].split("#", 1)[0]
            name = "index.html" if path == "/" else path[1:]
            found = site.get().get(name) if "/" not in name else None
            if found is None:
                body = b"not found\n"
                self.send_response(404)
                self.send_header("Content-Type", "text/plain; charset=utf-8")
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                if not head_only:
                    self.wfile.write(body)
                return
            body, packed, ctype, cache, etag = found
            if self.headers.get("If-None-Match") == etag:
                self.send_response(304)
                self.send_header("ETag", etag)
                self.send_header("Cache-Control", cache)
                self.end_headers()
                return
            self.send_response(200)
            self.send_header("Content-Type", ctype)
            self.send_header("Cache-Control", cache)
            self.send_header("ETag", etag)
            if packed is not None:
                self.send_header("Vary", "Accept-Encoding")
                if accepts_gzip(self.headers.get("Accept-Encoding")):
                    body = packed
                    self.send_header("Content-Encoding", "gzip")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            if not head_only:
                self.wfile.write(body)

        def do_GET(self):
            self.answer(False)

        def do_HEAD(self):
            self.answer(True)

    return Handler


def write(out, folder):
    os.makedirs(out, exist_ok=True)
    for name, (body, packed, _, _, _) in publish(folder).items():
        for path, data in ((name, body), (name + ".gz", packed)):
            if data is None:
                continue
            target = os.path.join(out, path)
            if os.path.islink(target) or (os.path.lexists(target) and not os.path.isfile(target)):
                print(f"{target} is not a regular file: not replaced.", file=sys.stderr)
                return 1
            with open(target, "wb") as f:
                f.write(data)
    print(f"Published {folder} into {out}")
    return 0


def main_usage():
    print("Usage: serve.py [--check] PORT FOLDER | serve.py --write OUT FOLDER", file=sys.stderr)
    return 2


def main():
    args = sys.argv[1:]
    check = bool(args) and args[0] == "--check"
    if check:
        args = args[1:]
    if not check and len(args) == 3 and args[0] == "--write":
        return write(args[1], args[2])
    if len(args) != 2:
        return main_usage()
    port, folder = int(args[0]), args[1]
    handler = handler_for(Site(folder))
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
        port = server.server_address[1]   # the one the kernel chose for port 0
        print(f"The viewer in a browser: http://127.0.0.1:{port}/ (Ctrl-C stops the server)",
              flush=True)
        try:
            server.serve_forever()
        except KeyboardInterrupt:
            pass
    return 0


if __name__ == "__main__":
    sys.exit(main())

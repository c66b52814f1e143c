#!/usr/bin/python3
# SPDX-License-Identifier: MIT
# run.sh --web's server (scripts/serve.py) on a small page of the build's shape: the program's two
# files under their content's hash with a year's Cache-Control, index.html and every other file
# with no-cache and an ETag (a reload gets 304), gzip to a client that accepts it and not to one
# that refuses it, HEAD as GET without a body, a changed file served at once under its new hash,
# nothing outside the folder; --write gives the same files with their .gz beside them and never
# writes through what is not a regular file.
# Usage: serve_test.py SOURCE_DIR
import gzip
import hashlib
import http.client
import os
import re
import subprocess
import sys
import tempfile

failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    failures += 0 if ok else 1


def page(folder, wasm=b"\0asm" + bytes(4000)):
    os.makedirs(folder, exist_ok=True)
    files = {
        "index.html": b"<!DOCTYPE html><p>" + b"La page. " * 200 + b"<script>s.src = 'kvo_visu.js';</script>",
        "kvo_visu.js": b'var w;w="kvo_visu.wasm";' + b"function f(){return 1}" * 200,
        "kvo_visu.wasm": wasm,
    }
    for name, body in files.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(body)


def get(port, path, method="GET", **headers):
    c = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
    c.request(method, path, headers=headers)
    r = c.getresponse()
    body = r.read()
    c.close()
    if r.getheader("Content-Encoding") == "gzip":
        body = gzip.decompress(body)
    return r, body


def hashed(body, ext):
    return f"kvo_visu.{hashlib.sha256(body).hexdigest()[:16]}.{ext}"


def main():
    serve = os.path.join(sys.argv[1], "scripts", "serve.py")
    work = tempfile.mkdtemp()
    site = os.path.join(work, "site")
    page(site)
    server = subprocess.Popen(["/usr/bin/python3", serve, "0", site], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, text=True)
    try:
        line = server.stdout.readline()
        port = int(re.search(r"127\.0\.0\.1:(\d+)/", line).group(1))
        gz = {"Accept-Encoding": "gzip, deflate, br"}

        r, index = get(port, "/", **gz)
        check(r.status == 200 and r.getheader("Content-Encoding") == "gzip" and
              r.getheader("Cache-Control") == "no-cache" and r.getheader("Vary") == "Accept-Encoding",
              f"index.html: gzipped, no-cache: {r.getheaders()}")
        script = re.search(rb"'(kvo_visu\.[0-9a-f]{16}\.js)'", index)
        check(script is not None, "index.html calls the loader by a hashed name")
        r, loader = get(port, "/" + script.group(1).decode(), **gz)
        check(r.status == 200 and r.getheader("Cache-Control") == "public, max-age=31536000, immutable"
              and r.getheader("Content-Encoding") == "gzip" and r.getheader("Content-Type") == "text/javascript",
              f"the loader: a year, gzipped: {r.getheaders()}")
        check(script.group(1).decode() == hashed(loader, "js"), "its name is its content's hash")
        wasm = re.search(rb'"(kvo_visu\.[0-9a-f]{16}\.wasm)"', loader)
        r, binary = get(port, "/" + wasm.group(1).decode(), **gz) if wasm else (None, b"")
        check(wasm is not None and r.status == 200 and r.getheader("Content-Type") == "application/wasm" and
              r.getheader("Cache-Control").startswith("public, max-age=31536000") and
              wasm.group(1).decode() == hashed(binary, "wasm") and r.getheader("Content-Encoding") == "gzip",
              "the loader calls the wasm by its hashed name; it goes out as application/wasm, gzipped, for a year")
        r, plain = get(port, "/kvo_visu.js", **gz)
        check(r.status == 200 and r.getheader("Cache-Control") == "no-cache", "the plain name still answers, no-cache")

        for header in ({}, {"Accept-Encoding": "gzip;q=0, identity"}):
            r, body = get(port, "/", **header)
            check(r.getheader("Content-Encoding") is None and body == index,
                  f"Accept-Encoding {header.get('Accept-Encoding')!r}: sent as it is")
        r, _ = get(port, "/", **gz)
        r, body = get(port, "/", **{"If-None-Match": r.getheader("ETag")})
        check(r.status == 304 and body == b"", "a reload with the ETag: 304, no body")
        r, body = get(port, "/", "HEAD", **gz)
        check(r.status == 200 and body == b"" and int(r.getheader("Content-Length")) > 0, "HEAD: the headers alone")
        for path in ("/missing.js", "/../site/index.html", "/%2e%2e/etc/passwd", "/sub/index.html"):
            r, _ = get(port, path)
            check(r.status == 404, f"{path}: 404")

        page(site, wasm=b"\0asm" + bytes(3000))   # rebuilt while the server runs
        r, again = get(port, "/", **gz)
        moved = re.search(rb"'(kvo_visu\.[0-9a-f]{16}\.js)'", again)
        check(moved is not None and moved.group(1) != script.group(1), "a rebuilt folder: new hashed names at once")
    finally:
        server.kill()
        server.wait()

    out = os.path.join(work, "out")
    done = subprocess.run(["/usr/bin/python3", serve, "--write", out, site], capture_output=True, text=True)
    names = sorted(os.listdir(out)) if os.path.isdir(out) else []
    hashes = [n for n in names if re.fullmatch(r"kvo_visu\.[0-9a-f]{16}\.(js|wasm)", n)]
    check(done.returncode == 0 and len(hashes) == 2 and all(n + ".gz" in names for n in hashes + ["index.html"]),
          f"--write: the hashed files and their .gz: {names}")
    with open(os.path.join(out, "index.html.gz"), "rb") as f, open(os.path.join(out, "index.html"), "rb") as g:
        check(gzip.decompress(f.read()) == g.read(), "each .gz holds its file")
    os.remove(os.path.join(out, "index.html"))
    os.symlink(os.path.join(work, "elsewhere"), os.path.join(out, "index.html"))
    done = subprocess.run(["/usr/bin/python3", serve, "--write", out, site], capture_output=True, text=True)
    check(done.returncode == 1 and not os.path.lexists(os.path.join(work, "elsewhere")) and
          "not a regular file" in done.stderr, f"--write onto a symbolic link: refused ({done.stderr.strip()})")
    subprocess.run(["rm", "-rf", work])
    print("PASS" if not failures else f"{failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Writes the one-file page kvo_visu.html: index.html with the wasm inside it as base64 (a
<script type="application/octet-stream" id="kvo-wasm"> before the page's boot script, which
decodes and compiles it once) and kvo_visu.js inline after the boot script. It needs no server
and loads nothing: it works opened from a file: address, in a frame with sandbox="allow-scripts"
alone, and in a srcdoc frame, which gives its state in a <script type="text/plain"
id="kvo-state"> block. Run by the browser build after each link (web/CMakeLists.txt).

Usage: onefile.py INDEX_HTML KVO_VISU_JS KVO_VISU_WASM OUT_HTML"""
import base64
import os
import stat
import sys

BOOT = '<script id="kvo-boot">'
END = "</script>"


def onefile(index, js, wasm):
    """The one file's text from the three files' contents (str, str, bytes)."""
    if index.count(BOOT) != 1:
        raise ValueError(f"index.html holds {index.count(BOOT)} boot scripts ({BOOT}), not 1")
    if "</script" in js.lower():
        raise ValueError("kvo_visu.js holds </script, which would end its inline block")
    at = index.index(BOOT)
    end = index.index(END, at) + len(END)
    data = base64.b64encode(wasm).decode("ascii")
    return (index[:at] + f'<script type="application/octet-stream" id="kvo-wasm">{data}</script>\n'
            + index[at:end] + f"\n<script>\n{js}</script>" + index[end:])


def main(argv):
    if len(argv) != 5:
        sys.exit(__doc__.split("Usage: ")[1])
    index_path, js_path, wasm_path, out = argv[1:]
    with open(index_path, encoding="utf-8") as f:
        index = f.read()
    with open(js_path, encoding="utf-8") as f:
        js = f.read()
    with open(wasm_path, "rb") as f:
        wasm = f.read()
    try:
        text = onefile(index, js, wasm)
    except ValueError as e:
        sys.exit(f"onefile.py: {e}")
    # Written beside it and renamed over it, and only over a regular file.
    try:
        if not stat.S_ISREG(os.lstat(out).st_mode):
            sys.exit(f"onefile.py: {out} is not a regular file: left as it is")
    except FileNotFoundError:
        pass
    part = out + ".part"
    with open(part, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    os.replace(part, out)


if __name__ == "__main__":
    main(sys.argv)

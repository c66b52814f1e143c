#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""The size of a notebook of kvo.view outputs: notebooks of 0, 1 and 10 views (each cell
kvo.view with its own keys) run by jupyter nbconvert --execute in a kernel of Debian's
interpreter with the module of BUILD/python, saved as a notebook and exported to HTML; prints
Markdown, each file raw and gzipped. Needs the module with kvo_visu.html beside it (scripts/web.sh,
then the build) and Debian's jupyter-nbconvert and python3-ipykernel.

Usage: scripts/bench-notebook.py [BUILD]   (BUILD: build/ by default)"""
import gzip
import json
import os
import subprocess
import sys
import tempfile


def notebook(sources):
    return {"nbformat": 4, "nbformat_minor": 5,
            "metadata": {"kernelspec": {"name": "python3", "display_name": "Python 3",
                                        "language": "python"}},
            "cells": [{"cell_type": "code", "id": f"cell{i}", "metadata": {},
                       "execution_count": None, "outputs": [], "source": s}
                      for i, s in enumerate(sources)]}


def main():
    build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
    module = os.path.join(build, "python")
    if not os.path.isfile(os.path.join(module, "kvo_visu.html")):
        sys.exit(f"No {module}/kvo_visu.html: run scripts/web.sh, then build {build} again")
    with tempfile.TemporaryDirectory() as home:
        kernel = os.path.join(home, "data", "kernels", "python3")
        os.makedirs(kernel)
        with open(os.path.join(kernel, "kernel.json"), "w") as f:
            json.dump({"argv": ["/usr/bin/python3", "-m", "ipykernel_launcher", "-f",
                                "{connection_file}"], "display_name": "Python 3",
                       "language": "python"}, f)
        env = dict(os.environ, HOME=home, PYTHONPATH=module,
                   JUPYTER_PATH=os.path.join(home, "data"),
                   JUPYTER_DATA_DIR=os.path.join(home, "data"),
                   JUPYTER_CONFIG_DIR=os.path.join(home, "config"),
                   JUPYTER_RUNTIME_DIR=os.path.join(home, "runtime"),
                   IPYTHONDIR=os.path.join(home, "ipython"))
        print("| Views | `.ipynb` bytes | gzipped | exported `.html` bytes | gzipped |")
        print("|---:|---:|---:|---:|---:|")
        for n in (0, 1, 10):
            name = os.path.join(home, f"views{n}")
            keys = ["x", "y", "z", "x*2", "y*2", "z*2", "X", "Y", "Z", "l"]
            with open(name + ".ipynb", "w") as f:
                json.dump(notebook(["import kvo"] + [f'kvo.view("{keys[i]}")' for i in range(n)]), f)
            for to in ("notebook", "html"):
                subprocess.run(["jupyter", "nbconvert", "--execute", "--to", to,
                                "--output", f"views{n}.out", name + ".ipynb"], env=env,
                               check=True, capture_output=True)
            sizes = []
            for ext in ("ipynb", "html"):
                with open(f"{name}.out.{ext}", "rb") as f:
                    data = f.read()
                sizes += [len(data), len(gzip.compress(data, 9))]
            print(f"| {n} | {sizes[0]} | {sizes[1]} | {sizes[2]} | {sizes[3]} |")


if __name__ == "__main__":
    main()

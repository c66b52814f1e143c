#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Prints where the module kvo goes under the install prefix PREFIX, relative to it: the folder
this interpreter imports modules from under PREFIX. Run at install time (cmake --install, see
cmake/python.cmake) by the interpreter the module is built for, so that the prefix is the one
given to cmake --install --prefix. For Debian's python3 that is lib/python3/dist-packages under
/usr, lib/python3.X/dist-packages under /usr/local, and the user site lib/python3.X/site-packages
under ~/.local; under a prefix it does not search, its own layout for that prefix
(lib/python3.X/site-packages, as a virtual environment there has it), which PYTHONPATH must then
name.

Usage: /usr/bin/python3 python/sitedir.py PREFIX"""
import os
import site
import sys
import sysconfig


def folder(prefix):
    prefix = os.path.realpath(prefix)
    # The folders it searches, in its own order, then the user's: the first in PREFIX's own
    # library folder (under /usr, /usr/local/lib/... is /usr/local's, not /usr's).
    for searched in site.getsitepackages() + [site.getusersitepackages()]:
        relative = os.path.relpath(os.path.realpath(searched), prefix)
        if relative.split(os.sep)[0] == sys.platlibdir:
            return relative
    own = sysconfig.get_path("platlib", "posix_prefix", {"base": prefix, "platbase": prefix})
    return os.path.relpath(own, prefix)


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("Usage: ")[1])
    print(folder(sys.argv[1]))

// SPDX-License-Identifier: MIT
// Linked into sanitized programs only (see sanitize.cmake): libraries are never unloaded, so the
// leak report at exit can still say which library an allocation came from.
extern "C" int dlclose(void *)
{
    return 0;
}

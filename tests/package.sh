#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The .deb as a distribution would take it: lintian finds no error, warning or informational tag
# (pedantic ones are shown, not counted); the installed desktop entry validates; both manual pages
# format without a warning and hold the sections a page needs; the copyright file is the
# machine-readable format with the licence text of LICENSE; the version of the package, of its
# changelog, of kvo_pose --version and of both manual pages is one.
# Usage: package.sh PACKAGE_DIR SOURCE_DIR
set -u
dir=$1
src=$2
deb=$(ls "$dir"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL: no .deb in $dir" >&2; exit 1; }
for tool in lintian desktop-file-validate man groff dpkg-parsechangelog; do
    command -v $tool >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
bad() {
    echo "FAIL: $*" >&2
    status=1
}

echo "-- lintian $(lintian --version | sed 's/^Lintian v//') on $(basename "$deb")"
lintian --info --display-info --pedantic "$deb" >"$work/lintian" 2>&1
grep -v '^running with root privileges' "$work/lintian"
grep -qE '^[EWI]: ' "$work/lintian" && bad "lintian reports the tags above"
grep -qE '^[EWIP]: ' "$work/lintian" || echo "no tag"

dpkg-deb -x "$deb" "$work/root"
usr=$work/root/usr
version=$(dpkg-deb -f "$deb" Version)

echo "-- desktop entry"
bash "$src/tests/desktop.sh" "$usr/share/applications/kvo_visu.desktop" || bad "desktop entry"

echo "-- manual pages"
for page in kvo_visu kvo_pose kvo_shot; do
    gz=$usr/share/man/man1/$page.1.gz
    [ -f "$gz" ] || { bad "no $page(1) in the package"; continue; }
    said=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$gz" 2>&1 >"$work/$page.txt")
    said+=$(zcat "$gz" | groff -man -ww -z 2>&1)
    [ -z "$said" ] || bad "$page(1) formats with warnings: $said"
    for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
        grep -q "^$section\$" "$work/$page.txt" || bad "$page(1) has no section $section"
    done
    zcat "$gz" | grep -q "^\.TH .* \"$page $version\"" || bad "$page(1) does not carry version $version"
    grep -q "^ *$page - " "$work/$page.txt" || bad "$page(1) has no NAME line"
    echo "$page(1): $(wc -l <"$work/$page.txt") lines, no warning"
done

echo "-- copyright and changelog"
copyright=$usr/share/doc/kvo-visu/copyright
[ "$(head -n 1 "$copyright")" = "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/" ] ||
    bad "copyright is not in the machine-readable format"
# The licence paragraph's text, unindented, with "." for the empty lines, is LICENSE's text.
awk '/^License: Expat$/ { n++ } n == 2 && /^ / { sub(/^ /, ""); if ($0 == ".") $0 = ""; print }' \
    "$copyright" >"$work/licence"
sed -n '/^Permission is hereby granted/,$p' "$src/LICENSE" | cmp -s - "$work/licence" ||
    bad "the licence text of the copyright file is not LICENSE's"
grep -q "^Copyright: 2026 the KVO_Visu contributors$" "$copyright" || bad "copyright holder"
grep -q "^Copyright (c) 2026 the KVO_Visu contributors$" "$src/LICENSE" || bad "LICENSE holder"
changes=$(zcat "$usr/share/doc/kvo-visu/changelog.gz" | dpkg-parsechangelog -l - -S Version 2>&1)
[ "$changes" = "$version" ] || bad "the changelog's version is $changes, the package's $version"
for program in kvo_pose kvo_shot; do
    said=$("$usr/bin/$program" --version | head -n 1)
    [ "$said" = "$program $version" ] || bad "$program --version says \"$said\", the package $version"
done

echo "-- control fields"
summary=$(dpkg-deb -f "$deb" Description | head -n 1)
[ ${#summary} -lt 80 ] || bad "the short description has ${#summary} characters"
long=$(dpkg-deb -f "$deb" Description | tail -n +2 | awk 'length > 80')
[ -z "$long" ] || bad "long description lines over 80 characters: $long"
maintainer=$(dpkg-deb -f "$deb" Maintainer)
[[ $maintainer =~ ^[^@\<]+\ \<[^@\>]+@[^@\>]+\.invalid\>$ ]] ||
    bad "the maintainer is not a role at a .invalid address: $maintainer"
[ -z "$(dpkg-deb -f "$deb" Homepage)" ] || bad "a Homepage field"
echo "Version $version, Maintainer $maintainer"

[ $status = 0 ] && echo PASS
exit $status

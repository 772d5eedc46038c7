#!/usr/bin/env bash
# Checks a built vemo .deb the way a user would meet it: lintian reports no
# errors, the Depends were computed (libc6 among them, libcups not), libcups2
# is suggested, and unpacked into a scratch root the package holds a working
# binary, a manual page that renders without warnings, and the copyright file.
set -euo pipefail
deb=$(realpath "$1")
failures=0
fail() { echo "check_package: FAIL: $*" >&2; failures=$((failures + 1)); }

echo "check_package: lintian $(basename "$deb")"
lintian --fail-on error --display-info "$deb" 2> >(grep -v 'running with root privileges' >&2) ||
  fail "lintian reports errors"

depends=$(dpkg-deb -f "$deb" Depends)
suggests=$(dpkg-deb -f "$deb" Suggests)
version=$(dpkg-deb -f "$deb" Version)
echo "check_package: Depends: $depends"
[[ $depends == *libc6* ]] || fail "Depends lacks libc6; were they computed from the binary?"
[[ $depends == *libcups* ]] && fail "Depends names libcups, which is only loaded for printing"
[[ $suggests == *libcups2* ]] || fail "Suggests lacks libcups2: '$suggests'"

root=$(mktemp -d /tmp/vemo-package-XXXXXX)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
bin=$root/usr/bin/vemo
page=$root/usr/share/man/man1/vemo.1.gz
if [ -x "$bin" ]; then
  out=$("$bin" --version </dev/null) || fail "the installed vemo --version exited with $?"
  # The first line is the name and version; the lines after it say how the
  # number stands to the screens' own.
  [ "${out%%$'\n'*}" = "vemo $version" ] ||
    fail "the installed vemo says '${out%%$'\n'*}', the package is $version"
else
  fail "no executable usr/bin/vemo"
fi
if [ -f "$page" ]; then
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) ||
    fail "man -l on the installed page exited with $?"
  [ -z "$warnings" ] || fail "the installed page has warnings: $warnings"
else
  fail "no usr/share/man/man1/vemo.1.gz"
fi
[ -f "$root/usr/share/doc/vemo/copyright" ] || fail "no usr/share/doc/vemo/copyright"

[ "$failures" -eq 0 ] || exit 1
echo "check_package: $(basename "$deb") is good"

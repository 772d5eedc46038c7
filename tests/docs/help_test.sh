#!/usr/bin/env bash
# --help follows the usual layout and names every key, every VEMO_PRINTER
# form and the data file; --version prints the name and this version, then
# how that stands to the "Ver 1.01sw" the screens show.
# Exit statuses of the command line are tests/cli's.
set -euo pipefail
vemo=$1
version=$2
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Not a terminal on purpose: both options must work from a pipe.
err=$(mktemp)
trap 'rm -f "$err"' EXIT
help=$("$vemo" --help </dev/null 2>"$err") || fail "--help exited with $?"
[ -s "$err" ] && fail "--help wrote to stderr: $(cat "$err")"

first=$(head -n1 <<<"$help")
[[ $first == "Usage: vemo "* ]] || fail "first line is not the usage line: $first"
while IFS= read -r line; do
  [ ${#line} -le 79 ] || fail "line longer than 79 columns: $line"
done <<<"$help"

# Every key on a line of its own, at the start of the line after the indent.
for key in "Up, Down" F1 F2 F3 F4 Esc Ctrl+Z Ctrl+Y Mouse; do
  grep -qE "^  ${key//+/\\+} +[a-z]" <<<"$help" || fail "no line for key $key"
done
for form in "cups " "cups:QUEUE " "cups-raw:QUEUE " "device:PATH " "file:PATH " "none "; do
  grep -qF "VEMO_PRINTER=$form" <<<"$help" || fail "no line for VEMO_PRINTER=$form"
done
grep -qF "VEMO_PRINTER unset" <<<"$help" || fail "the unset default is not described"
grep -qF "Alt+Backspace" <<<"$help" || fail "Alt+Backspace is not named"
for option in "-f, --file FILE" "--list" "--all" "--add TEXT" "--clear N"; do
  grep -qE -- "^  .*$option +[a-z]" <<<"$help" || fail "no line for option $option"
done
for setting in ESCDELAY NO_COLOR COLORTERM VEMO_FILE VEMO_MOUSE; do
  grep -qE "^  $setting=" <<<"$help" || fail "no line for $setting"
done
grep -qE "VEMO\.DAT .*current directory" <<<"$help" || fail "does not say where the data file lives"

out=$("$vemo" --version </dev/null) || fail "--version exited with $?"
[ "$(head -n1 <<<"$out")" = "vemo $version" ] || fail "--version printed '$out', not 'vemo $version' first"
grep -q '"Ver 1.01sw" on the title screen and in the menu' <<<"$out" ||
  fail "--version does not say how it stands to the screens' Ver 1.01sw"

[ "$failures" -eq 0 ] || exit 1
echo "--help and --version: as documented"

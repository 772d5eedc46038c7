#!/usr/bin/env bash
# vemo.1 renders with groff and man without a single warning, carries the
# project's version, and documents every section, setting and printer form a
# user comes looking for.
set -euo pipefail
page=$1
version=$2
vemo=$3
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

export LC_ALL=C.UTF-8 MANWIDTH=80
warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1 >/dev/null) || fail "groff exited with $?"
[ -z "$warnings" ] || fail "groff warnings:"$'\n'"$warnings"
# man(1) runs the page through its own preprocessor chain; the page must pass
# there too, since that is how users read it.
if command -v man >/dev/null 2>&1; then
  warnings=$(man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || fail "man -l exited with $?"
  [ -z "$warnings" ] || fail "man -l warnings:"$'\n'"$warnings"
fi

grep -q "^\.TH VEMO 1 .*\"vemo $version\"" "$page" || fail ".TH does not name version $version"

text=$(groff -man -Tutf8 -P-cbou "$page" 2>/dev/null)
# The phrases are looked for with every run of blanks and line ends made one
# blank, so that where a line happens to break does not matter.
flat=$(groff -man -rHY=0 -Tutf8 -P-cbou "$page" 2>/dev/null | tr -s ' \n' '  ')
for heading in NAME SYNOPSIS DESCRIPTION SCREENS KEYS OPTIONS "DATA FILE" PRINTING \
               ENVIRONMENT "EXIT STATUS" SIGNALS FILES; do
  grep -q "^$heading\$" <<<"$text" || fail "no section $heading"
done
for word in VEMO_PRINTER ESCDELAY NO_COLOR COLORTERM TERM \
            "cups:QUEUE" "device:PATH" "file:PATH" none \
            SIGTERM SIGHUP SIGINT SIGTSTP SIGCONT SIGWINCH \
            SIGUSR1 SIGUSR2 SIGALRM SIGXCPU SIGPIPE SIGXFSZ \
            SIGQUIT SIGILL SIGTRAP SIGABRT SIGBUS SIGFPE SIGSEGV SIGSYS "vemo: out of memory" \
            VEMO.DAT "CR LF" "mm-dd-yyyy" "hh:mm:ss" "Vemo List" \
            "--help" "--version" "--file" "--list" "--all" "--add" "--clear" VEMO_FILE VEMO_MOUSE \
            "VEMO.DAT.vemo-kept" "crontab" \
            Ctrl+Z Ctrl+Y Alt+Backspace Mouse \
            "128+N" "vemo: needs a terminal" \
            "Title screen" "Main screen" "Edit mode" "Help window" "Printer error window"; do
  grep -qF -- "$word" <<<"$flat" || fail "the page does not mention '$word'"
done
# The printed heading has two blanks, which must not be filled or broken.
grep -qF 'Vemo\ \ List' "$page" || fail "the heading 'Vemo  List' is not written with two fixed blanks"

# Each key is the tag of its own paragraph under KEYS.
keys=$(sed -n '/^KEYS$/,/^[A-Z]/p' <<<"$text")
for key in "Up, Down" F1 F2 F3 F4 Esc; do
  grep -qE "^ {7}$key( |\$)" <<<"$keys" || fail "key $key has no entry under KEYS"
done
# So does every key --help lists, which come from the program's key table: a
# key added there needs its paragraph here.
help_keys=$("$vemo" --help </dev/null | sed -n '/^Keys:$/,/^$/p' |
  sed -nE 's/^  ([^ ]+( [^ ]+)?)  .*/\1/p')
[ -n "$help_keys" ] || fail "--help lists no keys"
while IFS= read -r key; do
  [ -n "$key" ] || continue
  grep -qE "^ {7}${key//+/\\+}( |,|\$)" <<<"$keys" || fail "key $key of --help has no entry under KEYS"
done <<<"$help_keys"

[ "$failures" -eq 0 ] || exit 1
echo "vemo.1: clean"

#!/usr/bin/env bash
# vemo --list: the entries as bytes on stdout in the locale's character set,
# with -f and VEMO_FILE; no terminal, no lock, the file never written.
set -u
vemo=$1
# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"

# expect NAME EXPECTED-BYTES-AS-PRINTF COMMAND...: stdout is exactly these bytes, exit 0.
expect() {
  local name=$1 want
  want=$(printf "$2" | od -An -tx1)
  shift 2
  local got
  got=$("$@" </dev/null 2>stderr | od -An -tx1)
  local status=${PIPESTATUS[0]}
  [ "$status" = 0 ] || fail "$name: exit $status ($(cat stderr))"
  [ "$got" = "$want" ] || fail "$name: stdout$got"$'\n'"   expected$want"
  [ ! -s stderr ] || fail "$name: wrote to stderr: $(cat stderr)"
}

mkdir -p lists
# An empty line that moves up, a smiley (0x01), a tab, CP437 e-acute (0x82),
# a double frame corner and line (0xC9 0xCD), and DEL (0x7F), then 10 more
# lines of which the last, the file's 14th, is not an entry.
printf 'one\r\n\r\n\x01x\tcaf\x82 \xc9\xcd\r\n\x7f\r\n' >lists/L.DAT
for n in 1 2 3 4 5 6 7 8 9 10; do printf 'e%s\r\n' "$n" >>lists/L.DAT; done
before=$(ls -lA --time-style=full-iso lists; stat -c %y lists; md5sum lists/L.DAT)

utf8=' 1: one\n 2: \xe2\x98\xbax\xe2\x97\x8bcaf\xc3\xa9 \xe2\x95\x94\xe2\x95\x90\n 3: \xe2\x8c\x82\n'
for n in 1 2 3 4 5 6; do utf8+=" $((n + 3)): e$n\n"; done
utf8+='10: e7\n11: e8\n12: e9\n'
expect "UTF-8, -f" "$utf8" env LC_ALL=C.UTF-8 "$vemo" --list -f lists/L.DAT
expect "UTF-8, --file=" "$utf8" env LC_ALL=C.UTF-8 "$vemo" --list --file=lists/L.DAT
expect "UTF-8, VEMO_FILE" "$utf8" env LC_ALL=C.UTF-8 VEMO_FILE=lists/L.DAT "$vemo" --list
expect "-f before VEMO_FILE" "$utf8" env LC_ALL=C.UTF-8 VEMO_FILE=nowhere "$vemo" -f lists/L.DAT --list
c=' 1: one\n 2: ?x?caf? ??\n 3: ?\n'
for n in 1 2 3 4 5 6; do c+=" $((n + 3)): e$n\n"; done
c+='10: e7\n11: e8\n12: e9\n'
expect "C locale" "$c" env LC_ALL=C "$vemo" --list -f lists/L.DAT

# --all: the empty entries too, as their numbers alone.
printf 'a\r\n\r\nb\r\n' >S.DAT
expect "--all" ' 1: a\n 2: b\n 3:\n 4:\n 5:\n 6:\n 7:\n 8:\n 9:\n10:\n11:\n12:\n13:\n' \
  env LC_ALL=C.UTF-8 "$vemo" --list --all -f S.DAT
expect "without --all" ' 1: a\n 2: b\n' env LC_ALL=C.UTF-8 "$vemo" --list -f S.DAT
expect "./VEMO.DAT by default" ' 1: a\n 2: b\n' sh -c "cp S.DAT VEMO.DAT && exec '$vemo' --list"
: >E.DAT
expect "an empty file" '' "$vemo" --list -f E.DAT

# No lock: it lists while the directory's lock is held, as by a running vemo.
if command -v flock >/dev/null; then
  expect "while locked" "$utf8" flock -n lists env LC_ALL=C.UTF-8 "$vemo" --list -f lists/L.DAT
fi
after=$(ls -lA --time-style=full-iso lists; stat -c %y lists; md5sum lists/L.DAT)
[ "$before" = "$after" ] || fail "the list's directory changed:"$'\n'"$before"$'\n'"$after"

# A missing file or directory: a report naming it, exit 1, nothing created.
for missing in nothere lists/nothere gone/L.DAT; do
  "$vemo" --list -f "$missing" >out 2>stderr
  status=$?
  [ "$status" = 1 ] || fail "--list -f $missing: exit $status, expected 1"
  [ ! -s out ] || fail "--list -f $missing: wrote to stdout"
  grep -qF "vemo: cannot read ${missing##*/} in " stderr || fail "--list -f $missing: report is '$(cat stderr)'"
  [ ! -e "$missing" ] || fail "--list -f $missing created it"
done

finish '--list'

#!/usr/bin/env bash
# vemo --add TEXT and vemo --clear N: the file's bytes after each change, the
# texts F1 could not type refused (exit 2, the file untouched), a full list
# (exit 1), -f and VEMO_FILE, and concurrent writers that never lose one
# another's change (the write guard).
set -u
vemo=$1
# shellcheck source=scratch.sh
source "$(dirname "$0")/scratch.sh"
export LC_ALL=C.UTF-8

# bytes FILE: the file as printf-style escapes, one line, for messages.
bytes() { od -An -c "$1" | tr -s ' \n' ' '; }

# change NAME STATUS BEFORE-AS-PRINTF AFTER-AS-PRINTF ARGUMENT...: on a file
# holding BEFORE ("-" for no file), vemo ARGUMENT... exits STATUS and leaves
# exactly AFTER ("-": no file).
change() {
  local name=$1 status=$2 before=$3 after=$4
  shift 4
  rm -f L.DAT
  [ "$before" = - ] || printf "$before" >L.DAT
  "$vemo" -f L.DAT "$@" </dev/null >out 2>stderr
  local got=$?
  [ "$got" = "$status" ] || fail "$name: exit $got, expected $status ($(cat stderr))"
  [ ! -s out ] || fail "$name: wrote to stdout: $(cat out)"
  if [ "$after" = - ]; then
    [ ! -e L.DAT ] || fail "$name: made L.DAT"
  else
    printf "$after" >want
    cmp -s want L.DAT || fail "$name: L.DAT is$(bytes L.DAT), expected$(bytes want)"
  fi
  [ "$status" = 0 ] && [ -s stderr ] && fail "$name: wrote to stderr: $(cat stderr)"
  [ "$status" = 2 ] && { [ "$(sed -n 2p stderr)" = "Try 'vemo --help'." ] || fail "$name: no hint"; }
}
E13='\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n'
E12='\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n'
E11='\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n'
E10=${E11%\\r\\n}
FULL=''
for n in 1 2 3 4 5 6 7 8 9 10 11 12 13; do FULL+="t$n\\r\\n"; done
#      name                          status before            after                    arguments
change "add to a missing file"       0 -                      "milk\r\n$E12"          --add milk
change "add after the last entry"    0 "a\r\nb\r\n$E11"       "a\r\nb\r\nc\r\n$E10"   --add c
change "add moves empty lines up"    0 "\r\na\r\n\r\nb\r\n"   "a\r\nb\r\nc\r\n$E10"   --add c
change "blanks are kept"             0 "$E13"                 "  two  \r\n$E12"       --add '  two  '
change "CP437 letters and frames"    0 "$E13"                 "caf\x82 \xc9\xcd\r\n$E12" --add 'café ╔═'
change "58 characters"               0 "$E13"                 "$(printf 'x%.0s' {1..58})\r\n$E12" --add "$(printf 'x%.0s' {1..58})"
change "lines past 13 kept"          0 "${FULL/t5/}x14\r\n"   "${FULL/t5\\r\\n/}t5\r\nx14\r\n" --add t5
change "a full list"                 1 "$FULL"                "$FULL"                  --add more
change "59 characters"               2 "$E13"                 "$E13"                   --add "$(printf 'x%.0s' {1..59})"
change "an empty text"               2 "$E13"                 "$E13"                   --add ''
change "a tab"                       2 "$E13"                 "$E13"                   --add $'a\tb'
change "a line end"                  2 "$E13"                 "$E13"                   --add $'a\nb'
change "an escape"                   2 "$E13"                 "$E13"                   --add $'\e[2J'
change "a smiley's glyph"            2 "$E13"                 "$E13"                   --add '☺'
change "no PC character"             2 "$E13"                 "$E13"                   --add '漢'
change "not UTF-8"                   2 "$E13"                 "$E13"                   --add $'caf\xe9'
change "not UTF-8, no file"          2 -                      -                        --add $'caf\xe9'
change "clear 2 as F4 does"          0 "a\r\nb\r\nc\r\n"      "a\r\n\r\nc\r\n$E10"     --clear 2
change "clear numbers as --list"     0 "\r\na\r\n\r\nb\r\n"   "a\r\n\r\n$E11"          --clear 2
change "clear an empty entry"        0 "a\r\n$E12"            "a\r\n$E12"              --clear 5
change "clear 13"                    0 "$FULL"                "${FULL/t13/}"           --clear 13
change "clear on a missing file"     1 -                      -                        --clear 1
change "clear 0"                     2 "$E13"                 "$E13"                   --clear 0
change "clear 14"                    2 "$E13"                 "$E13"                   --clear 14
change "clear x"                     2 "$E13"                 "$E13"                   --clear x
change "clear 01x"                   2 "$E13"                 "$E13"                   --clear 01x
change "add and clear"               2 "$E13"                 "$E13"                   --add a --clear 1

printf "$FULL" >L.DAT
grep -q "is full (13 entries); 'more' was not added" <("$vemo" -f L.DAT --add more 2>&1) ||
  fail "a full list is not reported"

# VEMO_FILE names the file, -f overrides it.
rm -f V.DAT W.DAT
VEMO_FILE=V.DAT "$vemo" --add one || fail "--add with VEMO_FILE"
VEMO_FILE=V.DAT "$vemo" -f W.DAT --add two || fail "--add with -f over VEMO_FILE"
[ "$(head -c 5 V.DAT)" = $'one\r' ] || fail "VEMO_FILE: V.DAT is$(bytes V.DAT)"
[ "$(head -c 5 W.DAT)" = $'two\r' ] || fail "-f: W.DAT is$(bytes W.DAT)"

# Writers at once: thirteen --add at the same moment each find their own
# empty entry, so all thirteen texts are in the list; the file is whole.
# In rounds 3 and 4 the guard's name holds a link (as another user could
# plant in a shared directory): it is not followed, and the data file
# itself guards the writes.
rm -f R.DAT
for round in 1 2 3 4; do
  [ "$round" -ge 3 ] && ln -sfn /nonexistent .R.DAT.vemo-guard
  printf "$E13" >R.DAT
  for n in 1 2 3 4 5 6 7 8 9 10 11 12 13; do "$vemo" -f R.DAT --add "r$round-$n" & done
  wait
  for n in 1 2 3 4 5 6 7 8 9 10 11 12 13; do
    grep -qx "r$round-$n"$'\r' R.DAT || fail "round $round: r$round-$n was lost:$(bytes R.DAT)"
  done
  [ "$(grep -c $'\r$' R.DAT)" = 13 ] || fail "round $round: the file is not 13 lines:$(bytes R.DAT)"
done
[ -L .R.DAT.vemo-guard ] || fail "the link in the guard's name was removed or replaced"
[ ! -e /nonexistent ] || fail "a file was made where the link points"
rm -f .R.DAT.vemo-guard
[ -z "$(find . -name '.*.vemo-guard')" ] || fail "a guard file was left behind"

# While another writer holds the guard, a writer waits for it.
if command -v flock >/dev/null; then
  printf "$E13" >G.DAT
  exec {guard}>.G.DAT.vemo-guard
  flock "$guard"
  "$vemo" -f G.DAT --add waited {guard}>&- &
  adder=$!
  sleep 0.3
  kill -0 "$adder" 2>/dev/null || fail "--add did not wait for the guard"
  cmp -s <(printf "$E13") G.DAT || fail "--add wrote while the guard was held"
  exec {guard}>&-
  wait "$adder" || fail "--add after the guard was let go failed"
  [ "$(head -c 8 G.DAT)" = $'waited\r' ] || fail "--add did not write once the guard was free"
fi

finish '--add and --clear'

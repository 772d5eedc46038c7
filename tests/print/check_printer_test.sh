#!/usr/bin/env bash
# vemo --check-printer against each backend for real: files, a FIFO, a
# missing device, no printer, and a private cupsd whose queue is enabled,
# disabled, missing or unreachable. Each row gives the setting, the exit
# status, and globs for the "printer:" and "status:" lines. The check needs
# no terminal and must never send the printer a byte.
#
#   check_printer_test.sh VEMO_BINARY SOURCE_DIR
set -uo pipefail

VEMO=$1
SRC=$2
QUEUE=vemocheck
for tool in cupsd lpadmin cupsdisable cupsenable lpstat setpriv timeout mkfifo; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "missing $tool (tools/setup.sh test)" >&2; exit 1; }
done
export PATH=$PATH:/usr/sbin

D=$(mktemp -d /tmp/vemo-check.XXXXXX)
chmod 755 "$D"
cleanup() {
  "$SRC/tools/cups-private.sh" stop "$D" 2>/dev/null || true
  rm -rf "$D"
}
trap cleanup EXIT

# Nothing outside the test may choose a CUPS destination.
unset LPDEST PRINTER VEMO_PRINTER
export HOME=$D/home CUPS_SERVER=$D/run/cups.sock
mkdir -p "$HOME"

# The report lines are read as text even when a byte in them is not.
grep() { command grep -a "$@"; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# row [--as-nobody] [--xfail WHY] NAME SETTING STATUS PRINTER_GLOB STATUS_GLOB
# SETTING "-" leaves VEMO_PRINTER unset. A hang counts as a failure.
row() {
  local as=() xfail=""
  while :; do
    case $1 in
      --as-nobody) as=(setpriv --reuid=65534 --regid=65534 --clear-groups); shift ;;
      --xfail) xfail=$2; shift 2 ;;
      *) break ;;
    esac
  done
  local name=$1 setting=$2 status=$3 printer=$4 line=$5
  local env=(env -u VEMO_PRINTER)
  [ "$setting" != "-" ] && env=(env "VEMO_PRINTER=$setting")
  "${as[@]}" "${env[@]}" timeout 10 "$VEMO" --check-printer </dev/null >"$D/check.out" 2>"$D/check.err"
  local got=$? problems=()
  [ "$got" = 124 ] && problems+=("no answer within 10 s")
  [ "$got" = "$status" ] || problems+=("exit $got, expected $status")
  [[ $(grep '^printer:' "$D/check.out") == "printer: "$printer ]] || problems+=("printer line: $(grep '^printer:' "$D/check.out")")
  [[ $(grep '^status:' "$D/check.out") == "status:  "$line ]] || problems+=("status line: $(grep '^status:' "$D/check.out")")
  local f3="F3:      ready: *"
  [ "$status" = 1 ] && f3="F3:      not ready: *"
  [[ $(grep '^F3:' "$D/check.out") == $f3 ]] || problems+=("F3 line: $(grep '^F3:' "$D/check.out")")
  [ -s "$D/check.err" ] && problems+=("stderr: $(cat "$D/check.err")")
  if [ -n "$xfail" ]; then
    if [ ${#problems[@]} -gt 0 ]; then echo "XFAIL: $name (${problems[0]}): $xfail"
    else fail "$name passes now: remove its --xfail ($xfail)"; fi
  elif [ ${#problems[@]} -gt 0 ]; then
    fail "$name: ${problems[*]}"$'\n'"$(cat "$D/check.out")"
  fi
}

# Files. Root opens any file, so the unwritable one is tried as nobody.
mkdir -m 755 "$D/files"
install -m 0444 /dev/null "$D/files/read-only.txt"
mkfifo -m 666 "$D/files/fifo"
#   name                 setting                         status printer                          status line
row "file writable"      "file:$D/files/page.txt"        0 "the file $D/files/page.txt"          "0x90, ready: file:$D/files/page.txt opens for appending"
[ ! -s "$D/files/page.txt" ] || fail "the check wrote to the printer file"
row "file, no directory" "file:$D/files/none/page.txt"   1 "the file $D/files/none/page.txt"     "0x01, no answer: cannot open file:$D/files/none/page.txt: No such file or directory"
row "file is a directory" "file:$D/files"                1 "the file $D/files"                   "0x08, not selected: cannot open file:$D/files: Is a directory"
row --as-nobody "file not writable" "file:$D/files/read-only.txt" 1 "the file $D/files/read-only.txt" "0x08, not selected: cannot open file:$D/files/read-only.txt: Permission denied"
row "FIFO with no reader" "file:$D/files/fifo"           1 "the file $D/files/fifo"              "0x10, *: file:$D/files/fifo is a FIFO that nobody reads"
# A control character in the setting reaches the terminal as \xNN ("?" matches the backslash):
# C0, and C1 both as a lone byte and in UTF-8 (both are CSI to some terminal).
row "escape in the path" "file:$D/files/a"$'\e'"b"       0 "the file $D/files/a?x1bb"            "0x90, ready: file:$D/files/a?x1bb opens for appending"
grep -q $'\e' "$D/check.out" && fail "an escape byte reached the output"
row "C1 CSI in the path" "file:$D/files/c"$'\x9b'"d"     0 "the file $D/files/c?x9bd"            "0x90, ready: file:$D/files/c?x9bd opens for appending"
row "UTF-8 CSI in the path" "file:$D/files/e"$'\xc2\x9b'"f" 0 "the file $D/files/e?xc2?x9bf"    "0x90, ready: file:$D/files/e?xc2?x9bf opens for appending"
LC_ALL=C grep -q $'\x9b' "$D/check.out" && fail "a C1 byte reached the output"
row "UTF-8 text in the path" "file:$D/files/café"        0 "the file $D/files/café"              "0x90, ready: file:$D/files/café opens for appending"
# Another user's link or file in a directory shared by all users (root plants
# them as nobody): refused whatever fs.protected_symlinks and
# fs.protected_regular say, and the file they lead to is left alone.
mkdir -m 1777 "$D/shared"
echo "secret" > "$D/files/victim.txt"
ln -s "$D/files/victim.txt" "$D/shared/link.txt" && chown -h 65534:65534 "$D/shared/link.txt"
install -m 0666 -o 65534 -g 65534 /dev/null "$D/shared/theirs.txt"
row "another user's link" "file:$D/shared/link.txt"    1 "the file $D/shared/link.txt"         "0x08, not selected: cannot open file:$D/shared/link.txt: link.txt in $D/shared is a symbolic link that belongs to nobody in a directory shared by all users; vemo does not follow it"
row "another user's file" "file:$D/shared/theirs.txt"  1 "the file $D/shared/theirs.txt"       "0x08, not selected: cannot open file:$D/shared/theirs.txt: theirs.txt in $D/shared belongs to nobody in a directory shared by all users; vemo does not write into it"
row --as-nobody "nobody follows its own link" "file:$D/shared/link.txt" 1 "the file $D/shared/link.txt" "0x08, not selected: cannot open file:$D/shared/link.txt: Permission denied"
[ "$(cat "$D/files/victim.txt")" = secret ] || fail "the check wrote through another user's link"
# Devices and no printer.
row "device missing"     "device:$D/lp0"                 1 "the printer device $D/lp0"           "0x01, no answer: cannot open device:$D/lp0: No such file or directory"
row "device not a printer" "device:/dev/null"            1 "the printer device /dev/null"        "0x01, no answer: device:/dev/null answers no printer status: Inappropriate ioctl for device"
row "none"               "none"                          1 "no printer"                          "0x01, no answer: no printer is set up"
row "not a setting"      "lpt1"                          1 "no printer"                          "0x01, no answer: no printer is set up"

# CUPS: first with no libcups and no scheduler, then a private one. An empty
# file is a libcups.so.2 that does not load.
mkdir "$D/nocups"
: > "$D/nocups/libcups.so.2"
LD_LIBRARY_PATH=$D/nocups row "no libcups" "cups:$QUEUE" 1 "the CUPS queue $QUEUE"          "0x01, no answer: libcups.so.2 cannot be loaded"
if [ ! -e /dev/lp0 ]; then
  LD_LIBRARY_PATH=$D/nocups row "unset, no libcups" "-"  1 "no printer"                          "0x01, no answer: no printer is set up"
  [ "$(grep '^chosen:' "$D/check.out")" = "chosen:  VEMO_PRINTER is unset, libcups.so.2 cannot be loaded and there is no /dev/lp0" ] ||
    fail "unset, no libcups: $(grep '^chosen:' "$D/check.out")"
fi
row "no scheduler"       "cups:$QUEUE"                   1 "the CUPS queue $QUEUE"               "0x01, no answer: cannot reach the CUPS scheduler"
"$SRC/tools/cups-private.sh" start "$D" || exit 1
lpadmin -p "$QUEUE" -E -v "file://$D/out/$QUEUE.out" -P "$SRC/tests/print/fixtures/rawtext.ppd" 2>/dev/null
row "queue enabled"      "cups:$QUEUE"                   0 "the CUPS queue $QUEUE"               "0x90, ready: queue $QUEUE is idle"
# has_line LINE: the last check printed LINE.
has_line() { grep -qxF -- "$1" "$D/check.out" || fail "no line '$1' in:"$'\n'"$(cat "$D/check.out")"; }
has_line "format:  the page's own bytes (application/vnd.cups-raw), which queue $QUEUE passes on unchanged"
has_line "last:    no job of vemo's on queue $QUEUE"
row "queue enabled, raw" "cups-raw:$QUEUE"               0 "the CUPS queue $QUEUE"               "0x90, ready: queue $QUEUE is idle"
has_line "format:  the page's own bytes (application/vnd.cups-raw), as cups-raw asks"
if [ -e /dev/lp0 ]; then
  echo "SKIP: unset with no CUPS default: this machine has a /dev/lp0"
else
  row "unset, no default" "-"                            1 "no printer"                          "0x01, no answer: no printer is set up"
fi
row "queue missing"      "cups:nosuchqueue"              1 "the CUPS queue nosuchqueue"          "0x01, no answer: no CUPS queue named nosuchqueue"
lpadmin -d "$QUEUE"
row "unset, CUPS default" "-"                            0 "the CUPS default destination (now $QUEUE)" "0x90, ready: queue $QUEUE is idle"
row "cups default"       "cups"                          0 "the CUPS default destination"        "0x90, ready: queue $QUEUE is idle"
cupsdisable "$QUEUE"
row "queue disabled"     "cups:$QUEUE"                   1 "the CUPS queue $QUEUE"               "0x08, not selected: queue $QUEUE is paused"
cupsenable "$QUEUE"
# A queue that holds new jobs would hold F3's too.
cupsdisable --hold "$QUEUE"
row "queue holds new jobs" "cups:$QUEUE"                 1 "the CUPS queue $QUEUE"               "0x08, not selected: queue $QUEUE holds new jobs"
cupsenable --release "$QUEUE"
row "queue enabled again" "cups:$QUEUE"                  0 "the CUPS queue $QUEUE"               "0x90, ready: queue $QUEUE is idle"
[ -z "$(lpstat -W all -o "$QUEUE" 2>/dev/null)" ] || fail "the check sent the queue a job"
[ ! -s "$D/out/$QUEUE.out" ] || fail "the check printed on the queue"
"$SRC/tools/cups-private.sh" stop "$D"
row "scheduler stopped"  "cups:$QUEUE"                   1 "the CUPS queue $QUEUE"               "0x01, no answer: cannot reach the CUPS scheduler"

[ "$failures" -eq 0 ] && echo "check-printer: every backend as expected"
exit "$failures"

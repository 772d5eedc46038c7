#!/usr/bin/env bash
# F3 through a real spooler: a private cupsd with a file-backed raw queue,
# the real program in a private tmux server with a frozen wall clock. The
# queue's output must be the 19-line page byte for byte; then, with the
# queue disabled, F3 must show the printer error window and spool nothing.
#
#   cups_print_test.sh VEMO_BINARY SOURCE_DIR
set -euo pipefail

VEMO=$1
SRC=$2
QUEUE=vemotest
for tool in cupsd lpadmin cupsdisable lpstat tmux faketime; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "missing $tool (tools/setup.sh)" >&2; exit 1; }
done
export PATH=$PATH:/usr/sbin

D=$(mktemp -d /tmp/vemo-print.XXXXXX)
chmod 755 "$D"
TMUX_SOCKET="vemo-print-$$-${D##*.}"
export CUPS_SERVER=$D/run/cups.sock

cleanup() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
  "$SRC/tools/cups-private.sh" stop "$D" || true
  # vemo saves on the hang-up, so its directory may be written to a moment more.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$D" 2>/dev/null && break
    sleep 0.2
  done
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- screen:" >&2
  tmux -L "$TMUX_SOCKET" capture-pane -p -t vemo 2>/dev/null >&2 || true
  echo "--- cupsd error_log:" >&2
  tail -n 20 "$D/log/error_log" >&2 2>/dev/null || true
  exit 1
}

# shellcheck source=tmux_screen.sh
. "$SRC/tests/print/tmux_screen.sh"
queue_empty() { [ -z "$(lpstat -o "$QUEUE" 2>/dev/null)" ]; }
session_gone() { ! tmux -L "$TMUX_SOCKET" has-session -t vemo 2>/dev/null; }
page_arrived() { [ -s "$OUT" ] && grep -q $'\f' "$OUT" && queue_empty; }

"$SRC/tools/cups-private.sh" start "$D"
OUT=$D/out/$QUEUE.out
install -m 0644 /dev/null "$OUT"
lpadmin -p "$QUEUE" -E -v "file://$OUT" -P "$SRC/tests/print/fixtures/rawtext.ppd" 2>/dev/null
lpstat -p "$QUEUE" | grep -q 'is idle' || fail "queue $QUEUE not idle"

W=$D/work
mkdir "$W"
printf 'Water the plants\r\n  two blanks before and after  \r\n\r\n\xb0\xb1\xb2 shaded\r\n' > "$W/VEMO.DAT"

# The wall clock stands still for the date and time lines (faketime -f with
# an absolute time; without -f the clock would start there and run on); the
# monotonic clock runs, so pauses still end.
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -s vemo -x 80 -y 25 \
  "cd '$W' && exec env TZ=UTC CUPS_SERVER='$CUPS_SERVER' VEMO_PRINTER=cups:$QUEUE \
     ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 FAKETIME_DONT_FAKE_MONOTONIC=1 \
     faketime -f '2026-07-04 09:15:30' '$VEMO'"

wait_for "the title screen" screen_has "Vemo"
tmux -L "$TMUX_SOCKET" send-keys -t vemo x
wait_for "the entries" screen_has "Water the plants"

tmux -L "$TMUX_SOCKET" send-keys -t vemo F3
wait_for "the printed page" page_arrived

EXPECTED=$D/expected.out
{
  printf '%35sVemo  List\r\n\r\n' ''
  printf '%33sDate: 07-04-2026\r\n' ''
  printf '%33sTime: 09:15:30\r\n\r\n' ''
  printf ' 1. Water the plants\r\n'
  printf ' 2.   two blanks before and after  \r\n'
  printf ' 3. \xb0\xb1\xb2 shaded\r\n'
  for n in 4 5 6 7 8 9; do printf ' %d. \r\n' "$n"; done
  for n in 10 11 12 13; do printf '%d. \r\n' "$n"; done
  printf '\f\r\n'
} > "$EXPECTED"
cmp "$EXPECTED" "$OUT" || { od -c "$OUT" | head -40 >&2; fail "the spooled page differs"; }

# A disabled queue would hold a job: the status check must stop F3 first.
cupsdisable "$QUEUE"
: > "$OUT"
tmux -L "$TMUX_SOCKET" send-keys -t vemo F3
wait_for "the printer error window" screen_has "Printer Error!"
screen_has "Please check it," || fail "the second line of the message"
screen_has "and try again." || fail "the third line of the message"
queue_empty || fail "a job was spooled to the disabled queue"
wait_for "the error window to go" screen_lacks "Printer Error!"
queue_empty || fail "a job was spooled to the disabled queue"
[ ! -s "$OUT" ] || fail "the disabled queue printed"

tmux -L "$TMUX_SOCKET" send-keys -t vemo Escape
wait_for "the program to end" session_gone
echo "PASS: the page through cupsd, and the error window for a disabled queue"

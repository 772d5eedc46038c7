#!/usr/bin/env bash
# F3 on the printers people own today, simulated by CUPS's own IPP printer
# behind a private cupsd, with the real program in a private tmux server
# under a frozen wall clock:
#   - a driverless printer (PDF and PWG raster only) behind an everywhere
#     queue: exactly one one-page PDF arrives, and it renders to the same
#     image as the expected UTF-8 page printed with lp through the same
#     queue, and to another image than a page with one entry changed;
#   - a text-only printer: the document is the UTF-8 page byte for byte;
#   - a queue that passes bytes through to the driverless printer: F3 shows
#     the printer error window and sends nothing, and --check-printer
#     exits 1.
# After each F3 no job is left pending or held on either printer, and an
# lp job that follows prints.
#
#   driverless_print_test.sh VEMO_BINARY SOURCE_DIR
set -euo pipefail

VEMO=$(realpath "$1")
SRC=$2
SKIP=77
for tool in cupsd lpadmin lpstat lp ippeveprinter ipptool dbus-daemon pdfinfo pdftoppm pdftotext tmux faketime python3; do
  command -v "$tool" >/dev/null || [ -x "/usr/sbin/$tool" ] || { echo "missing $tool (tools/setup.sh test)" >&2; exit 1; }
done
[ -x /usr/lib/cups/filter/texttopdf ] || { echo "missing texttopdf (cups-filters)" >&2; exit 1; }
export PATH=$PATH:/usr/sbin
# ippeveprinter listens on the loopback addresses only.
python3 -c 'import socket; socket.socket().bind(("127.0.0.1", 0))' 2>/dev/null ||
  { echo "SKIP: no loopback network"; exit "$SKIP"; }

D=$(mktemp -d /tmp/vemo-driverless.XXXXXX)
chmod 755 "$D"
TMUX_SOCKET="vemo-driverless-$$-${D##*.}"
export CUPS_SERVER=$D/run/cups.sock HOME=$D/home
unset LPDEST PRINTER VEMO_PRINTER
mkdir -p "$HOME"

cleanup() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
  stop_driverless_printers 2>/dev/null || true
  "$SRC/tools/cups-private.sh" stop "$D" || true
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$D" 2>/dev/null && break
    sleep 0.2
  done
}
trap cleanup EXIT
# A test run out of time is killed: the printers and buses must go too.
trap 'exit 1' TERM INT HUP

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
# shellcheck source=driverless_printers.sh
. "$SRC/tests/print/driverless_printers.sh"

"$SRC/tools/cups-private.sh" start "$D"
start_driverless_printers

# The options the program gives a text page, for the lp jobs to compare with.
TEXT_OPTIONS=(-o document-format=text/plain -o cpi=12 -o lpi=6 -o page-left=36 -o page-right=36
  -o page-top=36 -o page-bottom=36)

queue_empty() { [ -z "$(lpstat -o "$1" 2>/dev/null)" ]; }
settled() { queue_empty "$1" && [ -z "$(printer_jobs_left "$2")" ]; }
has_documents() { [ "$(document_count "$1")" -ge "$2" ]; }
newest_document() { echo "$D/ipp/$1/$(received_documents "$1" | tail -n 1)"; }

# Nothing may stay pending or held, on cupsd or on the printer, and a job
# from another program must go through next.
check_unblocked() {
  local queue=$1 printer=$2 before
  wait_for "queue $queue and printer $printer to settle" settled "$queue" "$printer"
  before=$(document_count "$printer")
  printf 'after vemo\r\n' > "$D/after.txt"
  lp -d "$queue" -o document-format=text/plain "$D/after.txt" >/dev/null
  wait_for "an lp job after vemo's on $queue" has_documents "$printer" $((before + 1))
  wait_for "the lp job on $queue to finish" settled "$queue" "$printer"
}

W=$D/work
mkdir "$W"
# Code page 437: e-acute and pound, frame pieces, sharp s; entry 4 makes a
# line of the full 80 columns, which must not wrap on the sheet.
FULL_LINE=$(printf '%076d' 0 | tr 0 W)
printf 'Caf\x82 au lait \x9c3\r\n\xc9\xcd\xcd\xbb framed \xc4\xc4\r\nStra\xe1e\r\n%s\r\n' \
  "$FULL_LINE" > "$W/VEMO.DAT"

# utf8_page FIRST_ENTRY: the page as the text form sends it.
utf8_page() {
  printf '%35sVemo  List\r\n\r\n' ''
  printf '%33sDate: 07-04-2026\r\n' ''
  printf '%33sTime: 09:15:30\r\n\r\n' ''
  printf ' 1. %s\r\n' "$1"
  printf ' 2. ╔══╗ framed ──\r\n'
  printf ' 3. Straße\r\n'
  printf ' 4. %s\r\n\r\n' "$FULL_LINE"  # a line end follows the 80th character at once
  for n in 5 6 7 8 9; do printf ' %d. \r\n' "$n"; done
  for n in 10 11 12 13; do printf '%d. \r\n' "$n"; done
  printf '\f'
}

start_vemo() {
  tmux -L "$TMUX_SOCKET" kill-session -t vemo 2>/dev/null || true
  tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -s vemo -x 80 -y 25 \
    "cd '$W' && exec env TZ=UTC CUPS_SERVER='$CUPS_SERVER' HOME='$HOME' VEMO_PRINTER=cups:$1 \
       DBUS_SYSTEM_BUS_ADDRESS='$DBUS_SYSTEM_BUS_ADDRESS' \
       ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0 FAKETIME_DONT_FAKE_MONOTONIC=1 \
       faketime -f '2026-07-04 09:15:30' '$VEMO'"
  wait_for "the title screen" screen_has "Vemo"
  tmux -L "$TMUX_SOCKET" send-keys -t vemo x
  wait_for "the entries" screen_has "au lait"
}

quit_vemo() {
  tmux -L "$TMUX_SOCKET" send-keys -t vemo Escape
  wait_for "the program to end" session_gone
}
session_gone() { ! tmux -L "$TMUX_SOCKET" has-session -t vemo 2>/dev/null; }

render() { pdftoppm -r 72 -gray "$1" "$2" && echo "$2-1.pgm"; }

# --- the driverless printer, through its everywhere queue
start_vemo "$EV_QUEUE"
tmux -L "$TMUX_SOCKET" send-keys -t vemo F3
wait_for "the page on the driverless printer" has_documents ev 1
wait_for "the page's job to finish" settled "$EV_QUEUE" ev
screen_lacks "Printer Error!" || fail "the error window after a page that printed"
[ "$(document_count ev)" = 1 ] || fail "$(document_count ev) documents arrived, not one"
PRINTED=$(newest_document ev)
[ "$(head -c 5 "$PRINTED")" = "%PDF-" ] || fail "the driverless printer got no PDF: $PRINTED"
# one_sheet PDF SIZE: one page of SIZE ("letter", "A4") holding the 16 lines
# of the page that are not empty, none wrapped. The text comes out in the
# wrong letters (the font has no map back to Unicode), but a line stays a line.
one_sheet() {
  local pages size lines
  pages=$(pdfinfo "$1" | awk '/^Pages:/ { print $2 }')
  [ "$pages" = 1 ] || fail "the PDF has $pages pages"
  size=$(pdfinfo "$1" | grep '^Page size:')
  [[ $size == *"($2)"* ]] || fail "the sheet is not $2: $size"
  lines=$(pdftotext -layout "$1" - | grep -c '[^[:space:]]')
  [ "$lines" = 16 ] || fail "the $2 sheet has $lines lines of text, not 16: a line wrapped"
}
one_sheet "$PRINTED" letter

utf8_page 'Café au lait £3' > "$D/expected.txt"
lp -d "$EV_QUEUE" "${TEXT_OPTIONS[@]}" "$D/expected.txt" >/dev/null
wait_for "the expected page" has_documents ev 2
wait_for "the expected page's job" settled "$EV_QUEUE" ev
EXPECTED=$(newest_document ev)
utf8_page 'Café au lait £4' > "$D/changed.txt"
lp -d "$EV_QUEUE" "${TEXT_OPTIONS[@]}" "$D/changed.txt" >/dev/null
wait_for "the changed page" has_documents ev 3
wait_for "the changed page's job" settled "$EV_QUEUE" ev
CHANGED=$(newest_document ev)
got=$(render "$PRINTED" "$D/printed")
want=$(render "$EXPECTED" "$D/expected")
other=$(render "$CHANGED" "$D/changed")
cmp -s "$want" "$other" && fail "a page with one entry changed renders the same: the check cannot fail"
cmp -s "$got" "$want" || fail "the printed page renders otherwise than the expected one"
check_unblocked "$EV_QUEUE" ev
# The same page on A4, which is narrower.
lpadmin -p "$EV_QUEUE" -o media-default=iso_a4_210x297mm
before=$(document_count ev)
tmux -L "$TMUX_SOCKET" send-keys -t vemo F3
wait_for "the A4 page" has_documents ev $((before + 1))
wait_for "the A4 page's job to finish" settled "$EV_QUEUE" ev
one_sheet "$(newest_document ev)" A4
quit_vemo
# check_printer QUEUE STATUS: --check-printer's report for QUEUE in $D/check.out.
check_printer() {
  local status=0
  env VEMO_PRINTER="cups:$1" ASAN_OPTIONS=detect_leaks=0 timeout 10 "$VEMO" --check-printer \
    > "$D/check.out" 2>&1 || status=$?
  [ "$status" = "$2" ] || { cat "$D/check.out" >&2; fail "--check-printer for $1 exited $status, not $2"; }
}
check_printer "$EV_QUEUE" 0
grep -qx "format:  text/plain in UTF-8, which queue $EV_QUEUE converts for its printer" "$D/check.out" &&
  grep -qx "last:    job [0-9]* on queue $EV_QUEUE is completed" "$D/check.out" ||
  { cat "$D/check.out" >&2; fail "--check-printer's form or last page on $EV_QUEUE"; }

# --- the text-only printer, through a queue without a model
start_vemo "$TEXT_QUEUE"
tmux -L "$TMUX_SOCKET" send-keys -t vemo F3
wait_for "the page on the text printer" has_documents text 1
wait_for "the page's job to finish" settled "$TEXT_QUEUE" text
screen_lacks "Printer Error!" || fail "the error window after a page that printed"
[ "$(document_count text)" = 1 ] || fail "$(document_count text) documents arrived, not one"
cmp "$D/expected.txt" "$(newest_document text)" ||
  { od -c "$(newest_document text)" | head -20 >&2; fail "the text printer's document differs"; }
check_unblocked "$TEXT_QUEUE" text
quit_vemo

# --- a queue that passes the page unchanged to the driverless printer
before=$(document_count ev)
start_vemo "$RAW_EV_QUEUE"
tmux -L "$TMUX_SOCKET" send-keys -t vemo F3
wait_for "the printer error window" screen_has "Printer Error!"
wait_for "the error window to go" screen_lacks "Printer Error!"
settled "$RAW_EV_QUEUE" ev || fail "a job was left on $RAW_EV_QUEUE or the printer"
[ "$(document_count ev)" = "$before" ] || fail "the driverless printer got a document"
quit_vemo
check_printer "$RAW_EV_QUEUE" 1
grep -q '^F3: *not ready' "$D/check.out" || { cat "$D/check.out" >&2; fail "--check-printer's F3 line"; }
check_unblocked "$EV_QUEUE" ev

echo "PASS: the page on a driverless and a text-only printer, and the error window for a queue that cannot print it"

#!/usr/bin/env bash
# A file sink over its size limit: the write fails (EFBIG, out of paper) and
# the program keeps retrying the line instead of being killed by SIGXFSZ.
# Help opens between the attempts, and Escape ends the print, then saves the
# entries and quits as always.
#
#   file_size_limit_test.sh VEMO_BINARY
set -euo pipefail

VEMO=$1
for tool in tmux prlimit; do
  command -v "$tool" >/dev/null || { echo "missing $tool (tools/setup.sh)" >&2; exit 1; }
done

D=$(mktemp -d /tmp/vemo-fsize.XXXXXX)
TMUX_SOCKET="vemo-fsize-$$-${D##*.}"
# The hang-up from the killed server makes vemo save on its way out, so its
# directory may still be written to for a moment.
cleanup() {
  tmux -L "$TMUX_SOCKET" kill-server 2>/dev/null || true
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$D" 2>/dev/null && break
    sleep 0.2
  done
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  tmux -L "$TMUX_SOCKET" capture-pane -p -t vemo 2>/dev/null >&2 || true
  [ -s "$D/status" ] && echo "vemo exited with status $(cat "$D/status")" >&2
  exit 1
}
# shellcheck source=tmux_screen.sh
. "$(dirname "$0")/tmux_screen.sh"
out_size() { stat -c %s "$D/page.out" 2>/dev/null || echo 0; }
reached_limit() { [ "$(out_size)" -eq 120 ]; }

printf 'Water the plants\r\n' > "$D/VEMO.DAT"
tmux -L "$TMUX_SOCKET" -f /dev/null new-session -d -s vemo -x 80 -y 25 \
  "cd '$D' && env VEMO_PRINTER='file:$D/page.out' ASAN_OPTIONS=detect_leaks=0 \
     prlimit --fsize=120 '$VEMO'; echo \$? > '$D/status'; exec sleep 600"
wait_for "the title screen" screen_has "Vemo"
tmux -L "$TMUX_SOCKET" send-keys -t vemo x
wait_for "the entries" screen_has "Water the plants"
tmux -L "$TMUX_SOCKET" send-keys -t vemo F3
wait_for "the file to reach its limit" reached_limit
# Several retries later the program is still there, still retrying.
sleep 1
screen_has "Water the plants" || fail "the program is gone"
[ "$(out_size)" -eq 120 ] || fail "the file grew past its limit"
head -c 35 "$D/page.out" | cmp -s - <(printf '%35s' '') || fail "the page does not start with the heading"
tmux -L "$TMUX_SOCKET" send-keys -t vemo F2
wait_for "the help window" screen_has "help screen"
tmux -L "$TMUX_SOCKET" send-keys -t vemo Enter
wait_for "the help window to close" screen_lacks "help screen"
tmux -L "$TMUX_SOCKET" send-keys -t vemo Escape
exited() { [ -s "$D/status" ]; }
wait_for "Escape to end the print and the program" exited
[ "$(cat "$D/status")" = 0 ] || fail "exit status $(cat "$D/status")"
printf 'Water the plants\r\n' > "$D/expected"
for _ in $(seq 12); do printf '\r\n' >> "$D/expected"; done
cmp -s "$D/VEMO.DAT" "$D/expected" || fail "the entries were not saved as thirteen lines"
[ "$(out_size)" -eq 120 ] || fail "the page file changed at the end"
echo "PASS: a file over its size limit fails the write, the program lives on until Escape"

#!/usr/bin/env bash
# A second vemo in a directory whose lock is held is turned away before it
# touches the terminal or any file: the report, exit status 1, no escape
# sequence sent, the directory as it was.
set -euo pipefail
vemo=$(realpath "$1")
dir=$(mktemp -d /tmp/vemo-instance-XXXXXX)
holder=
cleanup() {
  [ -n "$holder" ] && kill "$holder" 2>/dev/null || true
  rm -rf "$dir"
}
trap cleanup EXIT

printf 'mine\r\n' > "$dir/VEMO.DAT"
# flock(1) takes the same kind of lock on the directory that vemo takes; the
# sleep holds the locked descriptor itself, so killing it lets the lock go.
# It waits for the lock: the readiness probe below may hold it for a moment.
( exec 9<"$dir"; flock 9; exec sleep 60 ) >/dev/null 2>&1 &
holder=$!
for _ in $(seq 50); do
  if ! flock -n "$dir" true; then break; fi
  sleep 0.1
done

status=0
out=$(cd "$dir" && timeout 10 script -qec "$vemo" /dev/null) || status=$?
fail() { echo "FAIL: $*"; printf '%s\n' "$out" | od -c | head -20; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, wanted 1"
case "$out" in
  *"vemo: VEMO.DAT in $dir is in use by another vemo"*) ;;
  *) fail "no in-use report" ;;
esac
case "$out" in *$'\e'*) fail "escape sequence sent to the terminal" ;; esac
[ "$(ls -A "$dir")" = "VEMO.DAT" ] || fail "directory changed: $(ls -A "$dir")"
[ "$(cat "$dir/VEMO.DAT")" = $'mine\r' ] || fail "data file changed"

# Once the holder is gone, the lock is free again.
kill "$holder"; wait "$holder" 2>/dev/null || true; holder=
flock -n "$dir" true || fail "lock not released"
echo PASS

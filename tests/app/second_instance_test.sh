#!/usr/bin/env bash
# A second vemo on a list whose lock is held is turned away before it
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

# A POSIX write lock on the list's lock file, the kind of lock vemo's own
# conflicts with; "free" asks without waiting whether it could be taken.
lock() {
  exec python3 -c '
import fcntl, os, sys, time
fd = os.open(sys.argv[2], os.O_RDWR | os.O_CREAT, 0o600)
try:
    fcntl.lockf(fd, fcntl.LOCK_EX | fcntl.LOCK_NB)
except OSError:
    sys.exit(1)
if sys.argv[1] == "hold":
    print("held", flush=True)
    time.sleep(60)' "$@"
}

printf 'mine\r\n' > "$dir/VEMO.DAT"
lockfile="$dir/.VEMO.DAT.vemo-lock"
coproc HOLDER { lock hold "$lockfile"; }
holder=$HOLDER_PID
read -r ready <&"${HOLDER[0]}"
[ "$ready" = held ]

status=0
out=$(cd "$dir" && timeout 10 script -qec "$vemo" /dev/null) || status=$?
fail() { echo "FAIL: $*"; printf '%s\n' "$out" | od -c | head -20; exit 1; }
[ "$status" -eq 1 ] || fail "exit status $status, wanted 1"
case "$out" in
  *"vemo: VEMO.DAT in $dir is in use by another vemo"*) ;;
  *) fail "no in-use report" ;;
esac
case "$out" in *$'\e'*) fail "escape sequence sent to the terminal" ;; esac
[ "$(ls -A "$dir" | tr '\n' ' ')" = ".VEMO.DAT.vemo-lock VEMO.DAT " ] ||
  fail "directory changed: $(ls -A "$dir")"
[ "$(cat "$dir/VEMO.DAT")" = $'mine\r' ] || fail "data file changed"

# Once the holder is gone, the lock is free again.
kill "$holder"; wait "$holder" 2>/dev/null || true; holder=
(lock free "$lockfile") || fail "lock not released"
echo PASS

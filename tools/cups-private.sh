#!/usr/bin/env bash
# A private CUPS scheduler for tests: its own directory, its own socket, no
# system files touched.
#
#   cups-private.sh start DIR   configures DIR (an empty, world-readable
#                               directory), starts cupsd there and waits
#                               until it answers. Clients reach it with
#                               CUPS_SERVER=DIR/run/cups.sock.
#   cups-private.sh stop DIR    stops that cupsd by its PID and waits for it.
#
# Filters run as user lp, so DIR and its parents must be searchable by all.
set -euo pipefail

usage() { echo "usage: $0 start|stop DIR" >&2; exit 2; }
[ $# -eq 2 ] || usage
cmd=$1
D=$2

# Running as opposed to gone or a zombie (nobody may have reaped it yet).
alive() { [ -r "/proc/$1/stat" ] && ! awk '{ exit ($3 == "Z") ? 0 : 1 }' "/proc/$1/stat"; }

start() {
  [ -d "$D" ] || { echo "cups-private: no directory $D" >&2; exit 1; }
  local sock="$D/run/cups.sock"
  [ ${#sock} -le 107 ] || { echo "cups-private: socket path too long: $sock" >&2; exit 1; }
  mkdir -p "$D"/etc "$D"/spool/tmp "$D"/cache "$D"/run "$D"/log "$D"/out
  chmod 755 "$D" "$D"/out
  cat > "$D/etc/cups-files.conf" <<CONF
ServerRoot $D/etc
RequestRoot $D/spool
TempDir $D/spool/tmp
CacheDir $D/cache
StateDir $D/run
ErrorLog $D/log/error_log
AccessLog $D/log/access_log
PageLog $D/log/page_log
Printcap $D/run/printcap
FileDevice Yes
SystemGroup root
CONF
  # A permissive policy: the socket lives in a throwaway directory.
  cat > "$D/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow localhost
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  local cupsd
  cupsd=$(command -v cupsd || echo /usr/sbin/cupsd)
  "$cupsd" -f -c "$D/etc/cupsd.conf" -s "$D/etc/cups-files.conf" > "$D/log/cupsd.out" 2>&1 < /dev/null &
  echo $! > "$D/run/cupsd.pid"
  # lpstat -r exits 0 even when no scheduler answers: read its words.
  for _ in $(seq 500); do
    if CUPS_SERVER=$sock lpstat -r 2>/dev/null | grep -qx 'scheduler is running'; then return 0; fi
    alive "$(cat "$D/run/cupsd.pid")" || break
    sleep 0.01
  done
  echo "cups-private: cupsd did not start:" >&2
  cat "$D/log/cupsd.out" "$D/log/error_log" >&2 2>/dev/null || true
  exit 1
}

stop() {
  local pidfile="$D/run/cupsd.pid"
  [ -f "$pidfile" ] || return 0
  local pid
  pid=$(cat "$pidfile")
  if alive "$pid"; then
    kill -TERM "$pid" 2>/dev/null || true
    for _ in $(seq 500); do alive "$pid" || break; sleep 0.01; done
    if alive "$pid"; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  rm -f "$pidfile"
}

case $cmd in
  start) start ;;
  stop) stop ;;
  *) usage ;;
esac

# Sourced by the printing tests: two simulated IPP printers behind the
# private cupsd in $D, each started by this script and stopped by
# stop_driverless_printers:
#   a driverless printer that takes PDF and PWG raster only (queue $EV_QUEUE,
#   made with the everywhere model, so cupsd converts a text page to PDF),
#   a printer that takes text/plain only (queue $TEXT_QUEUE, no model),
#   and a queue with no model to the driverless printer ($RAW_EV_QUEUE),
#   which passes bytes through to a printer that cannot take text.
# ippeveprinter needs a D-Bus system bus, so a private dbus-daemon runs too.
# Ports are free loopback ports found at run time. The caller defines fail()
# and has started cupsd with tools/cups-private.sh.

EV_QUEUE=vemoev
TEXT_QUEUE=vemotext
RAW_EV_QUEUE=vemorawev

# A TCP port on 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

start_private_dbus() {
  mkdir -p "$D/dbus"
  cat > "$D/dbus/system.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=$D/dbus/bus.sock</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF
  DBUS_PID=$(dbus-daemon --config-file="$D/dbus/system.conf" --fork --print-pid) ||
    fail "the private dbus-daemon did not start"
  export DBUS_SYSTEM_BUS_ADDRESS=unix:path=$D/dbus/bus.sock
}

# start_ipp_printer NAME FORMATS: sets PORT_<NAME>; documents land in
# $D/ipp/NAME (kept by -k). The print command /bin/true ends each job at
# once, where the printer would otherwise take 20 s for a page.
start_ipp_printer() {
  local name=$1 formats=$2 port
  port=$(free_port)
  mkdir -p "$D/ipp/$name"
  ippeveprinter -p "$port" -n localhost -r off -k -c /bin/true -d "$D/ipp/$name" -f "$formats" "$name" \
    > "$D/log/ipp-$name.log" 2>&1 < /dev/null &
  echo $! > "$D/run/ipp-$name.pid"
  for _ in $(seq 200); do
    if ipptool -q "ipp://localhost:$port/ipp/print" get-printer-attributes.test 2>/dev/null; then
      printf -v "PORT_$name" '%s' "$port"
      return 0
    fi
    sleep 0.05
  done
  cat "$D/log/ipp-$name.log" >&2
  fail "ippeveprinter $name did not start on port $port"
}

start_driverless_printers() {
  start_private_dbus
  start_ipp_printer ev application/pdf,image/pwg-raster,image/urf
  start_ipp_printer text text/plain
  # shellcheck disable=SC2154 # set by start_ipp_printer
  lpadmin -p "$EV_QUEUE" -E -v "ipp://localhost:$PORT_ev/ipp/print" -m everywhere 2>/dev/null ||
    fail "the driverless queue"
  # shellcheck disable=SC2154
  lpadmin -p "$TEXT_QUEUE" -E -v "ipp://localhost:$PORT_text/ipp/print" 2>/dev/null ||
    fail "the text-only queue"
  lpadmin -p "$RAW_EV_QUEUE" -E -v "ipp://localhost:$PORT_ev/ipp/print" 2>/dev/null ||
    fail "the pass-through queue to the driverless printer"
}

stop_driverless_printers() {
  local pidfile
  for pidfile in "$D"/run/ipp-*.pid; do
    [ -f "$pidfile" ] || continue
    kill -TERM "$(cat "$pidfile")" 2>/dev/null || true
    rm -f "$pidfile"
  done
  if [ -n "${DBUS_PID:-}" ]; then kill -TERM "$DBUS_PID" 2>/dev/null || true; fi
  DBUS_PID=
}

# The documents printer NAME has received, oldest first (the .prn files
# are what the print command wrote).
received_documents() { ls -1tr "$D/ipp/$1" 2>/dev/null | grep -v '\.prn$' || true; }
document_count() { received_documents "$1" | grep -c . || true; }

# Jobs still pending, held or processing on printer NAME (ippeveprinter's
# own list, not cupsd's).
printer_jobs_left() {
  local port_var="PORT_$1"
  ipptool -tv "ipp://localhost:${!port_var}/ipp/print" get-jobs.test 2>/dev/null |
    grep -Eo 'job-state \(enum\) = [a-z-]+' | grep -Ev 'completed|canceled|aborted' || true
}

# Sourced by the printing tests: reading the screen of the program running
# in the test's private tmux server ($TMUX_SOCKET, session "vemo"), and
# waiting for it. The sourcing script defines fail().

# Polls a condition for up to ten seconds.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 200); do
    if "$@"; then return 0; fi
    sleep 0.05
  done
  fail "timed out waiting for $what"
}

screen() { tmux -L "$TMUX_SOCKET" capture-pane -p -t vemo; }
screen_has() { screen | grep -qF -- "$1"; }
screen_lacks() { ! screen_has "$1"; }

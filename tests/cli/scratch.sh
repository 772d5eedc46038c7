# Sourced by the command-line test scripts: runs them in a scratch directory
# of their own, removed at the end, and counts the failed checks.
# Usage: source scratch.sh; ... fail "what went wrong" ...; finish NAME
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
finish() {
  [ "$failures" -eq 0 ] && echo "$1: all checks passed"
  exit "$failures"
}

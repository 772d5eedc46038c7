#!/usr/bin/env bash
# The command line: --help and --version succeed, anything else is a usage
# error, and without a terminal vemo refuses to start and touches no file.
set -u
vemo=$1
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cd "$dir"
failures=0
check() {  # check NAME EXPECTED_STATUS ACTUAL_STATUS
  if [ "$2" != "$3" ]; then echo "FAIL: $1: exit $3, expected $2"; failures=$((failures + 1)); fi
}

"$vemo" --help >out 2>err; check "--help" 0 $?
grep -q '^Usage: vemo' out || { echo "FAIL: --help has no usage line"; failures=$((failures + 1)); }
"$vemo" --version >out 2>err; check "--version" 0 $?
grep -qE '^vemo [0-9]+\.[0-9]+' out || { echo "FAIL: --version prints '$(cat out)'"; failures=$((failures + 1)); }
for args in "--bogus" "extra" "--help --version"; do
  # shellcheck disable=SC2086
  "$vemo" $args >out 2>err; check "$args" 2 $?
  [ -s err ] && [ ! -s out ] || { echo "FAIL: '$args' should report on stderr only"; failures=$((failures + 1)); }
done
"$vemo" </dev/null >out 2>err; check "no terminal" 1 $?
grep -qx 'vemo: needs a terminal' err || { echo "FAIL: no-terminal message is '$(cat err)'"; failures=$((failures + 1)); }
[ ! -e VEMO.DAT ] || { echo "FAIL: VEMO.DAT was created without a terminal"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "cli: all checks passed"
exit "$failures"

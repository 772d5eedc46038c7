#!/usr/bin/env bash
# Runs every benchmark of the release build and prints its figures: first
# each Google Benchmark binary under build/release/bench/, then the
# whole-program harness in a pseudo-terminal. Builds nothing: `make bench`
# builds the release preset first.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
if [ ! -x "$build/vemo" ]; then
  echo "bench: no release build in $build; run 'make bench'" >&2
  exit 1
fi

# Debian's libbenchmark is optimised but built without NDEBUG, so each
# binary warns "Library was built as DEBUG": the library keeps its own
# assertions, while the code measured is this release build.
echo "note: the \"Library was built as DEBUG\" warning below is about Debian's"
echo "      libbenchmark, optimised but with its own assertions kept; the code"
echo "      measured is vemo's release build (-O3, NDEBUG)."
echo
status=0
while IFS= read -r binary; do
  echo "== $(basename "$binary")"
  "$binary" --benchmark_counters_tabular=false || status=1
  echo
done < <(find "$build/bench" -type f -executable -name 'bench_*' 2>/dev/null | sort)

echo "== floor_compare (Vemo against the floor program, 80 x 25, TERM=xterm-256color)"
if [ -x "$build/bench/floor" ]; then
  python3 "$root/bench/floor_compare.py" "$build/vemo" "$build/bench/floor" || status=1
else
  echo "no floor program in $build/bench; run 'make bench'"
  status=1
fi
echo
echo "== pty_bench (80 x 25, TERM=xterm-256color)"
python3 "$root/bench/pty_bench.py" "$build/vemo" || status=1
echo
echo "== terminal/measure (pointer moves and repaints per colour mode)"
python3 "$root/bench/terminal/measure.py" "$build/vemo" || status=1
echo
echo "== memory_bench (one 60 MB line: peak memory; load and save against the floor)"
python3 "$root/bench/memory_bench.py" "$build/vemo" "$build/bench/file_floor" || status=1
exit $status

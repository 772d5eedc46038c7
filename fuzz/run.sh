#!/usr/bin/env bash
# Builds one libFuzzer target with clang++ and runs it for a bounded time on
# its seed corpus and its kept regression inputs:
#   fuzz/run.sh TARGET SECONDS [BUILD_DIR]
# TARGET is line_reader, round_trip, key_decoder or compiled_terminfo.
# `make test` runs each for a few seconds; run one by hand for longer, e.g.
# fuzz/run.sh round_trip 600.
# A crash leaves its input in BUILD_DIR/crashes/; fix the fault and keep the
# input in fuzz/regressions/TARGET/ so every later run replays it.
set -euo pipefail
target=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${3:-$root/build/fuzz}
mkdir -p "$build/obj" "$build/crashes" "$build/corpus/$target"

flags=(-std=c++20 -g -O1 -fsanitize=fuzzer-no-link,address,undefined
       -fno-sanitize-recover=undefined -I "$root/src")
# The fuzzers run on the headless doubles: no OS code (platform/posix) is
# linked in.
sources=("$root"/src/platform/{keys,core,input,render}/*.cpp "$root"/src/platform/headless/*.cpp "$root"/src/store/*.cpp
         "$root"/src/platform/terminal/compiled_terminfo.cpp)

# The targets share one set of objects; ctest runs them side by side, so one
# build at a time.
exec 9>"$build/.lock"
flock 9
objects=()
for src in "${sources[@]}"; do
  obj="$build/obj/$(basename "$(dirname "$src")")_$(basename "${src%.cpp}").o"
  if [ ! -e "$obj" ] || [ "$src" -nt "$obj" ] ||
     [ -n "$(find "$(dirname "$src")" "$root/src" -maxdepth 3 -name '*.h' -newer "$obj" -print -quit)" ]; then
    clang++ "${flags[@]}" -c "$src" -o "$obj"
  fi
  objects+=("$obj")
done
binary="$build/${target}_fuzz"
if [ ! -e "$binary" ] || [ "$here/${target}_fuzz.cpp" -nt "$binary" ] ||
   [ -n "$(find "${objects[@]}" -newer "$binary" -print -quit)" ]; then
  clang++ "${flags[@]}" -fsanitize=fuzzer "$here/${target}_fuzz.cpp" "${objects[@]}" -o "$binary"
fi
flock -u 9

# Kept crash inputs first: each must pass on its own.
if [ -d "$here/regressions/$target" ] && [ -n "$(ls -A "$here/regressions/$target")" ]; then
  "$binary" -runs=0 "$here/regressions/$target"/*
fi
# Discoveries go to the build's corpus; the seed corpus in git stays small.
exec "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$build/crashes/${target}-" -print_final_stats=0 \
  "$build/corpus/$target" "$here/corpus/$target"

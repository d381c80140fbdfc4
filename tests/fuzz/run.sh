#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer)
# and runs each for a bounded time on a copy of its seed corpus.
#   tests/fuzz/run.sh [SECONDS_PER_TARGET] [BUILD_DIR]
# A finding stops the run with the target's report and leaves the crashing input in BUILD_DIR.
set -euo pipefail

seconds=${1:-20}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-/tmp/mox-fuzz}
mkdir -p "$build"

flags=(-std=c++17 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -I"$root/game" -I"$root/rules" -I"$root/common" -I"$root/server")
# The readers with the rest of the game's SDL-free sources, as the build lists them.
sources_of() {  # VARIABLE FOLDER
  sed -n "/^set($1 /{:a;/)/!{N;ba};p}" "$root/$2/sources.cmake" | sed "s/^set($1//; s/)//" |
    tr -s ' \n' '\n' | sed "/^$/d; s|^|$root/$2/|" | tr '\n' ' '
}
readers="$(sources_of MOX_RULES_SOURCES rules) $(sources_of MOX_READER_SOURCES game) $(sources_of MOX_COMMON_SOURCES common)"
declare -A sources=(
  [coordinates]="$readers"
  [players]="$readers"
  [win1252]="$root/common/win1252.cpp"
  [client_message]="$readers $root/server/client_message.cpp $root/server/server_message.cpp
                    $root/server/room.cpp"
)

status=0
for target in coordinates players win1252 client_message; do
  binary="$build/${target}_fuzz"
  # shellcheck disable=SC2086
  clang++ "${flags[@]}" "$here/${target}_fuzz.cpp" ${sources[$target]} -o "$binary"
  # The seeds stay untouched; new inputs go to a working corpus beside the binary.
  work="$build/corpus-$target"
  mkdir -p "$work"
  log="$build/$target.log"
  if (cd "$build" && "$binary" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 "$work" "$here/corpus/$target" >"$log" 2>&1); then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    echo "$target: ${runs:-?} executions in ${seconds} s, no finding"
  else
    echo "$target: FINDING"
    tail -n 60 "$log"
    status=1
  fi
done
exit $status

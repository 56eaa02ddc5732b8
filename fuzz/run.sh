#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for a bounded time
# from its committed seed corpus (fuzz/corpus/<target>). New inputs go to a
# scratch corpus, never into the committed one. A crash fails the run and
# leaves its input in build/fuzz/crashes/: once fixed, copy it into
# fuzz/corpus/<target>; every later fuzz run starts from it, and ctest's
# fuzz_replay_<target> replays it in the ordinary sanitizer build.
# Usage: fuzz/run.sh [seconds per target, default 45]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-45}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
mkdir -p build/fuzz/crashes
status=0
for target in card_file key_stream settings exchange key_bytes terminfo picture; do
  if [ ! -x "./build/fuzz/fuzz/${target}_fuzz" ]; then
    echo "== ${target}_fuzz: not built (a library it needs is missing), skipped"
    continue
  fi
  work="$(mktemp -d)"
  echo "== ${target}_fuzz: ${seconds} s"
  if ! ./build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -max_len=40000 -timeout=10 \
      -print_final_stats=1 -artifact_prefix=build/fuzz/crashes/${target}- \
      "$work" "fuzz/corpus/$target" 2>"build/fuzz/${target}.log"; then
    echo "${target}_fuzz FAILED; see build/fuzz/${target}.log and build/fuzz/crashes/"
    grep -E "fuzz check failed|ERROR|SUMMARY" "build/fuzz/${target}.log" | head -5 || true
    status=1
  fi
  grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "build/fuzz/${target}.log" | tail -2 || true
  rm -rf "$work"
done
exit $status

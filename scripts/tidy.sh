#!/bin/sh
# Runs clang-tidy with the checks of .clang-tidy over every source file of the
# build's compile_commands.json (program, tests and fuzz replays), in parallel,
# and fails on any finding. The build is only configured, not compiled.
#   scripts/tidy.sh [BUILD_DIR]    default build/tidy
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
build=${1:-build/tidy}

tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
if [ -z "$tidy" ]; then
  echo "tidy: clang-tidy is missing (Debian: clang-tidy; scripts/install-packages.sh --ci installs it)" >&2
  exit 1
fi
# Configured every time, so that a file added since the last run is listed.
if [ -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" >/dev/null
else
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug >/dev/null
fi

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
# CMake writes one '"file": "PATH",' line per translation unit; only this
# source folder's files are checked.
sed -n 's/^ *"file": "\(.*\)",*$/\1/p' "$build/compile_commands.json" | grep "^$src/" | sort -u >"$logs/files"
count=$(wc -l <"$logs/files")
# Each file's findings go to a log of its own, so parallel runs do not mix.
# shellcheck disable=SC2016
tr '\n' '\0' <"$logs/files" | xargs -0 -P "$(nproc)" -n 1 sh -c \
  '"$1" -p "$2" --quiet "$4" >"$3/$(echo "$4" | tr / _).log" 2>&1 || echo "$4" >>"$3/failed"' \
  tidy "$tidy" "$build" "$logs"

if [ -s "$logs/failed" ]; then
  # A header's finding shows once for every file that includes it: each once.
  cat "$logs"/*.log | grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error): ' | sed "s|^$src/||" | sort -u >&2 || true
  echo "tidy: findings in $(wc -l <"$logs/failed") of $count files (the full text: $tidy -p $build FILE)" >&2
  exit 1
fi
echo "tidy: $count files, no findings"

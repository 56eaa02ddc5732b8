#!/bin/sh
# Builds the coverage preset (g++ --coverage, no sanitizers), runs the whole
# test suite on it and prints gcovr's summary for the program's own code: the
# folders of LAYERS and the two programs' main, without the tests and their
# helpers (tests/, each folder's testing/), the fuzz targets and the
# benchmarks. The figure is for doc/reliability.md; no amount of it
# fails the run, a failing test does.
#   scripts/coverage.sh
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
build=build/coverage

if ! command -v gcovr >/dev/null 2>&1; then
  echo "coverage: gcovr is missing (Debian: gcovr; scripts/install-packages.sh --ci installs it)" >&2
  exit 1
fi
cmake --preset coverage >/dev/null
cmake --build --preset coverage
# Counts of an earlier run would add to this one's; the notes of a source
# that is gone (its object no longer built) would be read as a file missing.
find "$build" -name '*.gcda' -delete
ninja -C "$build" -t cleandead >/dev/null
find "$build" -name '*.gcno' | while read -r notes; do
  [ -e "${notes%.gcno}.o" ] || rm -f "$notes"
done
status=0
ctest --preset coverage || status=$?

# Branches that only an exception takes, or that the compiler added and no
# input can reach, are not counted.
gcovr --root "$src" --object-directory "$build" -j "$(nproc)" \
  --exclude '.*_test\.cpp$' --exclude '.*/testing/' --exclude "$src/tests/" --exclude "$src/fuzz/" --exclude "$src/bench/" \
  --exclude-throw-branches --exclude-unreachable-branches \
  --print-summary --output "$build/coverage.txt" "$build" | sed 's/^/coverage: /'
exit "$status"

#!/bin/sh
# Makes the pictures of the user's guide (doc/guide/labels.md) of the labels
# and the phone list again, into doc/, from a built test suite (default build/asan):
#   scripts/paper-pictures.sh [BUILD-FOLDER]
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/asan}
if [ ! -x "$build/orvan_paper_tests" ]; then
  echo "paper-pictures: no $build/orvan_paper_tests; build the tests first (cmake --preset asan && cmake --build --preset asan)" >&2
  exit 1
fi
mkdir -p doc
ORVAN_PICTURES_DIR="$PWD/doc" "$build/orvan_paper_tests" --gtest_filter='PaperPictures.*'
ls -l doc/labels.png doc/phone-list.png

#!/bin/sh
# Installs the Debian packages that building orvan needs and that are not
# installed yet; as root directly, as any other user through sudo.
#   scripts/install-packages.sh          the program alone
#   scripts/install-packages.sh --tests  also everything the test suite uses
#   scripts/install-packages.sh --ci     also valgrind, clang, clang-tidy and gcovr for .ci/run
#   scripts/install-packages.sh --bench  the program and the benchmark with its peers
#   scripts/install-packages.sh --package  the program and what cpack needs for its Debian package
set -eu

# libcsv-dev: the CSV reader of orvan-cards; libcairo2-dev, libfontconfig-dev,
# libfreetype-dev: its PDFs of labels and the phone list, set in a font of
# fonts-dejavu-core; libphonenumber-dev (with libprotobuf-dev, which it
# brings): whether two numbers, however written, are one, for its who and
# ring (the package's dependency on libphonenumber8 is found by CPack);
# libicu-dev, libabsl-dev: the static archives of what libphonenumber uses,
# which the release build of orvan-cards links (libicu-dev is no dependency
# of libphonenumber-dev).
build="g++ cmake ninja-build pkg-config libncurses-dev libcsv-dev libcairo2-dev libfontconfig-dev libfreetype-dev fonts-dejavu-core
  libphonenumber-dev libprotobuf-dev libicu-dev libabsl-dev"
# libgtest-dev: the unit tests; rolo: its example vCard file, imported by the
# tests; tmux, mawk: the real-terminal tests; groff-base,
# man-db: the manual pages; dpkg-dev, file: the Debian package (CPack);
# procps, util-linux: ps and setpriv; libclang-rt-14-dev: FuzzedDataProvider.h
# for replaying the fuzz corpora; python3, python3-vobject: independent
# readers of the vCard files orvan-cards writes; poppler-utils, qpdf: readers
# of its PDFs; locales: a Letter locale made for the paper-size test;
# ncurses-term: the terminfo entries beyond the common ones, every one of
# which the tests drive; radicale, vdirsyncer, khard: the CardDAV server, the
# sync program and the address book the sync is tested with, python3-bcrypt:
# the hashed password of the sync guide's radicale, strace: kills at the file
# operations of a real sync; stress-ng: a busy machine (stress-ng --cpu 0)
# beside the suite, which must pass under it as on a quiet one;
# python3-icalendar, calcurse, khal, remind: the readers of the birthday
# calendar.
# Essential packages (always installed, named so that the list is whole):
# ncurses-base (the common terminfo entries), ncurses-bin (tic for the tests'
# own entries), coreutils, diffutils (cmp, diff), libc-bin (getconf, the
# C.UTF-8 locale), bash, dash, grep, sed.
tests="libgtest-dev rolo tmux mawk groff-base man-db dpkg-dev file procps util-linux libclang-rt-14-dev python3 python3-vobject
  poppler-utils qpdf locales ncurses-term ncurses-base ncurses-bin coreutils diffutils libc-bin bash dash grep sed
  radicale vdirsyncer khard python3-bcrypt strace stress-ng python3-icalendar calcurse khal remind"
# clang-tidy: scripts/tidy.sh; gcovr: the coverage figure of scripts/coverage.sh;
# findutils (essential): their find and xargs.
ci="valgrind clang clang-tidy gcovr findutils"
# The benchmark: Google Benchmark for the engine figures, abook and rolo as
# the peers it measures the program against.
bench="libbenchmark-dev libgtest-dev abook rolo"
# The Debian package (cpack --preset release): CPack tells the programs from
# the other files with file (and stops without it), and dpkg-shlibdeps of
# dpkg-dev names the libraries' packages (without it the package would
# declare none).
package="dpkg-dev file"

case "${1:-}" in
  "") wanted=$build ;;
  --tests) wanted="$build $tests" ;;
  --ci) wanted="$build $tests $ci" ;;
  --bench) wanted="$build $bench" ;;
  --package) wanted="$build $package" ;;
  *)
    echo "usage: $0 [--tests | --ci | --bench | --package]" >&2
    exit 2
    ;;
esac

missing=""
for p in $wanted; do
  # Installed means dpkg's status says so, not merely that it was once known.
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = installed ] || missing="$missing $p"
done
if [ -z "$missing" ]; then
  echo "install-packages: all needed packages are installed"
  exit 0
fi

if [ "$(id -u)" -ne 0 ] && ! command -v sudo >/dev/null 2>&1; then
  echo "install-packages: missing:$missing" >&2
  echo "install-packages: run this as root, or install sudo, to install them" >&2
  exit 1
fi

as_root="$(dirname "$0")/as-root.sh"
echo "install-packages: installing$missing"
"$as_root" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
# $missing is a list of package names, split on purpose.
# shellcheck disable=SC2086
"$as_root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing </dev/null

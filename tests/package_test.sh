#!/usr/bin/env bash
# The install rules and the Debian package of the build folder that holds
# ORVAN: `cmake --install` into a scratch prefix, then `cpack -G DEB`, the
# package's declared dependencies, and the program run out of the package
# unpacked with `dpkg -x` into a scratch root. Both must carry the programs,
# every manual page and every topic of the user's guide.
# Usage: package_test.sh PATH-TO-ORVAN
set -u

ORVAN=$(realpath "${1:?usage: package_test.sh PATH-TO-ORVAN}")
BUILD=$(dirname "$ORVAN")
SOURCE=$(realpath "$(dirname "$0")/..")
for tool in dpkg-deb dpkg-shlibdeps file readelf; do
  if ! command -v "$tool" >/dev/null; then
    echo "package_test: skipped: $tool is not installed (scripts/install-packages.sh --tests installs it)"
    exit 77
  fi
done
if [ ! -f "$BUILD/CPackConfig.cmake" ]; then
  echo "package_test: $BUILD has no CPackConfig.cmake" >&2
  exit 1
fi

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILS=0
fail() {
  echo "FAIL: $*"
  FAILS=$((FAILS + 1))
}
pass() { echo "ok: $*"; }

# The pages the package must carry: every page of man/, in its section.
pages=()
for page in "$SOURCE"/man/*.[15]; do
  pages+=("share/man/man${page##*.}/$(basename "$page")")
done
[ ${#pages[@]} -ge 2 ] || fail "man/ holds ${#pages[@]} pages"
# The user's guide goes with them: every topic of doc/guide/ and its pictures.
guide=()
for topic in "$SOURCE"/doc/guide/*.md "$SOURCE"/doc/*.png; do
  case $topic in
    */doc/guide/*) guide+=("share/doc/orvan/guide/$(basename "$topic")") ;;
    *) guide+=("share/doc/orvan/$(basename "$topic")") ;;
  esac
done
[ -f "$SOURCE/doc/guide/README.md" ] || fail "doc/guide/ has no README.md"
programs=(bin/orvan)
grep -q '/bin/orvan-cards"' "$BUILD/cmake_install.cmake" && programs+=(bin/orvan-cards)

# cmake --install
if cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1; then
  for f in "${programs[@]}" "${pages[@]}" "${guide[@]}"; do
    [ -f "$WORK/prefix/$f" ] && pass "install: $f" || fail "install: no $f"
  done
  [ -x "$WORK/prefix/bin/orvan" ] && "$WORK/prefix/bin/orvan" --version | grep -q '^orvan ' &&
    pass "install: bin/orvan --version runs" || fail "install: bin/orvan --version"
else
  fail "cmake --install failed"
  cat "$WORK/install.log"
fi

# cpack -G DEB, into a scratch folder so that the build folder stays as it was
if ! (cd "$WORK" && cpack -G DEB --config "$BUILD/CPackConfig.cmake" -B "$WORK/pkg") >"$WORK/cpack.log" 2>&1; then
  fail "cpack -G DEB failed"
  cat "$WORK/cpack.log"
  exit 1
fi
debs=("$WORK"/pkg/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made ${#debs[@]} packages"
  exit 1
fi
DEB=${debs[0]}
pass "cpack made $(basename "$DEB")"

[ "$(dpkg-deb -f "$DEB" Package)" = orvan ] && pass "package name orvan" || fail "package name"
depends=$(dpkg-deb -f "$DEB" Depends)
# dpkg-shlibdeps names the packages of the shared libraries the programs
# use (cairo and fontconfig for orvan-cards; the terminal's description comes
# from libtinfo alone): in a build linked statically, libc's alone or none.
# The font is named by hand.
needed=$(for f in "${programs[@]}"; do readelf -d "$WORK/prefix/$f" 2>/dev/null; done | grep NEEDED)
wanted=(fonts-dejavu-core)
for pair in libc.so.6:libc6 libtinfo.so.6:libtinfo6 libstdc++.so.6:libstdc++6 libcairo.so.2:libcairo2 \
  libfontconfig.so.1:libfontconfig1; do
  case $needed in
    *"[${pair%%:*}]"*) wanted+=("${pair#*:}") ;;
  esac
done
[ ${#wanted[@]} -gt 1 ] || [ -n "$(file -L "$WORK/prefix/bin/orvan" | grep -i 'static')" ] ||
  fail "no shared library found among the programs' needs"
for lib in "${wanted[@]}"; do
  case ", $depends" in
    *", $lib "* | *", $lib,"* | *", $lib") pass "depends on $lib" ;;
    *) fail "Depends lacks $lib: $depends" ;;
  esac
done
# The terminal's description needs libtinfo alone, not the curses library.
case "$depends" in
  *libncurses*) fail "Depends names a curses library: $depends" ;;
  *) pass "no curses library among the dependencies" ;;
esac

dpkg -x "$DEB" "$WORK/root"
for f in "${programs[@]}" "${pages[@]}" "${guide[@]}"; do
  [ -f "$WORK/root/usr/$f" ] && pass "package: /usr/$f" || fail "package: no /usr/$f"
done
[ -f "$WORK/root/usr/share/doc/orvan/copyright" ] && pass "package: copyright" ||
  fail "package: no /usr/share/doc/orvan/copyright"
version=$(ASAN_OPTIONS=detect_leaks=0 "$WORK/root/usr/bin/orvan" --version)
status=$?
if [ $status -eq 0 ] && [ "$version" = "$("$ORVAN" --version)" ]; then
  pass "the unpacked orvan runs: $version"
else
  fail "the unpacked orvan --version gave status $status: $version"
fi
# The pages render from the package as man shows them.
if command -v man >/dev/null; then
  for f in "${pages[@]}"; do
    out=$(MANWIDTH=80 man -l "$WORK/root/usr/$f" 2>&1 | head -5)
    case "$out" in
      *NAME*) pass "man -l /usr/$f" ;;
      *) fail "man -l /usr/$f: $out" ;;
    esac
  done
fi

[ $FAILS -eq 0 ] && echo "package_test: all passed" || echo "package_test: $FAILS failed"
[ $FAILS -eq 0 ]

#!/usr/bin/env bash
# The manual pages: every page of man/ renders with groff without a single
# warning, orvan(1) names every option, environment variable and file that
# `orvan --help` names, and orvan(5) has a section for each file.
# Usage: manual_test.sh PATH-TO-ORVAN
set -u

ORVAN=${1:?usage: manual_test.sh PATH-TO-ORVAN}
MAN=$(realpath "$(dirname "$0")/../man")
if ! command -v groff >/dev/null; then
  echo "manual_test: groff is not installed (scripts/install-packages.sh --tests installs groff-base)" >&2
  exit 1
fi
FAILS=0
fail() {
  echo "FAIL: $*"
  FAILS=$((FAILS + 1))
}
pass() { echo "ok: $*"; }

pages=("$MAN"/*.[1-9])
[ -f "$MAN/orvan.1" ] && [ -f "$MAN/orvan.5" ] || fail "man/ lacks orvan.1 or orvan.5"
for page in "${pages[@]}"; do
  name=$(basename "$page")
  # -ww: every warning; -z: no output, so anything printed is a warning.
  # Both groff's default device and the one man uses on a UTF-8 terminal.
  for device in ps utf8; do
    out=$(groff -man -ww -z -T"$device" "$page" 2>&1)
    rc=$?
    if [ $rc -eq 0 ] && [ -z "$out" ]; then pass "$name renders without a warning (-T$device)"; else
      fail "$name: groff -T$device status $rc"
      printf '%s\n' "$out"
    fi
  done
  grep -m1 "^\.TH" "$page" | sed -e 's/\\-/-/g' -e 's/"//g' | grep -qi "^\.TH ${name%.*} " ||
    fail "$name: .TH does not name ${name%.*}"
done

# orvan(1) as text, with the roff escapes of hyphens and fonts taken out.
text() { sed -e 's/\\-/-/g' -e 's/\\f[BIRP]//g' -e 's/\\&//g' -e 's/\\%//g' "$1"; }
manual=$(text "$MAN/orvan.1")
synopsis=$(printf '%s\n' "$manual" | sed -n '/^\.SH SYNOPSIS/,/^\.SH/p')
help=$("$ORVAN" --help) || fail "orvan --help ended with a failure"
[ -n "$help" ] || fail "orvan --help printed nothing"

# The options: every -x and --word of the help, in the synopsis or OPTIONS.
options=$(printf '%s\n' "$help" | grep -oE '(^|[[ |(])--?[a-zA-Z][-a-zA-Z]*' | sed 's/^[[ |(]//' | sort -u)
[ -n "$options" ] || fail "no options found in --help"
for opt in $options; do
  if printf '%s\n' "$manual" | sed -n '/^\.SH OPTIONS/,/^\.SH/p' | grep -qF -- "$opt"; then
    pass "option $opt is described"
  else fail "option $opt of --help is not under OPTIONS in orvan.1"; fi
  printf '%s\n' "$synopsis" | grep -qF -- "$opt" && pass "option $opt is in the synopsis" ||
    fail "option $opt of --help is not in the synopsis of orvan.1"
done
# The usage lines and the synopsis name the same options.
usage_options=$(printf '%s\n' "$help" | grep -E '^ *(Usage: )?orvan ' | grep -oE -- '--?[a-zA-Z][-a-zA-Z]*' | sort -u)
synopsis_options=$(printf '%s\n' "$synopsis" | grep -oE -- '--?[a-zA-Z][-a-zA-Z]*' | sort -u)
[ "$usage_options" = "$synopsis_options" ] && pass "the synopsis matches the usage lines" ||
  fail "usage lines name [$(echo $usage_options)], the synopsis [$(echo $synopsis_options)]"

# The environment variables, under ENVIRONMENT.
environment=$(printf '%s\n' "$manual" | sed -n '/^\.SH ENVIRONMENT/,/^\.SH/p')
for var in $(printf '%s\n' "$help" | grep -oE '\b(ORVAN_[A-Z0-9_]+|ESCDELAY)\b' | sort -u); do
  printf '%s\n' "$environment" | grep -q "^\.B $var\$" && pass "environment $var" ||
    fail "$var of --help has no entry under ENVIRONMENT in orvan.1"
done
# The files, under FILES of orvan(1) and as sections of orvan(5).
files=$(printf '%s\n' "$manual" | sed -n '/^\.SH FILES/,/^\.SH/p')
formats=$(text "$MAN/orvan.5")
for f in DBASE-01.REC FILE-NUM.DAT L-MARGIN.DAT TEL-OPT.DAT R-Z-FILE.TMP; do
  printf '%s\n' "$files" | grep -q "^\.B $f\$" && pass "file $f in orvan.1" ||
    fail "$f has no entry under FILES in orvan.1"
  printf '%s\n' "$formats" | grep -q "^\.SH $f\$" && pass "file $f in orvan.5" ||
    fail "$f has no section in orvan.5"
done
for f in $(printf '%s\n' "$help" | grep -oE '\b[A-Z]+-[A-Z0-9]+\.[A-Z]{3}\b' | sort -u); do
  printf '%s\n' "$files" | grep -qF "$f" || fail "$f of --help is not under FILES in orvan.1"
done

[ $FAILS -eq 0 ] && echo "manual_test: all passed" || echo "manual_test: $FAILS failed"
[ $FAILS -eq 0 ]

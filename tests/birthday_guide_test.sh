#!/usr/bin/env bash
# The birthday guide (doc/guide/birthdays.md) run as written after the sync
# guide (doc/guide/sync.md), by an unprivileged account with a home folder
# of its own: every `sh` block of both in order, in one shell, with a card
# file of birthdays (a year, no year, 29 February, 31 December, 1 January, a
# card without a name) made between them. The server's calendar then has
# every birthday on its day; the guide's line run again changes no event.
# The Radicale the guide starts is stopped by its process id.
# Usage: birthday_guide_test.sh PATH-TO-ORVAN (orvan-cards beside it)
set -u

ORVAN=$(realpath "${1:?usage: birthday_guide_test.sh PATH-TO-ORVAN}")
SOURCE=$(realpath "$(dirname "$0")/..")
NAME=birthday_guide_test
. "$SOURCE/tests/support/guide_account.sh"

# The sh blocks of the two guides, a file each, as they are written there.
guide_blocks sync birthdays
check "the birthday guide has its blocks" [ "$(ls "$WORK"/block*-birthdays.sh | wc -l)" -ge 2 ]

# The cards, made after the sync guide's first block made the card folder.
. "$SOURCE/tests/support/birthday_set.sh"
birthday_set "$WORK/set.vcf"
chmod 644 "$WORK/set.vcf"
script=$WORK/run.sh
{
  echo 'set -e'
  for f in "$WORK"/block*.sh; do
    echo ". '$f'"
    case $f in *block01-sync.sh) echo "orvan-cards --dir ~/orvan import '$WORK/set.vcf' >/dev/null" ;; esac
  done
} >"$script"
chmod 644 "$WORK"/*.sh
if as_user ". '$script'" >"$WORK/guide.log" 2>&1; then pass "the guides run as written"; else
  fail "the guides run as written:"
  tail -30 "$WORK/guide.log"
fi

dav() { as_user "CALDAV_AUTH=\"\$(id -un):\$(cat ~/.config/vdirsyncer/password)\" $PY '$SOURCE/tests/support/caldav.py' $1 \"http://localhost:\$PORT/\$(id -un)/birthdays/\" ${2:-}"; }
expected=$(birthday_days)
same "the server's calendar has every birthday on its day" "$expected" \
  "$(dav days '20270101 20310101' | sort)"
before=$(dav list | sort)
check "six events on the server" [ "$(printf '%s\n' "$before" | grep -c .)" = 6 ]
last=$(ls "$WORK"/block*-birthdays.sh | tail -1)
if as_user ". '$last'" >"$WORK/again.log" 2>&1; then pass "the guide's line again"; else
  fail "the guide's line again: $(tail -5 "$WORK/again.log")"
fi
same "no event changed on the server" "$before" "$(dav list | sort)"

if [ "$FAILS" -eq 0 ]; then
  echo "birthday_guide_test: all passed"
  exit 0
fi
echo "birthday_guide_test: $FAILS failed"
exit 1

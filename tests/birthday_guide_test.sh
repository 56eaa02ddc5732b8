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
vc() { printf 'BEGIN:VCARD\r\nVERSION:4.0\r\n%sTEL;TYPE=home:%s\r\nBDAY:%s\r\nEND:VCARD\r\n' "$1" "$2" "$3"; }
{
  vc 'N:SMITH;JOHN;Q;;\r\nFN:JOHN Q SMITH\r\n' 555-0101 19620315
  vc 'N:NOYEAR;ANNA;;;\r\nFN:ANNA NOYEAR\r\n' 555-0102 --0704
  vc 'N:LEAP;LEO;;;\r\nFN:LEO LEAP\r\n' 555-0103 19640229
  vc 'N:LAST;DAY;;;\r\nFN:DAY LAST\r\n' 555-0104 19991231
  vc 'N:FIRST;DAY;;;\r\nFN:DAY FIRST\r\n' 555-0105 20010101
  vc '' 555-0106 19801009
} | sed 's/\\r\\n/\r\n/g' >"$WORK/set.vcf"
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
expected=""
for y in 2027 2028 2029 2030; do
  leap=28
  [ "$y" = 2028 ] && leap=29
  expected+="$y-01-01 Birthday: FIRST, DAY
$y-02-$leap Birthday: LEAP, LEO
$y-03-15 Birthday: SMITH, JOHN Q
$y-07-04 Birthday: NOYEAR, ANNA
$y-10-09 Birthday: (no name)
$y-12-31 Birthday: LAST, DAY
"
done
same "the server's calendar has every birthday on its day" "$(printf '%s' "$expected" | sort)" \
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

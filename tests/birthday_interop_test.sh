#!/usr/bin/env bash
# The birthday calendar through the real programs: the cards' calendar
# folder (export --format ics --vdir) synced by vdirsyncer to a calendar of
# Debian's radicale, read back with CalDAV queries (the server's own
# time-range search, and every event's rule expanded by python3-icalendar),
# read by khal from the folder and by calcurse from the calendar file; all
# of them give every birthday of the set on its day. A second export
# changes no event on the server. The radicale runs on a free localhost
# port with its storage in a temporary folder and is stopped by its id.
# Usage: birthday_interop_test.sh PATH-TO-ORVAN (orvan-cards beside it)
set -u

ORVAN=$(realpath "${1:?usage: birthday_interop_test.sh PATH-TO-ORVAN}")
CARDS_BIN=$(dirname "$ORVAN")/orvan-cards
HERE=$(dirname "$(realpath "$0")")
PY=/usr/bin/python3
for tool in radicale vdirsyncer khal calcurse $PY; do
  if ! command -v "$tool" >/dev/null; then
    echo "birthday_interop_test: $tool is not installed (scripts/install-packages.sh --tests); skipped"
    exit 77
  fi
done
WORK=$(mktemp -d)
RADICALE=""
cleanup() {
  if [ -n "$RADICALE" ]; then
    kill "$RADICALE" 2>/dev/null
    wait "$RADICALE" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP

. "$(dirname "$0")/support/checks.sh"
cards() { ASAN_OPTIONS=detect_leaks=0 "$CARDS_BIN" --dir "$WORK/cards" "$@"; }
dav() { $PY "$HERE/support/caldav.py" "$@"; }
export SOURCE_DATE_EPOCH=1798459200  # 2026-12-27 12:00 UTC

# The set: a year, no year, 29 February, 31 December, 1 January, a card
# without a name.
mkdir -p "$WORK/cards" "$WORK/storage" "$WORK/status"
. "$HERE/support/birthday_set.sh"
birthday_set "$WORK/set.vcf"
cards import "$WORK/set.vcf" >"$WORK/import.log" 2>&1 || fail "import of the set: $(cat "$WORK/import.log")"

expected=$(birthday_days)

# The calendar folder, synced to the server.
PORT=$($PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
radicale --config "" -H "127.0.0.1:$PORT" --storage-filesystem-folder="$WORK/storage" --auth-type none \
  >"$WORK/radicale.log" 2>&1 &
RADICALE=$!
URL="http://127.0.0.1:$PORT/test/birthdays/"
wait_until "dav mkcalendar $URL 2>/dev/null" 20 || fail "radicale did not start: $(cat "$WORK/radicale.log")"
cat >"$WORK/vdirsyncer.conf" <<EOF
[general]
status_path = "$WORK/status/"

[pair birthdays]
a = "birthdays_local"
b = "birthdays_server"
collections = null
conflict_resolution = "a wins"

[storage birthdays_local]
type = "filesystem"
path = "$WORK/calendar/"
fileext = ".ics"

[storage birthdays_server]
type = "caldav"
url = "$URL"
username = "test"
password = "test"
EOF
vsync() { vdirsyncer -c "$WORK/vdirsyncer.conf" "$@" >"$WORK/vsync.log" 2>&1 || fail "vdirsyncer $*: $(cat "$WORK/vsync.log")"; }

check "export --format ics --vdir makes the folder" cards export --format ics --vdir "$WORK/calendar" 2>"$WORK/export.log"
check "six files in the folder" [ "$(ls "$WORK/calendar" | wc -l)" = 6 ]
vsync discover
vsync sync
same "the server's events, expanded over 2027 to 2030, fall on every birthday" \
  "$expected" "$(dav days "$URL" 20270101 20310101 | sort)"

# The server's own recurrence search: 29 February in 2028 alone, 28
# February in the other years; a year-less birthday too.
n_on() { dav uids "$URL" "$1" "$2" | wc -l; }
check "one birthday on 28 February 2027 (the 29th's)" [ "$(n_on 20270228 20270301)" = 1 ]
check "none on 28 February 2028" [ "$(n_on 20280228 20280229)" = 0 ]
check "one on 29 February 2028" [ "$(n_on 20280229 20280301)" = 1 ]
check "one on 4 July 2029 (no year)" [ "$(n_on 20290704 20290705)" = 1 ]
check "31 December and 1 January across the year's end" [ "$(n_on 20291231 20300102)" = 2 ]

# The events keep the cards' own UIDs, and a second export changes none.
card_uids=$(cards export 2>/dev/null | tr -d '\r' | sed -n 's/^UID:\(urn:uuid:\)\{0,1\}\(.*\)$/\2-birthday/p' | sort)
server_uids=$(dav uids "$URL" 20270101 20280101 | sort)
same "every event's UID is its card's UID" "$card_uids" "$server_uids"
before=$(dav list "$URL" | sort)
files_before=$(cd "$WORK/calendar" && md5sum ./* | sort)
cards export --format ics --vdir "$WORK/calendar" >"$WORK/again.log" 2>&1 || fail "second export: $(cat "$WORK/again.log")"
check "the second export writes no file" grep -q "(0 files written or removed)" "$WORK/again.log"
same "the folder's files are as they were" "$files_before" "$(cd "$WORK/calendar" && md5sum ./* | sort)"
vsync sync
same "the server's events are the same after a second export and sync" "$before" "$(dav list "$URL" | sort)"

# khal reads the folder; calcurse the calendar file.
mkdir -p "$WORK/khal"
cat >"$WORK/khal.conf" <<EOF
[calendars]
[[birthdays]]
path = $WORK/calendar/
[locale]
dateformat = %Y-%m-%d
longdateformat = %Y-%m-%d
datetimeformat = %Y-%m-%d %H:%M
longdatetimeformat = %Y-%m-%d %H:%M
[sqlite]
path = $WORK/khal/khal.db
EOF
same "khal lists every birthday of the folder on its day" "$expected" \
  "$(HOME=$WORK khal -c "$WORK/khal.conf" list --format '{start-date} {title}' --day-format '' 2027-01-01 2030-12-31 </dev/null | sed '/^$/d' | sort)"
cards export -o "$WORK/birthdays.ics" 2>/dev/null || fail "export -o birthdays.ics"
calcurse -D "$WORK/cc" -i "$WORK/birthdays.ics" >/dev/null 2>&1 </dev/null || fail "calcurse -i"
same "calcurse lists every birthday of the file on its day" "$expected" \
  "$(calcurse -D "$WORK/cc" -Q --from 01/01/2027 --to 12/31/2030 </dev/null | mawk '
    /^[0-9][0-9]\/[0-9][0-9]\/[0-9][0-9]:$/ { split($0, d, /[\/:]/); day = "20" d[3] "-" d[1] "-" d[2]; next }
    /^ \* / { sub(/^ \* /, ""); print day, $0 }' | sort)"

if [ "$FAILS" -eq 0 ]; then
  echo "birthday_interop_test: all passed"
  exit 0
fi
echo "birthday_interop_test: $FAILS failed"
exit 1

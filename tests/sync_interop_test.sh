#!/usr/bin/env bash
# The cards in sync with a CardDAV server through the real programs:
# Debian's radicale as the server, vdirsyncer between it and a vdir, khard
# on the vdir, orvan itself in a private tmux server at 80 x 25, and
# orvan-cards sync between the vdir and the card file. Every radicale runs
# on a free localhost port with its storage in a temporary folder and is
# stopped by its process id.
# Usage: sync_interop_test.sh PATH-TO-ORVAN (orvan-cards beside it)
set -u

ORVAN=$(realpath "${1:?usage: sync_interop_test.sh PATH-TO-ORVAN}")
CARDS_BIN=$(dirname "$ORVAN")/orvan-cards
HERE=$(dirname "$(realpath "$0")")
PY=/usr/bin/python3
for tool in radicale vdirsyncer khard tmux strace $PY; do
  if ! command -v "$tool" >/dev/null; then
    echo "sync_interop_test: $tool is not installed (scripts/install-packages.sh --tests); skipped"
    exit 77
  fi
done
unset TMUX
WORK=$(mktemp -d)
SOCK="orvan-sync-$$"
SERVERS=()
SOCKET_PATH=""
T() { tmux -L "$SOCK" "$@"; }
cleanup() {
  for pid in "${SERVERS[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  T kill-server 2>/dev/null
  [ -n "$SOCKET_PATH" ] && rm -f "$SOCKET_PATH"
  rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP

. "$(dirname "$0")/support/checks.sh"

dav() { $PY "$HERE/support/carddav.py" "$@"; }
free_port() { $PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# setup NAME: a card folder D/cards, a vdir D/vdir, a radicale with an empty
# address book at URL, and vdirsyncer and khard configured on them.
setup() {
  D=$WORK/$1
  mkdir -p "$D/cards" "$D/storage" "$D/status"
  local port
  port=$(free_port)
  radicale --config "" -H "127.0.0.1:$port" --storage-filesystem-folder="$D/storage" --auth-type none \
    >"$D/radicale.log" 2>&1 &
  RADICALE=$!
  SERVERS+=("$RADICALE")
  URL="http://127.0.0.1:$port/test/contacts/"
  wait_until "dav mkcol $URL 2>/dev/null" 20 || fail "$1: radicale did not start: $(cat "$D/radicale.log")"
  cat >"$D/vdirsyncer.conf" <<EOF
[general]
status_path = "$D/status/"

[pair contacts]
a = "phone_book"
b = "server"
collections = null

[storage phone_book]
type = "filesystem"
path = "$D/vdir/"
fileext = ".vcf"

[storage server]
type = "carddav"
url = "$URL"
username = "test"
password = "test"
EOF
  cat >"$D/khard.conf" <<EOF
[addressbooks]
[[orvan]]
path = $D/vdir/

[general]
default_action = list
editor = /bin/false
merge_editor = /bin/false
EOF
}
stop_server() {
  kill "$RADICALE"
  wait "$RADICALE" 2>/dev/null
}

# The two syncs. osync keeps its report in D/osync.out and D/osync.err.
osync() { "$CARDS_BIN" --dir "$D/cards" sync "$D/vdir" >"$D/osync.out" 2>"$D/osync.err"; }
vsync() {
  if [ ! -e "$D/status/discovered" ]; then
    vdirsyncer -c "$D/vdirsyncer.conf" discover >"$D/vsync.log" 2>&1 || fail "vdirsyncer discover: $(cat "$D/vsync.log")"
    touch "$D/status/discovered"
  fi
  vdirsyncer -c "$D/vdirsyncer.conf" sync >"$D/vsync.log" 2>&1 || fail "vdirsyncer sync: $(cat "$D/vsync.log")"
}

# The server's cards, fetched into D/server (one file each).
fetch_server() {
  rm -rf "$D/server"
  mkdir "$D/server"
  dav dump "$URL" "$D/server"
}
# Cards as lines without their slot, sorted: of the card file, or of a
# folder of vCard files.
card_lines() { "$CARDS_BIN" --dir "$D/cards" list | cut -c7- | sort; }
folder_lines() { "$CARDS_BIN" list "$1" 2>/dev/null | cut -c7- | sort; }
uids_in() { cat "$1"/*.vcf 2>/dev/null | tr -d '\r' | grep '^UID:' | sort; }
# The href of the server's card with this last name, as last fetched.
href_of() {
  basename "$(grep -l "^N:$1;" "$D"/server/*.vcf | head -1)"
}
etag_of() { dav list "$URL" | awk -v h="$1" '$1 == h { print $2 }'; }
# put_edited HREF SED-SCRIPT: the server's card changed as a phone would.
put_edited() {
  dav get "$URL" "$1" | sed "$2" | dav put "$URL" "$1" "$(etag_of "$1")"
}

# ---- orvan in tmux ---------------------------------------------------------
T -f /dev/null new-session -d -s orvan -x 80 -y 25 "sleep 100000"
SOCKET_PATH=$(T display -p '#{socket_path}')
T set -g escape-time 10
screen_text() { T capture-pane -p -t orvan:0; }
screen_has() { screen_text | grep -qF -- "$1"; }
key() { T send-keys -t orvan:0 "$@"; }
text() { T send-keys -t orvan:0 -l "$1"; }
# Starts orvan on D/cards and waits for the card screen.
orvan_start() {
  rm -f "$D/orvan.status"
  T respawn-pane -k -t orvan:0 "cd '$D/cards' && ORVAN_SOUND=off '$ORVAN'; echo \$? >'$D/orvan.status'; sleep 100000"
  wait_until "screen_has '(SPACE BAR)'" || fail "orvan: no splash screen"
  key " "
  wait_until "screen_has 'S = START NOW'" || fail "orvan: no start-up choice"
  key S
  wait_until "! screen_has 'S = START NOW'" || fail "orvan: no notice after the start-up choice"
  key " "
  wait_until "screen_has 'TO SELECT A CARD'" || fail "orvan: no card screen"
}
# Waits for the card screen after a command.
orvan_ready() { wait_until "screen_has 'TO SELECT A CARD'" || fail "orvan: the card screen did not come back"; }
orvan_add() {  # HOME-PHONE LAST FIRST
  key A
  wait_until "screen_has 'ADD A NEW CARD'" || fail "orvan: no add mode"
  text "$1"
  key Tab
  key Tab
  text "$2"
  key Tab
  text "$3"
  key Enter
  orvan_ready
}
# Moves to the card with this last name (from the first card) and checks it is shown.
orvan_goto() {
  key Home
  local i
  for i in $(seq 130); do
    screen_text | grep -qF "LAST: $1 " && return 0
    key Down
    sleep 0.05
  done
  return 1
}
orvan_quit() {
  key Escape
  wait_until "screen_has 'T H E   E N D'" || fail "orvan: no farewell screen"
  key " "
  wait_until "[ -s '$D/orvan.status' ]" || fail "orvan did not end"
  [ "$(cat "$D/orvan.status")" = 0 ] || fail "orvan ended with status $(cat "$D/orvan.status")"
}

# ---- Cards made in orvan go to the server, come back the same ---------------
setup main
orvan_start
orvan_add 555-010-0101 ADAMS ANN
orvan_add 555-020-0202 BAKER BOB
orvan_add 555-030-0303 CLARK CAROL
orvan_add 555-040-0404 DAVIS DAN
orvan_add 555-050-0505 EVANS EVE
orvan_quit
check "orvan-cards sync: five cards out" osync
check "the report names them" grep -q "5 to the vdir (5 new" "$D/osync.out"
vsync
fetch_server
same "the server holds every card, equal after the round trip" "$(folder_lines "$D/server")" "$(card_lines)"
same "the same UIDs on the server as in the vdir" "$(uids_in "$D/server")" "$(uids_in "$D/vdir")"
check "five cards on the server" [ "$(ls "$D/server" | wc -l)" = 5 ]

# khard on the same folder.
khard -c "$D/khard.conf" list >"$D/khard.list" 2>&1
for name in ADAMS BAKER CLARK DAVIS EVANS; do
  check "khard list shows $name" grep -q "$name" "$D/khard.list"
done
khard -c "$D/khard.conf" show BAKER >"$D/khard.show" 2>&1
check "khard show gives BAKER's phone" grep -q "555-020-0202" "$D/khard.show"

# ---- An edit on the server comes back, shown by orvan -----------------------
fetch_server
baker=$(href_of BAKER)
put_edited "$baker" 's/555-020-0202/555-020-9999/; s/^END:VCARD/EMAIL:bob@example.org\r\nEND:VCARD/'
vsync
check "orvan-cards sync after the server's edit" osync
check "the report names the change" grep -q 'HomePhone: "555-020-0202" becomes "555-020-9999"' "$D/osync.out"
check "DBASE-01.REC holds the new number" grep -q "BAKER.*555-020-9999" <(card_lines)
orvan_start
check "orvan shows BAKER" orvan_goto BAKER
check "orvan shows the new number" screen_has "555-020-9999"
# ---- A deletion in orvan reaches the server ---------------------------------
orvan_goto CLARK
key D
wait_until "screen_has 'ARE YOU SURE'" || fail "orvan: no delete question"
key y
orvan_ready
orvan_quit
check "orvan-cards sync after the deletion in orvan" osync
vsync
fetch_server
check "CLARK is gone from the server" bash -c "! grep -q '^N:CLARK;' '$D'/server/*.vcf"
check "BAKER's e-mail address stays on the server" grep -q "bob@example.org" "$D/server/$baker"
# ---- A deletion on the server reaches the card file -------------------------
fetch_server
dav delete "$URL" "$(href_of DAVIS)"
vsync
check "orvan-cards sync after the deletion on the server" osync
check "DAVIS is gone from DBASE-01.REC" bash -c "! '$CARDS_BIN' --dir '$D/cards' list | grep -q DAVIS"
same "both sides hold the same three cards" "$(card_lines)" "$(
  fetch_server
  folder_lines "$D/server"
)"

# ---- A conflict: the card file's version wins, the other is kept ------------
orvan_start
orvan_goto ADAMS
key E
wait_until "screen_has 'EDITING A CARD'" || fail "orvan: no edit mode"
text 555-010-7777
key Enter
orvan_ready
orvan_quit
fetch_server
put_edited "$(href_of ADAMS)" 's/555-010-0101/555-010-8888/'
vsync
check "orvan-cards sync of a card changed on both sides" osync
check "the report names the conflict and the kept copy" grep -q "conflict: card 1 (ADAMS, ANN)" "$D/osync.out"
copy=$(sed -n 's/.*the vdir.s is kept as //p' "$D/osync.out")
check "the server's version is kept in the vdir" grep -q "555-010-8888" "$copy"
vsync
fetch_server
check "the server has the card file's version" grep -q "555-010-7777" "$D"/server/*.vcf
check "and not its own" bash -c "! grep -q '555-010-8888' '$D'/server/*.vcf"
check "nor the kept copy as a card" [ "$(ls "$D/server" | wc -l)" = 3 ]

# ---- Nothing changed: nothing moves ------------------------------------------
etags=$(dav list "$URL" | sort)
check "a repeated orvan-cards sync" osync
check "finds nothing to do" grep -q "nothing to do" "$D/osync.out"
vsync
check "vdirsyncer moves nothing" bash -c "! grep -Eq 'Copying|Updating|Deleting' '$D/vsync.log'"
same "the server's cards unchanged" "$(dav list "$URL" | sort)" "$etags"

# ---- The path that once emptied the server: sync, export again, sync ---------
"$CARDS_BIN" --dir "$D/cards" export --vdir "$D/vdir" 2>/dev/null
"$CARDS_BIN" --dir "$D/cards" export -o "$D/all.vcf" 2>/dev/null
vsync
check "orvan-cards sync after the exports" osync
vsync
same "every card still on the server" "$(
  fetch_server
  folder_lines "$D/server"
)" "$(card_lines)"
stop_server

# ---- A first sync of 126 cards -----------------------------------------------
setup big
for i in $(seq 1 126); do
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nN:CARD%03d;First;;;\r\nFN:First CARD%03d\r\nTEL;TYPE=HOME:555-100-%04d\r\nEND:VCARD\r\n' \
    "$i" "$i" "$i"
done >"$D/126.vcf"
"$CARDS_BIN" --dir "$D/cards" import "$D/126.vcf" >/dev/null 2>&1
check "orvan-cards sync of 126 cards" osync
check "126 cards to the vdir" grep -q "126 to the vdir (126 new" "$D/osync.out"
vsync
fetch_server
check "126 cards on the server" [ "$(ls "$D/server" | wc -l)" = 126 ]
same "the server's 126 cards are the card file's" "$(folder_lines "$D/server")" "$(card_lines)"
etags=$(dav list "$URL" | sort)
osync
vsync
check "a second round changes nothing" bash -c "grep -q 'nothing to do' '$D/osync.out' && ! grep -Eq 'Copying|Updating|Deleting' '$D/vsync.log'"
same "the server's 126 cards unchanged" "$(dav list "$URL" | sort)" "$etags"
stop_server

# ---- Kills at many points of a sync --------------------------------------------
# Each round changes both sides (a card edited, one deleted and one added on
# the server; a card edited and one added in the card file), fetches the
# server's changes, and kills orvan-cards sync at a file operation; the next
# sync finishes, and both sides hold the same cards, each once.
setup kills
for i in $(seq 1 30); do
  printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nUID:start-%02d\r\nN:START%02d;;;;\r\nFN:START%02d\r\nTEL;TYPE=home:555-200-%04d\r\nEND:VCARD\r\n' \
    "$i" "$i" "$i" "$i"
done >"$D/start.vcf"
"$CARDS_BIN" --dir "$D/cards" import "$D/start.vcf" >/dev/null 2>&1
osync
vsync
expected=30
points=(fsync:1 renameat2:1 linkat:3 unlinkat:2 fsync:4 renameat:1 fsync:9 renameat2:2 linkat:12 renameat:2 fsync:20 unlinkat:9)
round=0
for point in "${points[@]}"; do
  round=$((round + 1))
  call=${point%:*}
  when=${point#*:}
  n=$(printf '%02d' "$round")
  fetch_server
  put_edited "$(href_of "START$n")" "s/555-200-00$n/555-299-00$n/"
  dav delete "$URL" "$(href_of "START$(printf '%02d' $((round + 12)))")"
  printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nUID:server-%s\r\nN:SERVER%s;;;;\r\nFN:SERVER%s\r\nEND:VCARD\r\n' "$n" "$n" "$n" |
    dav put "$URL" "server-$n.vcf" new
  mine=$(printf '%02d' $((round + 18)))
  printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nUID:start-%s\r\nN:START%s;;;;\r\nFN:START%s\r\nTEL;TYPE=home:555-288-00%s\r\nEND:VCARD\r\nBEGIN:VCARD\r\nVERSION:4.0\r\nUID:here-%s\r\nN:HERE%s;;;;\r\nFN:HERE%s\r\nEND:VCARD\r\n' \
    "$mine" "$mine" "$mine" "$n" "$n" "$n" "$n" >"$D/here.vcf"
  "$CARDS_BIN" --dir "$D/cards" import "$D/here.vcf" >/dev/null 2>&1
  vsync
  before=$(card_lines)
  # In a subshell of its own, so that the shell does not tell of the kill;
  # a sanitizer build's leak check cannot run under ptrace.
  killed=$( (
    ASAN_OPTIONS=detect_leaks=0 strace -f -qq -o /dev/null -e trace=fsync,rename,renameat,renameat2,linkat,unlinkat \
      -e inject="$call:signal=SIGKILL:when=$when" \
      "$CARDS_BIN" --dir "$D/cards" sync "$D/vdir" >"$D/killed.out" 2>"$D/killed.err"
    echo $?
  ) 2>/dev/null)
  [ "$killed" = 137 ] || [ "$killed" = 0 ] || fail "round $round: the sync under strace ended with $killed: $(cat "$D/killed.err")"
  after_kill=$(card_lines)
  check "round $round ($call $when, status $killed): the next sync finishes" osync
  vsync
  expected=$((expected + 1))  # one card deleted, two added
  fetch_server
  server=$(folder_lines "$D/server")
  same "round $round: both sides hold the same cards" "$server" "$(card_lines)"
  check "round $round: $expected cards, each once on the server" \
    [ "$(ls "$D/server" | wc -l)" = "$expected" -a "$(uids_in "$D/server" | uniq | wc -l)" = "$expected" ]
  check "round $round: the server's edit arrived" grep -q "START$n.*555-299-00$n" <<<"$server"
  check "round $round: the card file's edit went out" grep -q "START$mine.*555-288-00$n" <<<"$server"
  [ "$after_kill" = "$before" ] || [ "$after_kill" = "$(card_lines)" ] ||
    fail "round $round: the kill left a card file neither as before nor as after"
done
stop_server

if [ "$FAILS" -eq 0 ]; then
  echo "sync_interop_test: all passed"
  exit 0
fi
echo "sync_interop_test: $FAILS failed"
exit 1

#!/usr/bin/env bash
# The sync guide (doc/guide/sync.md) run as written, by an unprivileged
# account with a home folder of its own: every `sh` block in order, in one
# shell, with the phone's part played between them (its cards on the
# server under its own UIDs, and their export imported before). Then the
# first week: no card twice; a card edited on both sides keeps both edits,
# through the everyday line and through vdirsyncer's conflict command; a
# lost side file then an edit deletes nothing on the server. The Radicale
# the guide starts is stopped by its process id.
# Usage: sync_guide_test.sh PATH-TO-ORVAN (orvan-cards beside it)
set -u

ORVAN=$(realpath "${1:?usage: sync_guide_test.sh PATH-TO-ORVAN}")
SOURCE=$(realpath "$(dirname "$0")/..")
NAME=sync_guide_test
. "$SOURCE/tests/support/guide_account.sh"

# Every `sh` block of the guide, a file each, as it is written there.
guide_blocks sync
blocks=$(ls "$WORK"/block*.sh | wc -l)
check "the guide has its blocks" [ "$blocks" -ge 6 ]

# The phone's export (no UIDs, no e-mail) before the guide, and one card
# of the card file alone.
vc() {  # UID LAST PHONE EXTRA
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\n%sN:%s;Ann;;;\r\nFN:Ann %s\r\nTEL;TYPE=HOME:%s\r\n%sEND:VCARD\r\n' \
    "${1:+UID:$1$'\r\n'}" "$2" "$2" "$3" "$4"
}
{
  vc "" ADAMS 555-0101 ""
  vc "" BAKER 555-0202 ""
  vc "" CLARK 555-0303 ""
  vc "" DAVIS 555-0404 ""
} >"$U/phone.vcf"
[ ${#AS[@]} -gt 0 ] && chown 65534:65534 "$U/phone.vcf"

# The guide's blocks, in one shell, the phone making its address book with
# three of the people (under its UIDs, with what the card has no place
# for) once the server runs.
script=$WORK/run.sh
{
  echo 'set -e'
  for f in "$WORK"/block*.sh; do
    echo ". '$f'"
    if grep -q 'radicale --config' "$f"; then echo ". '$WORK/phone.sh'"; fi
  done
} >"$script"
cat >"$WORK/phone.sh" <<EOF
export CARDDAV_AUTH="\$(id -un):\$(cat ~/.config/vdirsyncer/password)"
BOOK="http://localhost:\$PORT/\$(id -un)/contacts/"
$PY '$SOURCE/tests/support/carddav.py' list "http://localhost:\$PORT/\$(id -un)/" >/dev/null 2>&1 || true
$PY '$SOURCE/tests/support/carddav.py' mkcol "\$BOOK"
for who in ADAMS:555-0101 BAKER:555-0202 CLARK:555-0303; do
  printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:phone-%s\r\nN:%s;Ann;;;\r\nFN:Ann %s\r\nTEL;TYPE=HOME:%s\r\nEMAIL:%s@example.org\r\nORG:Phone Inc.\r\nEND:VCARD\r\n' \
    "\${who%:*}" "\${who%:*}" "\${who%:*}" "\${who#*:}" "\${who%:*}" |
    $PY '$SOURCE/tests/support/carddav.py' put "\$BOOK" "phone-\${who%:*}.vcf" new
done
unset CARDDAV_AUTH
EOF
chmod 644 "$WORK"/*.sh
if as_user ". '$script'" >"$WORK/guide.log" 2>&1; then pass "the guide runs as written"; else
  fail "the guide runs as written:"
  tail -30 "$WORK/guide.log"
fi

# The password in the clear only where vdirsyncer reads it, for the account alone.
check "the password file is the account's alone" [ "$(stat -c %a "$U/.config/vdirsyncer/password")" = 600 ]
check "radicale's users file holds a bcrypt hash" grep -Eq '^[^:]+:\$2[aby]\$' "$U/.config/radicale/users"
check "and not the password" bash -c "! grep -qF \"\$(cat '$U/.config/vdirsyncer/password')\" '$U/.config/radicale/users'"

# What the account sees from here on.
dav() { as_user "CARDDAV_AUTH=\"\$(id -un):\$(cat ~/.config/vdirsyncer/password)\" $PY '$SOURCE/tests/support/carddav.py' $*"; }
BOOK_EXPR='"http://localhost:$PORT/$(id -un)/contacts/"'
server_cards() {
  rm -rf "$WORK/server"
  mkdir -p "$WORK/server"
  chmod 777 "$WORK/server"
  dav dump "$BOOK_EXPR" "$WORK/server"
}
everyday() { as_user "vdirsyncer sync && orvan-cards --dir ~/orvan sync ~/.contacts/orvan && vdirsyncer sync" >"$WORK/day.log" 2>&1; }
server_has() { cat "$WORK"/server/*.vcf | tr -d '\r' | grep -q -- "$1"; }
href_of() { basename "$(grep -l "^N:$1;" "$WORK"/server/*.vcf | head -1)"; }
put_edited() {  # HREF SED
  dav get "$BOOK_EXPR" "$1" | sed "$2" >"$WORK/edited.vcf"
  local etag
  etag=$(dav list "$BOOK_EXPR" | awk -v h="$1" '$1 == h { print $2 }')
  as_user "CARDDAV_AUTH=\"\$(id -un):\$(cat ~/.config/vdirsyncer/password)\" $PY '$SOURCE/tests/support/carddav.py' put $BOOK_EXPR '$1' '$etag' <'$WORK/edited.vcf'"
}
card_lines() { as_user "orvan-cards --dir ~/orvan list" | cut -c7- | sort; }
cards_have() { card_lines | grep -q -- "$1"; }

server_cards
check "four cards on the server, no person twice" [ "$(ls "$WORK/server" | wc -l)" = 4 ]
for who in ADAMS BAKER CLARK; do
  check "$who's e-mail address stays on the server" server_has "EMAIL:$who@example.org"
  check "$who keeps the phone's UID" server_has "UID:phone-$who"
done
check "DAVIS, in the card file alone, went up" server_has "N:DAVIS;"
check "four cards in the card file" [ "$(card_lines | wc -l)" = 4 ]
check "the files of the vdir are the account's own" \
  bash -c "[ -z \"\$(find '$U/.contacts/orvan' ! -user $(stat -c %u "$U"))\" ]"

# A card edited in orvan (an import by its UID stands in for the edit) and
# on the phone; the everyday line keeps both edits.
edit_in_orvan() {  # UID LAST NEW-PHONE
  vc "$1" "$2" "$3" "" >"$WORK/edit.vcf"
  chmod 644 "$WORK/edit.vcf"
  as_user "orvan-cards --dir ~/orvan import '$WORK/edit.vcf'" >/dev/null 2>&1
}
edit_in_orvan phone-ADAMS ADAMS 555-0111
put_edited "$(href_of ADAMS)" 's/^END:VCARD/NOTE:call after six\r\nEND:VCARD/'
check "the everyday line after an edit on both sides" everyday
server_cards
check "the server has orvan's number" server_has "TEL;TYPE=HOME:555-0111\|TEL;TYPE=home:555-0111"
check "and the phone's note" server_has "NOTE:call after six"
check "the card file has orvan's number" cards_have "ADAMS.*555-0111"
check "and the phone's note" bash -c "'$CARDS_BIN' --dir '$U/orvan' export 2>/dev/null | tr -d '\r' | grep -q 'NOTE:call after six'"

# The same after orvan's sync and before vdirsyncer's: vdirsyncer meets the
# conflict and its command merges it.
edit_in_orvan phone-BAKER BAKER 555-0222
as_user "orvan-cards --dir ~/orvan sync ~/.contacts/orvan" >/dev/null 2>&1
put_edited "$(href_of BAKER)" 's/^END:VCARD/NOTE:new address\r\nEND:VCARD/'
if as_user "vdirsyncer sync" >"$WORK/conflict.log" 2>&1; then pass "vdirsyncer sync through a conflict"; else
  fail "vdirsyncer sync through a conflict: $(tail -5 "$WORK/conflict.log")"
fi
check "the everyday line after it" everyday
server_cards
check "the server has orvan's number for BAKER" server_has "555-0222"
check "and the phone's note for BAKER" server_has "NOTE:new address"
check "BAKER's e-mail address stays" server_has "EMAIL:BAKER@example.org"
check "the card file has BAKER's note" bash -c "'$CARDS_BIN' --dir '$U/orvan' export 2>/dev/null | tr -d '\r' | grep -q 'NOTE:new address'"
check "still four cards on the server" [ "$(ls "$WORK/server" | wc -l)" = 4 ]

# The side file of identities lost, then a card edited: nothing deleted.
as_user "rm ~/orvan/DBASE-01.UID"
as_user "$PY -c \"import pathlib; p = pathlib.Path.home() / 'orvan/DBASE-01.REC'; p.write_bytes(p.read_bytes().replace(b'555-0303', b'555-0333'))\""
check "the everyday line after a lost side file and an edit" everyday
grep -Eq "removed:|deleted from|Deleting" "$WORK/day.log" && fail "a sync after the lost side file deleted: $(grep -E 'removed:|deleted from|Deleting' "$WORK/day.log")"
server_cards
check "four cards on the server still" [ "$(ls "$WORK/server" | wc -l)" = 4 ]
check "the edit reached the server" server_has "555-0333"
check "CLARK's e-mail address stays" server_has "EMAIL:CLARK@example.org"

if [ "$FAILS" -eq 0 ]; then
  echo "sync_guide_test: all passed"
  exit 0
fi
echo "sync_guide_test: $FAILS failed"
exit 1

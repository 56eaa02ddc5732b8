#!/usr/bin/env bash
# Pastes. tmux brackets a paste (paste-buffer -p) for a program that turned
# bracketed paste on. On the card screen a paste is no command keys ("Daily"
# would delete a card, "please call back DELAY" print and add); in a field it
# is typed. Bracketed paste is on while the program runs and off after.
# Usage: paste_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

paste() {  # TEXT
  T set-buffer -b orvan-test "$1"
  send_and_settle "paste \"$1\"" paste-buffer -p -d -b orvan-test -t orvan:0
}
RUN_SETUP="cp '$WORK/four.rec' DBASE-01.REC"
start_run tmux-256color
RUN_SETUP=""
to_card_screen "paste"
expect_screen "LAST: CHARLIE" "paste: the first card"
card=$(settled_screen)
paste "Daily"
paste "please call back DELAY"
[ "$(settled_screen)" = "$card" ] && pass "paste on the card screen: no command ran" ||
  fail "paste on the card screen changed it: $(screen_text | head -3)"
T send-keys -t orvan:0 E
expect_screen "ORVAN MODE:  EDITING A CARD" "paste: editing"
# Tab twice to the last name, then the paste.
send_and_settle "Tab to the last name" send-keys -t orvan:0 Tab Tab
paste "ZULU"
T send-keys -t orvan:0 Enter
expect_screen "LAST: ZULU" "paste into a field: typed"
T send-keys -t orvan:0 Escape
expect_screen "T H E   E N D" "paste: ESC ends"
T send-keys -t orvan:0 Space
check_restored 0 "paste run"
[ "$(last_names)" = "ZULU DELTA ALPHA BRAVO " ] && pass "paste: no card deleted, the pasted name saved" ||
  fail "paste: card file holds $(last_names)"
grep -qF $'\e[?2004h' "$DIR/output" && grep -qF $'\e[?2004l' "$DIR/output" &&
  pass "paste: bracketed paste turned on, and off at the end" || fail "paste: no ESC [ ? 2004 h/l"

finish

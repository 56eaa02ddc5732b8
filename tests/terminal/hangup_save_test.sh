#!/usr/bin/env bash
# Saved when the window closes. Four cards (CHARLIE, DELTA, ALPHA, BRAVO);
# the first is deleted and the rest sorted by last name, then SIGHUP or
# SIGTERM comes at the card screen, or the window itself closes (tmux hangs
# up the terminal the program runs on). The save is the one ESC makes:
# ALPHA BRAVO DELTA on disk, the counter 3, no temporary file left.
# Usage: hangup_save_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

delete_and_sort() {  # WHAT
  to_card_screen "$1"
  expect_screen "LAST: CHARLIE" "$1: the first card"
  T send-keys -t orvan:0 D
  expect_screen "DELETE" "$1: delete question"
  T send-keys -t orvan:0 Y
  expect_screen "LAST: DELTA" "$1: deleted"
  T send-keys -t orvan:0 S
  expect_screen "ORVAN MODE:  SORT A FIELD" "$1: sort"
  # Tab twice to the last name, Enter sorts; Home to the first card.
  send_and_settle "$1: sort by last name" send-keys -t orvan:0 Tab Tab Enter
  T send-keys -t orvan:0 Home
  expect_screen "LAST: ALPHA" "$1: sorted"
  settled_screen >/dev/null
}
saved_as_esc() {  # WHAT
  if [ "$(last_names)" = "ALPHA BRAVO DELTA " ] && [ ! -e "$DIR/R-Z-FILE.TMP" ] &&
    printf ' 3 \r\n' | cmp -s - "$DIR/FILE-NUM.DAT"; then
    pass "$1: the delete and the sort are on disk"
  else
    fail "$1: card file holds $(last_names); $(ls "$DIR" | tr "\n" " ")"
  fi
}

for sig in HUP TERM; do
  RUN_SETUP="cp '$WORK/four.rec' DBASE-01.REC"
  start_run tmux-256color
  RUN_SETUP=""
  delete_and_sort "SIG$sig at the card screen"
  kill -s "$sig" "$PID"
  check_restored $((128 + $(kill -l "$sig"))) "SIG$sig at the card screen"
  saved_as_esc "SIG$sig at the card screen"
done

RUN_SETUP="cp '$WORK/four.rec' DBASE-01.REC"
start_run tmux-256color
RUN_SETUP=""
delete_and_sort "window closed"
T respawn-pane -k -t orvan:0 "sleep 100000"
wait_until "! kill -0 $PID 2>/dev/null" || fail "window closed: the program still runs"
saved_as_esc "window closed"

finish

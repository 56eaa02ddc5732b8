#!/usr/bin/env bash
# A file-size limit (ulimit -f 2: 1024 bytes) below a card file of four
# cards: the add's record and the exit rewrite's temporary file cross it.
# Each write fails (EFBIG, not SIGXFSZ), the error box shows, the program
# ends through it, the card file is whole and the reason is on the screen.
# Usage: file_size_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

for case in add exit; do
  RUN_SETUP="head -c 1156 /dev/zero | tr '\\0' ' ' >DBASE-01.REC; cp DBASE-01.REC cards.before; ulimit -f 2"
  start_run tmux-256color
  RUN_SETUP=""
  to_card_screen "ulimit -f, $case"
  if [ "$case" = add ]; then
    T send-keys -t orvan:0 A Tab Tab B A K E R Enter
  else
    T send-keys -t orvan:0 Escape
  fi
  expect_screen " NOT ENOUGH MEMORY " "ulimit -f, $case: error box"
  T send-keys -t orvan:0 Space
  expect_screen "T H E   E N D" "ulimit -f, $case: farewell"
  T send-keys -t orvan:0 Space
  check_restored 1 "ulimit -f, $case"
  if cmp -s "$DIR/cards.before" "$DIR/DBASE-01.REC" && [ ! -e "$DIR/R-Z-FILE.TMP" ]; then
    pass "ulimit -f, $case: card file whole"
  else
    fail "ulimit -f, $case: card file changed: $(ls -l "$DIR")"
  fi
  if [ "$case" = add ]; then reason="orvan: DBASE-01.REC: write: File too large"; else
    reason="orvan: R-Z-FILE.TMP: write: File too large"
  fi
  expect_screen "$reason" "ulimit -f, $case: the reason after the terminal is given back"
done

finish

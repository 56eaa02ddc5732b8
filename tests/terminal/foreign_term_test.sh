#!/usr/bin/env bash
# A TERM that does not match the terminal: tmux sends its own sequences
# whatever TERM says (xterm-256color, linux); the keys must still arrive.
# Usage: foreign_term_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

for term in xterm-256color linux; do
  start_run "$term" ORVAN_KEYTEST=1
  expect_screen "Key test" "key test under $term"
  n=0
  bad=0
  for entry in "Up:EXT 72" "Home:EXT 71" "End:EXT 79" "IC:EXT 82" "DC:EXT 83" "PPage:EXT 73" \
    "F1:EXT 59" "F4:EXT 62" "F5:EXT 63" "F10:EXT 68" "BTab:EXT 15" "BSpace:CHAR 8" "M-x:EXT 45"; do
    send_and_check key "${entry%%:*}" "${entry#*:}"
  done
  [ "$bad" = 0 ] && pass "$term: all $n keys arrive with their codes"
  T send-keys -t orvan:0 -l Q
  check_restored 0 "$term key test end"
done

finish

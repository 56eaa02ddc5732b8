#!/usr/bin/env bash
# A lone ESC arrives as ESC in a real terminal, well within curses' default
# wait of a second, under tmux-256color and screen. The program's own delay
# (25 ms, or ESCDELAY) is measured without tmux, on a pseudo-terminal
# (EscapeDelay in the program's tests); through tmux and its client only a
# bound that no load reaches is held: the best of five under 700 ms.
# Usage: lone_esc_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

for term in tmux-256color screen; do
  start_run "$term" ORVAN_KEYTEST=1
  expect_screen "Key test" "key test under $term"
  best=100000
  for n in 1 2 3 4 5; do
    start=$(date +%s%N)
    T send-keys -t orvan:0 Escape
    wait_until "first_row_is 'KEY $n CHAR 27'" || {
      fail "$term: lone ESC did not arrive; screen: $(screen_text | head -1)"
      break
    }
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$ms" -lt "$best" ] && best=$ms
  done
  [ "$best" -lt 700 ] && pass "$term: lone ESC in $best ms" || fail "$term: lone ESC took $best ms"
  T send-keys -t orvan:0 -l Q
  check_restored 0 "$term key test end"
done

finish

#!/usr/bin/env bash
# A terminal made too small shows a notice in place of the screen; keys typed
# under it are dropped, and the card screen comes back whole when the
# terminal is 80 x 25 again.
# Usage: resize_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

start_run tmux-256color
to_card_screen "resize"
card=$(settled_screen)
T resize-window -t orvan:0 -x 60 -y 20
expect_screen "needs a terminal of 80 x 25" "size notice"
# D and Y would delete the card, A add one: under the notice they do nothing.
send_and_settle "keys under the notice" send-keys -t orvan:0 -l DYA
T resize-window -t orvan:0 -x 80 -y 25
wait_until "! screen_has 'needs a terminal'" || fail "size notice stays after resizing back"
[ "$(settled_screen)" = "$card" ] && pass "card screen back after resize, keys under the notice dropped" ||
  fail "card screen differs after resize"
T send-keys -t orvan:0 Escape
expect_screen "T H E   E N D" "farewell"
T send-keys -t orvan:0 Space
check_restored 0 "end after the resize"

finish

#!/usr/bin/env bash
# A terminal whose entry has delays. Debian's vt100 puts delays ($<5>, $<2>,
# $<50>) into cup, clear, bold, rev, blink and sgr0: they are padding, never
# text on the screen, and the card form stands where it belongs.
# Usage: padded_term_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

start_run vt100
to_card_screen "vt100"
card=$(settled_screen)
if ! grep -qF '$<' <<<"$card" && [[ "$(sed -n 5p <<<"$card")" == "    ┌───────────────────────┬"* ]]; then
  pass "vt100: card screen without delays as text, the form in place"
else
  fail "vt100: card screen:"
  printf '%s\n' "$card"
fi
T send-keys -t orvan:0 Escape
expect_screen "T H E   E N D" "vt100: farewell"
T send-keys -t orvan:0 Space
check_restored 0 "vt100 end"
grep -qF '$<' "$DIR/output" && fail "vt100: a delay sent as text" || pass "vt100: no delay sent as text"

finish

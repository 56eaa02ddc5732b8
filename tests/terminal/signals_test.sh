#!/usr/bin/env bash
# Every signal whose default ends the program gives the terminal back. The
# ones that end it plainly end it with 128 + the signal's number; the ones
# that dump core (SEGV and after) kill it by the signal once the terminal is
# restored.
# Usage: signals_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

for sig in TERM HUP INT QUIT USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT RTMIN RTMAX \
  SEGV SYS TRAP XCPU; do
  start_run tmux-256color
  expect_screen "(SPACE BAR)" "splash before SIG$sig"
  kill -s "$sig" "$PID"
  check_restored $((128 + $(kill -l "$sig"))) "SIG$sig"
done

finish

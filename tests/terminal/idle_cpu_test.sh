#!/usr/bin/env bash
# A program waiting for a key takes no CPU: its user and system time over
# five seconds at the splash screen stay under 1 %.
# Usage: idle_cpu_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

start_run tmux-256color
expect_screen "(SPACE BAR)" "splash screen"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }
hz=$(getconf CLK_TCK)
t0=$(cpu_ticks)
sleep 5 # the span measured
t1=$(cpu_ticks)
used=$((t1 - t0))
if [ $((used * 100)) -lt $((hz * 5)) ]; then pass "waiting uses $used ticks in 5 s"; else
  fail "waiting used $used ticks (of $((hz * 5))) in 5 s"
fi
finish

#!/usr/bin/env bash
# Stopped from outside, then fg. The program runs in an interactive shell
# with job control. SIGTSTP from outside gives the terminal back while it is
# stopped; SIGSTOP cannot be caught. After fg the program's modes are set
# again and the screen painted anew: Down acts at once (in the shell's
# cooked mode it would echo ^[OB and wait for Enter), and nothing the shell
# wrote stays on the screen.
# Usage: job_control_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

DIR="$WORK/job"
mkdir -p "$DIR"
cp "$WORK/four.rec" "$DIR/DBASE-01.REC"
T respawn-pane -k -t orvan:0 "env -i PATH='$PATH' HOME='$DIR' TERM=tmux-256color bash --norc --noprofile -i"
wait_until "screen_has 'bash'" || fail "job control: no shell prompt"
T send-keys -t orvan:0 -l "cd '$DIR' && ORVAN_SOUND=off sh -c 'echo \$\$ >pid; exec \"\$0\"' '$ORVAN'"
T send-keys -t orvan:0 Enter
wait_until "[ -s '$DIR/pid' ]" || fail "job control: the program did not start"
PID=$(cat "$DIR/pid")
to_card_screen "job control"
expect_screen "LAST: CHARLIE" "job control: the first card"
card=$(settled_screen)
for stop in TSTP STOP; do
  kill -s "$stop" "$PID"
  expect_screen "Stopped" "SIG$stop: the shell has the terminal"
  if [ "$stop" = TSTP ]; then
    [ "$(display '#{alternate_on} #{cursor_flag}')" = "0 1" ] && pass "SIGTSTP: the terminal given back while stopped" ||
      fail "SIGTSTP: alternate_on cursor_flag = $(display '#{alternate_on} #{cursor_flag}') while stopped"
  fi
  T send-keys -t orvan:0 -l 'fg; echo fg-status=$?'
  T send-keys -t orvan:0 Enter
  if wait_until "[ \"\$(screen_text)\" = \"\$card\" ]"; then pass "SIG$stop, fg: the screen painted anew"; else
    fail "SIG$stop, fg: the screen is not the card screen"
    screen_text
  fi
  T send-keys -t orvan:0 Down
  expect_screen "LAST: DELTA" "SIG$stop, fg: Down acts at once"
  T send-keys -t orvan:0 Up
  expect_screen "LAST: CHARLIE" "SIG$stop, fg: Up acts at once"
done
T send-keys -t orvan:0 Escape
expect_screen "T H E   E N D" "job control: ESC ends"
T send-keys -t orvan:0 Space
expect_screen "fg-status=0" "job control: status 0 after fg"

finish

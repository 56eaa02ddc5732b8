#!/usr/bin/env bash
# A terminal that cannot address the cursor (TERM=dumb) is refused with
# status 1 and a line that says why, and its modes are left as they were.
# Usage: dumb_term_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

start_run dumb
if wait_until "[ -s '$DIR/stty.after' ]" && [ "$(cat "$DIR/status")" = 1 ] &&
  screen_has "orvan: cannot drive this terminal (TERM=dumb)"; then
  pass "TERM=dumb refused"
else
  fail "TERM=dumb: status $(cat "$DIR/status" 2>/dev/null), screen: $(screen_text | head -3)"
fi
cmp -s "$DIR/stty.before" "$DIR/stty.after" && pass "TERM=dumb: stty -a as before" || fail "TERM=dumb: stty -a changed"

finish

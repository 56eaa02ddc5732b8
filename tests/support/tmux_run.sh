# The real-terminal tests' common part, sourced by each tests/terminal/*_test.sh
# with the path of orvan as its first argument. It starts a private tmux
# server at 80 x 25 (escape-time 10 ms) with one pane, orvan:0, and ends it
# and removes the scratch folder on every way out. Keys go in with
# send-keys; the screen, its attributes, the cursor and the terminal modes
# come back through capture-pane, display and stty in the pane.
#
# A script counts with pass and fail and ends with `finish`, which exits 1
# when anything failed. Every wait polls for a state with an overall time-out
# far above what a loaded machine adds; none sleeps for a fixed time in the
# hope that the program has caught up.

NAME=$(basename "$0" .sh)
ORVAN=$(realpath "${1:?usage: $NAME.sh PATH-TO-ORVAN}")
if ! command -v tmux >/dev/null; then
  echo "$NAME: tmux is not installed" >&2
  exit 1
fi
unset TMUX
SOCK="orvan-test-$$"
WORK=$(mktemp -d)
T() { tmux -L "$SOCK" "$@"; }
SOCKET_PATH=""
cleanup() {
  T kill-server 2>/dev/null
  # tmux leaves its socket file behind
  [ -n "$SOCKET_PATH" ] && rm -f "$SOCKET_PATH"
  rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP

. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"
finish() {
  if [ "$FAILS" -ne 0 ]; then
    echo "$NAME: $FAILS failures"
    exit 1
  fi
  echo "$NAME: all passed"
  exit 0
}

screen_text() { T capture-pane -p -t orvan:0; }
screen_has() { screen_text | grep -qF -- "$1"; }
first_row_is() { [ "$(screen_text | head -1)" = "$1" ]; }
# The screen, once two captures 100 ms apart agree.
settled_screen() {
  local a b
  a=$(screen_text)
  for _ in $(seq 100); do
    sleep 0.1
    b=$(screen_text)
    [ "$a" = "$b" ] && break
    a=$b
  done
  printf '%s\n' "$b"
}
expect_screen() {  # TEXT WHAT
  if wait_until "screen_has '$1'"; then pass "$2"; else
    fail "$2: \"$1\" not on screen"
    screen_text
  fi
}
display() { T display -p -t orvan:0 "$1"; }

# The program's read calls so far (/proc/PID/io), and whether it sleeps.
read_calls() { awk '/^syscr:/ { print $2 }' "/proc/$PID/io" 2>/dev/null || echo -1; }
sleeping() { [ "$(awk '{ print $3 }' "/proc/$PID/stat" 2>/dev/null)" = S ]; }
# True once the program has read since it had made `before` read calls and
# sleeps again, in two looks 20 ms apart: it has taken what was sent and
# acted on it.
waits_again_since() {  # BEFORE
  [ "$(read_calls)" -gt "$1" ] && sleeping && sleep 0.02 && sleeping
}
# Runs a tmux command that sends input to the pane (send-keys, paste-buffer),
# then waits until the program has read it and waits for more; for keys
# whose effect, if any, shows nowhere. Fails WHAT when it never does.
send_and_settle() {  # WHAT TMUX-COMMAND...
  local what=$1 before
  shift
  before=$(read_calls)
  T "$@"
  wait_until "waits_again_since $before" || fail "$what: the program did not take the input"
}

# From the splash screen to the card screen: Space, S, Space, each once the
# screen before it shows.
to_card_screen() {  # WHAT
  expect_screen "(SPACE BAR)" "$1: splash"
  T send-keys -t orvan:0 Space
  expect_screen "(S = START NOW          I = INFORMATION)" "$1: title screen"
  T send-keys -t orvan:0 S
  expect_screen "(SPACE BAR)" "$1: notice screen"
  T send-keys -t orvan:0 Space
  expect_screen "TO SELECT A CARD:" "$1: card screen"
}

# Sends one key to the key test and waits for its code on row 1; n counts
# the keys sent, bad the ones that came wrong; term names the terminal.
send_and_check() {  # MODE KEY EXPECTED
  n=$((n + 1))
  case $1 in
    literal) T send-keys -t orvan:0 -l "$2" ;;
    hex) T send-keys -t orvan:0 -H $2 ;;  # raw bytes, in one burst
    *) T send-keys -t orvan:0 "$2" ;;
  esac
  if ! wait_until "first_row_is 'KEY $n $3'" 10; then
    fail "$term: key $2 should give $3; screen: $(screen_text | head -1)"
    bad=$((bad + 1))
    # Resynchronise on whatever count the screen shows.
    n=$(screen_text | head -1 | awk '{ print $2 }')
  fi
}

# Four cards (CHARLIE, DELTA, ALPHA, BRAVO: last names only), in
# $WORK/four.rec, and the last names of the card file of the current run.
card_record() {  # LAST-NAME: one record, dates 0
  printf '\0\0%24s%-16s%15s\0\0\0\0\0\0%226s' '' "$1" '' ''
}
for name in CHARLIE DELTA ALPHA BRAVO; do card_record "$name"; done >"$WORK/four.rec"
last_names() { LC_ALL=C grep -ao '[A-Z]\{4,\}' "$DIR/DBASE-01.REC" | tr '\n' ' '; }

# Each run gets a fresh folder; the pane records the tty modes around the
# program, its exit status and its process id there. RUN_SETUP, when set,
# is run in the folder first (files to start with, a ulimit).
RUN=0
start_run() {  # TERM ENV...
  RUN=$((RUN + 1))
  DIR="$WORK/run$RUN"
  mkdir -p "$DIR"
  local term=$1
  RUN_TERM=$term
  shift
  cat >"$DIR/pane.sh" <<EOF
cd "$DIR"
while [ ! -e go ]; do sleep 0.02; done
${RUN_SETUP:-}
stty -a >stty.before
env TERM=$term ORVAN_SOUND=off $* sh -c 'echo \$\$ >pid; exec "\$0"' "$ORVAN"
echo \$? >status
stty -a >stty.after
exec sleep 100000
EOF
  T respawn-pane -k -t orvan:0 "sh $DIR/pane.sh"
  T pipe-pane -t orvan:0 "cat >>$DIR/output"
  touch "$DIR/go"
  wait_until "[ -s '$DIR/pid' ]" || fail "run $RUN: the program did not start"
  PID=$(cat "$DIR/pid")
}
# After the program ended: its status, and the terminal as it was.
check_restored() {  # EXPECTED-STATUS WHAT
  if ! wait_until "[ -s '$DIR/stty.after' ]"; then
    fail "$2: the program did not end"
    return
  fi
  local status
  status=$(cat "$DIR/status")
  [ "$status" = "$1" ] && pass "$2: exit status $status" || fail "$2: exit status $status, not $1"
  local state
  state=$(display '#{alternate_on} #{cursor_flag}')
  [ "$state" = "0 1" ] && pass "$2: main screen, cursor visible" ||
    fail "$2: alternate_on cursor_flag = $state"
  if cmp -s "$DIR/stty.before" "$DIR/stty.after"; then pass "$2: stty -a as before"; else
    fail "$2: stty -a changed"
    diff "$DIR/stty.before" "$DIR/stty.after"
  fi
  # The Linux console has no cursor-style sequence.
  if [ "$RUN_TERM" != linux ]; then
    grep -qF $'\e[0 q' "$DIR/output" && pass "$2: cursor style given back" ||
      fail "$2: no ESC [ 0 SP q at the end"
  fi
}

# Without a server nothing can be tried: said at once, not step by step as
# each wait runs out.
if ! T -f /dev/null new-session -d -s orvan -x 80 -y 25 "sleep 100000"; then
  echo "$NAME: the tmux server did not start" >&2
  exit 1
fi
SOCKET_PATH=$(T display -p '#{socket_path}')
T set -g escape-time 10

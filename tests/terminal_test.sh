#!/usr/bin/env bash
# Runs orvan in a real terminal: a private tmux server at 80 x 25. Keys go in
# with send-keys; the screen, its attributes, the cursor and the terminal
# modes come back through capture-pane, display and stty in the pane.
# Usage: terminal_test.sh PATH-TO-ORVAN
set -u

ORVAN=$(realpath "${1:?usage: terminal_test.sh PATH-TO-ORVAN}")
if ! command -v tmux >/dev/null; then
  echo "terminal_test: tmux is not installed" >&2
  exit 1
fi
unset TMUX
SOCK="orvan-test-$$"
WORK=$(mktemp -d)
FAILS=0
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

fail() {
  echo "FAIL: $*"
  FAILS=$((FAILS + 1))
}
pass() { echo "ok: $*"; }

# Waits (up to 15 s) until the shell condition holds.
wait_until() {
  local deadline=$((SECONDS + ${2:-10}))
  until eval "$1"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.02
  done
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

# Sends one key to the key test and waits for its code on row 1; n counts
# the keys sent, bad the ones that came wrong.
send_and_check() {  # MODE KEY EXPECTED
  n=$((n + 1))
  case $1 in
    literal) T send-keys -t orvan:0 -l "$2" ;;
    hex) T send-keys -t orvan:0 -H $2 ;;  # raw bytes, in one burst
    *) T send-keys -t orvan:0 "$2" ;;
  esac
  if ! wait_until "first_row_is 'KEY $n $3'" 3; then
    fail "$term: key $2 should give $3; screen: $(screen_text | head -1)"
    bad=$((bad + 1))
    # Resynchronise on whatever count the screen shows.
    n=$(screen_text | head -1 | awk '{ print $2 }')
  fi
}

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

T -f /dev/null new-session -d -s orvan -x 80 -y 25 "sleep 100000"
SOCKET_PATH=$(T display -p '#{socket_path}')
T set -g escape-time 10

# --- The program: splash, card screen, attributes, Alt+X, ESC --------------
start_run tmux-256color
expect_screen "(SPACE BAR)" "splash screen"
splash=$(settled_screen)
for text in "╔═════════════════════╗" "║   V U D I D O R A   ║" "╚═════════════════════╝" \
  "██░░░░░░░░░░░░░░░░░░░░░░░░░░░██" "┌───────────┐" "≡≡≡≡≡≡"; do
  grep -qF -- "$text" <<<"$splash" && pass "splash shows $text" || fail "splash lacks $text"
done
attrs=$(T capture-pane -p -e -t orvan:0)
grep -qF $'\e[5m' <<<"$attrs" && pass "blink attribute" || fail "no blink on the splash screen"
# The reverse colour: black on white.
grep -qF $'\e[30m\e[47m' <<<"$attrs" && pass "reverse colour" || fail "no black-on-white cells"
[ "$(display '#{alternate_on} #{cursor_flag}')" = "1 0" ] && pass "alternate screen, cursor hidden" ||
  fail "splash: alternate_on cursor_flag = $(display '#{alternate_on} #{cursor_flag}')"

# A waiting program takes no CPU: utime + stime over 5 seconds.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$PID/stat"; }
hz=$(getconf CLK_TCK)
t0=$(cpu_ticks)
sleep 5
t1=$(cpu_ticks)
used=$((t1 - t0))
# under 1% of 5 s
if [ $((used * 100)) -lt $((hz * 5)) ]; then pass "waiting uses $used ticks in 5 s"; else
  fail "waiting used $used ticks (of $((hz * 5))) in 5 s"
fi

T send-keys -t orvan:0 Space
expect_screen "(S = START NOW          I = INFORMATION)" "title screen"
T send-keys -t orvan:0 S
expect_screen "(SPACE BAR)" "notice screen"
T send-keys -t orvan:0 Space
expect_screen "PHONE BOOK ORVAN" "card screen"
expect_screen "TO SELECT A CARD:" "card screen menu"

# A terminal too small shows a notice; the screen comes back whole.
card=$(settled_screen)
T resize-window -t orvan:0 -x 60 -y 20
expect_screen "needs a terminal of 80 x 25" "size notice"
# Keys typed under the notice are dropped: D and Y delete nothing, A adds
# nothing, and the card screen comes back as it was.
for key in D Y A; do T send-keys -t orvan:0 -l "$key"; done
sleep 0.3 # nothing to wait for: the keys must simply have no effect
T resize-window -t orvan:0 -x 80 -y 25
wait_until "! screen_has 'needs a terminal'" || fail "size notice stays after resizing back"
[ "$(settled_screen)" = "$card" ] && pass "card screen back after resize, keys under the notice dropped" ||
  fail "card screen differs after resize"

# Alt+X is an extended key, not ESC: the program stays on the card screen.
T send-keys -t orvan:0 M-x
sleep 0.3 # nothing to wait for: the program must simply still be there
screen_has "TO SELECT A CARD:" && kill -0 "$PID" 2>/dev/null && pass "Alt+X does not end the program" ||
  fail "Alt+X acted as ESC"
T send-keys -t orvan:0 Escape
expect_screen "T H E   E N D" "ESC ends: farewell"
T send-keys -t orvan:0 Space
check_restored 0 "normal end"
# A first run leaves an empty card file (no card was in use at the exit),
# the counter 0, the installed settings and no temporary file.
if [ -f "$DIR/DBASE-01.REC" ] && [ ! -s "$DIR/DBASE-01.REC" ] &&
  printf ' 0 \r\n' | cmp -s - "$DIR/FILE-NUM.DAT" &&
  printf ' 5 \r\n' | cmp -s - "$DIR/L-MARGIN.DAT" &&
  printf '"1","2400","ATDT"\r\n' | cmp -s - "$DIR/TEL-OPT.DAT" &&
  [ ! -e "$DIR/R-Z-FILE.TMP" ]; then
  pass "files on disk after the first run"
else
  fail "files on disk after the first run: $(ls -l "$DIR")"
fi

# --- Signals -------------------------------------------------------------
# Every signal whose default ends the program: the terminal comes back. The
# ones that end it plainly end it with 128 + the signal's number; the ones
# that dump core (SEGV and after) kill it by the signal once the terminal is
# restored.
for sig in TERM HUP INT QUIT USR1 USR2 ALRM VTALRM PROF IO PWR STKFLT RTMIN RTMAX \
  SEGV SYS TRAP XCPU; do
  start_run tmux-256color
  expect_screen "(SPACE BAR)" "splash before SIG$sig"
  kill -s "$sig" "$PID"
  check_restored $((128 + $(kill -l "$sig"))) "SIG$sig"
done

# --- Saved when the window closes -----------------------------------------
# Four cards (CHARLIE, DELTA, ALPHA, BRAVO: last names only); the first is
# deleted and the rest sorted by last name, then the signal comes at the card
# screen. The save is the one ESC makes: ALPHA BRAVO DELTA on disk, no
# temporary file left.
card_record() {  # LAST-NAME: one record, dates 0
  printf '\0\0%24s%-16s%15s\0\0\0\0\0\0%226s' '' "$1" '' ''
}
for name in CHARLIE DELTA ALPHA BRAVO; do card_record "$name"; done >"$WORK/four.rec"
last_names() { LC_ALL=C grep -ao '[A-Z]\{4,\}' "$DIR/DBASE-01.REC" | tr '\n' ' '; }
delete_and_sort() {  # WHAT
  expect_screen "(SPACE BAR)" "$1: splash"
  for key in Space S Space; do T send-keys -t orvan:0 "$key"; sleep 0.2; done
  expect_screen "LAST: CHARLIE" "$1: card screen"
  T send-keys -t orvan:0 D
  expect_screen "DELETE" "$1: delete question"
  T send-keys -t orvan:0 Y
  expect_screen "LAST: DELTA" "$1: deleted"
  T send-keys -t orvan:0 S
  sleep 0.2
  T send-keys -t orvan:0 Tab Tab Enter
  sleep 0.2
  T send-keys -t orvan:0 Home
  expect_screen "LAST: ALPHA" "$1: sorted"
  settled_screen >/dev/null
}
saved_as_esc() {  # WHAT
  if [ "$(last_names)" = "ALPHA BRAVO DELTA " ] && [ ! -e "$DIR/R-Z-FILE.TMP" ] &&
    printf ' 3 \r\n' | cmp -s - "$DIR/FILE-NUM.DAT"; then
    pass "$1: the delete and the sort are on disk"
  else
    fail "$1: card file holds $(last_names); $(ls "$DIR" | tr "\n" " ")"
  fi
}
for sig in HUP TERM; do
  RUN_SETUP="cp '$WORK/four.rec' DBASE-01.REC"
  start_run tmux-256color
  RUN_SETUP=""
  delete_and_sort "SIG$sig at the card screen"
  kill -s "$sig" "$PID"
  check_restored $((128 + $(kill -l "$sig"))) "SIG$sig at the card screen"
  saved_as_esc "SIG$sig at the card screen"
done
# The window itself closes: tmux hangs up the terminal the program runs on.
RUN_SETUP="cp '$WORK/four.rec' DBASE-01.REC"
start_run tmux-256color
RUN_SETUP=""
delete_and_sort "window closed"
T respawn-pane -k -t orvan:0 "sleep 100000"
wait_until "! kill -0 $PID 2>/dev/null" || fail "window closed: the program still runs"
saved_as_esc "window closed"

# --- Stopped from outside, then fg -----------------------------------------
# The program runs in an interactive shell with job control. SIGTSTP from
# outside gives the terminal back while it is stopped; SIGSTOP cannot be
# caught. After fg the program's modes are set again and the screen painted
# anew: Down acts at once (in the shell's cooked mode it would echo ^[OB
# and wait for Enter), and nothing the shell wrote stays on the screen.
JOB="$WORK/job"
mkdir -p "$JOB"
cp "$WORK/four.rec" "$JOB/DBASE-01.REC"
T respawn-pane -k -t orvan:0 "env -i PATH='$PATH' HOME='$JOB' TERM=tmux-256color bash --norc --noprofile -i"
wait_until "screen_has 'bash'" || fail "job control: no shell prompt"
T send-keys -t orvan:0 -l "cd '$JOB' && ORVAN_SOUND=off sh -c 'echo \$\$ >pid; exec \"\$0\"' '$ORVAN'"
T send-keys -t orvan:0 Enter
wait_until "[ -s '$JOB/pid' ]" || fail "job control: the program did not start"
PID=$(cat "$JOB/pid")
expect_screen "(SPACE BAR)" "job control: splash"
for key in Space S Space; do T send-keys -t orvan:0 "$key"; sleep 0.2; done
expect_screen "LAST: CHARLIE" "job control: card screen"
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

# --- Pastes ----------------------------------------------------------------
# tmux brackets a paste (paste-buffer -p) for a program that turned
# bracketed paste on. On the card screen a paste is no command keys ("Daily"
# would delete a card, "please call back DELAY" print and add); in a field
# it is typed.
paste() {  # TEXT
  T set-buffer -b orvan-test "$1"
  T paste-buffer -p -d -b orvan-test -t orvan:0
}
RUN_SETUP="cp '$WORK/four.rec' DBASE-01.REC"
start_run tmux-256color
RUN_SETUP=""
expect_screen "(SPACE BAR)" "paste: splash"
for key in Space S Space; do T send-keys -t orvan:0 "$key"; sleep 0.2; done
expect_screen "LAST: CHARLIE" "paste: card screen"
card=$(settled_screen)
paste "Daily"
paste "please call back DELAY"
sleep 0.3 # nothing to wait for: the pastes must simply have no effect
[ "$(settled_screen)" = "$card" ] && pass "paste on the card screen: no command ran" ||
  fail "paste on the card screen changed it: $(screen_text | head -3)"
T send-keys -t orvan:0 E Tab Tab
sleep 0.3
paste "ZULU"
T send-keys -t orvan:0 Enter
expect_screen "LAST: ZULU" "paste into a field: typed"
T send-keys -t orvan:0 Escape
expect_screen "T H E   E N D" "paste: ESC ends"
T send-keys -t orvan:0 Space
check_restored 0 "paste run"
[ "$(last_names)" = "ZULU DELTA ALPHA BRAVO " ] && pass "paste: no card deleted, the pasted name saved" ||
  fail "paste: card file holds $(last_names)"
grep -qF $'\e[?2004h' "$DIR/output" && grep -qF $'\e[?2004l' "$DIR/output" &&
  pass "paste: bracketed paste turned on, and off at the end" || fail "paste: no ESC [ ? 2004 h/l"

# A file-size limit (ulimit -f 2: 1024 bytes) below a card file of four
# cards: the add's record and the exit rewrite's temporary file cross it.
# Each write fails (EFBIG, not SIGXFSZ), the error box shows, the program
# ends through it, the card file is whole and the reason is on the screen.
for case in add exit; do
  RUN_SETUP="head -c 1156 /dev/zero | tr '\\0' ' ' >DBASE-01.REC; cp DBASE-01.REC cards.before; ulimit -f 2"
  start_run tmux-256color
  RUN_SETUP=""
  expect_screen "(SPACE BAR)" "ulimit -f, $case: splash"
  for key in Space S Space; do T send-keys -t orvan:0 "$key"; sleep 0.2; done
  expect_screen "TO SELECT A CARD:" "ulimit -f, $case: card screen"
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

# --- Keys, under both terminal types -------------------------------------
# tmux key name, then what the key test shows for it.
KEYS=(
  "Up:EXT 72" "Down:EXT 80" "Left:EXT 75" "Right:EXT 77" "PPage:EXT 73" "NPage:EXT 81"
  "Home:EXT 71" "End:EXT 79" "IC:EXT 82" "DC:EXT 83" "IC:EXT 82"
  "F1:EXT 59" "F2:EXT 60" "F3:EXT 61" "F4:EXT 62" "F5:EXT 63" "F6:EXT 64" "F7:EXT 65"
  "F8:EXT 66" "F9:EXT 67" "F10:EXT 68" "BTab:EXT 15"
  "Enter:CHAR 13" "KPEnter:CHAR 13" "Tab:CHAR 9" "BSpace:CHAR 8" "C-h:CHAR 8"
  "C-a:CHAR 1" "C-c:CHAR 3" "C-q:CHAR 17" "C-s:CHAR 19" "C-v:CHAR 22" "C-z:CHAR 26" 'C-\:CHAR 28'
  "M-q:EXT 16" "M-p:EXT 25" "M-a:EXT 30" "M-l:EXT 38" "M-z:EXT 44" "M-m:EXT 50" "M-x:EXT 45"
  "M-1:EXT 120" "M-9:EXT 128" "M-0:EXT 129"
  "a:CHAR 97" "z:CHAR 122" "Space:CHAR 32"
)
# Literal text: characters of code page 437 and one that is not.
LITERALS=("é:CHAR 130" "Ä:CHAR 142" "½:CHAR 171" "€:EXT 255")
# What arrives in one burst after ESC is one key, the refused one, never ESC:
# Alt with Enter, Tab, Backspace; ESC ESC [ A; an unfinished CSI; an OSC
# string; an over-long CSI.
BURSTS=("M-Enter:EXT 255" "M-Tab:EXT 255" "M-BSpace:EXT 255")
HEX=("1b 1b 5b 41:EXT 255" "1b 5b 31 3b 35:EXT 255" "1b 5d 30 3b 74 07:EXT 255"
  "1b 5b $(printf '31 %.0s' $(seq 60))41:EXT 255")

for term in tmux-256color screen; do
  start_run "$term" ORVAN_KEYTEST=1
  expect_screen "Key test" "key test under $term"
  box=$(screen_text)
  grep -qF "╔═╗ ░▒▓ ☺ é" <<<"$box" && pass "$term: characters" || fail "$term: characters wrong"
  # Bright foregrounds: a colour of their own with 256 colours, bold with 8.
  row5=$(T capture-pane -p -e -t orvan:0 | sed -n 5p)
  if [ "$term" = screen ]; then bright=$'\e[1m\e[44mBright'; else bright=$'\e[97m\e[44mBright'; fi
  for want in "$bright" $'\e[30m\e[47mReverse'; do
    grep -qF "$want" <<<"$row5" && pass "$term: attributes of ${want##*m}" ||
      fail "$term: row 5 lacks $(printf %q "$want"): $(printf %q "$row5")"
  done
  # Blink (SGR 5, alone or with bold), then perhaps a colour, then the text.
  grep -qE $'\e\\[(1;)?5m(\e\\[[0-9]+m)?Blink' <<<"$row5" && pass "$term: blink" ||
    fail "$term: no blink: $(printf %q "$row5")"
  n=0
  bad=0
  for entry in "${KEYS[@]}"; do send_and_check key "${entry%%:*}" "${entry#*:}"; done
  for entry in "${LITERALS[@]}"; do send_and_check literal "${entry%%:*}" "${entry#*:}"; done
  for entry in "${BURSTS[@]}"; do send_and_check key "${entry%%:*}" "${entry#*:}"; done
  for entry in "${HEX[@]}"; do send_and_check hex "${entry%%:*}" "${entry#*:}"; done
  [ "$bad" = 0 ] && pass "$term: all $n keys arrive with their codes"

  # Ins switched the cursor to a block and back: steady block 2, underline 4.
  grep -qF $'\e[2 q' "$DIR/output" && grep -qF $'\e[4 q' "$DIR/output" &&
    pass "$term: cursor block and underline" || fail "$term: cursor style sequences missing"
  [ "$(display '#{cursor_flag}')" = 1 ] && pass "$term: cursor shown" || fail "$term: cursor hidden"

  # A lone ESC: best of five, since a loaded machine only adds delay.
  best=100000
  for _ in 1 2 3 4 5; do
    n=$((n + 1))
    start=$(date +%s%N)
    T send-keys -t orvan:0 Escape
    wait_until "first_row_is 'KEY $n CHAR 27'" || {
      fail "$term: lone ESC did not arrive"
      break
    }
    ms=$((($(date +%s%N) - start) / 1000000))
    [ "$ms" -lt "$best" ] && best=$ms
  done
  [ "$best" -lt 50 ] && pass "$term: lone ESC in $best ms" || fail "$term: lone ESC took $best ms"

  T send-keys -t orvan:0 -l Q
  check_restored 0 "$term key test end"
done

# --- A terminal that cannot address the cursor ----------------------------
start_run dumb
check_status() {
  wait_until "[ -s '$DIR/stty.after' ]" && [ "$(cat "$DIR/status")" = 1 ]
}
if check_status && screen_has "orvan: cannot drive this terminal (TERM=dumb)"; then
  pass "TERM=dumb refused"
else
  fail "TERM=dumb: status $(cat "$DIR/status" 2>/dev/null), screen: $(screen_text | head -3)"
fi
cmp -s "$DIR/stty.before" "$DIR/stty.after" && pass "TERM=dumb: stty -a as before" || fail "TERM=dumb: stty -a changed"

# --- A terminal whose entry has delays -------------------------------------
# Debian's vt100 puts delays ($<5>, $<2>, $<50>) into cup, clear, bold, rev,
# blink and sgr0: they are padding, never text on the screen, and the card
# form stands where it belongs.
start_run vt100
expect_screen "(SPACE BAR)" "vt100: splash"
T send-keys -t orvan:0 Space
expect_screen "(S = START NOW          I = INFORMATION)" "vt100: title screen"
T send-keys -t orvan:0 S
expect_screen "(SPACE BAR)" "vt100: notice screen"
T send-keys -t orvan:0 Space
expect_screen "TO SELECT A CARD:" "vt100: card screen"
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

# --- A TERM that does not match the terminal ------------------------------
# tmux sends its own sequences whatever TERM says; the keys must still arrive.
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

if [ "$FAILS" -ne 0 ]; then
  echo "terminal_test: $FAILS failures"
  exit 1
fi
echo "terminal_test: all passed"

#!/usr/bin/env bash
# A whole session in a real terminal: the splash screen with its characters,
# blink and reverse colour on the alternate screen, the title, notice and
# card screens, Alt+X taken as a key and not as ESC, ESC to the farewell, the
# terminal given back, and the files a first run leaves.
# Usage: session_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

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

T send-keys -t orvan:0 Space
expect_screen "(S = START NOW          I = INFORMATION)" "title screen"
T send-keys -t orvan:0 S
expect_screen "(SPACE BAR)" "notice screen"
T send-keys -t orvan:0 Space
expect_screen "PHONE BOOK ORVAN" "card screen"
expect_screen "TO SELECT A CARD:" "card screen menu"

# Alt+X is an extended key, not ESC: the program stays on the card screen.
send_and_settle "Alt+X" send-keys -t orvan:0 M-x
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

finish

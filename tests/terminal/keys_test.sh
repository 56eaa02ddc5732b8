#!/usr/bin/env bash
# Keys under tmux-256color and screen, through the program's hidden key test
# (ORVAN_KEYTEST=1): its characters and attributes, every key of the table
# with the code it arrives as, literal text of code page 437 and beyond,
# bursts after ESC taken as one refused key, the cursor shapes Ins switches
# between, and the terminal given back after Q.
# Usage: keys_test.sh PATH-TO-ORVAN
set -u
. "$(dirname "$0")/../support/tmux_run.sh"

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

  T send-keys -t orvan:0 -l Q
  check_restored 0 "$term key test end"
done

finish

#!/usr/bin/env bash
# One full scripted run of the program under valgrind's memcheck, in a
# private tmux server at 80 x 25: adds, edits, a delete, a sort, a locate, a
# printed label and listing, the telephone screen, and the exit rewrite.
# Needs a build without AddressSanitizer and with the shared libc, which
# memcheck needs to follow the heap (.ci/run builds build/valgrind/orvan).
# Passes when memcheck reports no error and no definite or indirect leak.
# Usage: tests/valgrind_run.sh [PATH-TO-ORVAN]   (default build/valgrind/orvan)
set -euo pipefail
ORVAN=$(realpath "${1:-$(dirname "$0")/../build/valgrind/orvan}")
command -v valgrind >/dev/null || { echo "valgrind_run: valgrind is not installed" >&2; exit 1; }
command -v tmux >/dev/null || { echo "valgrind_run: tmux is not installed" >&2; exit 1; }
unset TMUX
SOCK="orvan-vg-$$"
WORK=$(mktemp -d)
T() { tmux -L "$SOCK" "$@"; }
cleanup() { T kill-server 2>/dev/null || true; rm -rf "$WORK"; }
trap cleanup EXIT

screen_has() { T capture-pane -p -t vg:0 | grep -qF -- "$1"; }
wait_for() {  # TEXT [SECONDS]
  local deadline=$((SECONDS + ${2:-60}))
  until screen_has "$1"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "valgrind_run: \"$1\" did not appear" >&2
      T capture-pane -p -t vg:0 >&2
      cat "$WORK/valgrind.log" "$WORK/status" 2>/dev/null >&2
      exit 1
    fi
    sleep 0.1
  done
}
keys() { T send-keys -t vg:0 -l -- "$1"; sleep 0.3; }
key() { T send-keys -t vg:0 "$1"; sleep 0.5; }  # a named key; ESC needs the pause

cd "$WORK"
T -f /dev/null new-session -d -s vg -x 80 -y 25 \
  "cd '$WORK' && ORVAN_PRINTER='$WORK/printed.txt' ORVAN_SOUND=off ORVAN_COM1=/dev/null \
   valgrind --quiet --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect \
   --log-file='$WORK/valgrind.log' '$ORVAN'; echo \$? > '$WORK/status'; sleep 600"
T set-option -t vg escape-time 10 >/dev/null

wait_for "(SPACE BAR)"; keys " "
wait_for "S = START NOW"; keys "S"
wait_for "(SPACE BAR)"; keys " "
wait_for "SELECT A CARD"
for name in ADAMS BAKER CLARK DAVIS; do
  keys "A"; key Tab; key Tab; keys "$name"; key Enter
  wait_for "SELECT A CARD"
done
keys "E"; key Tab; key Tab; keys "EVANS"; key Enter; wait_for "SELECT A CARD"
key Up
keys "D"; keys "y"; wait_for "HAS JUST BEEN DELETED"
keys "S"; key Tab; key Tab; key Enter; wait_for "SELECT A CARD"
keys "L"; key Tab; key Tab; keys "BAKER"; key Enter; wait_for "SELECT A CARD"
keys "P"; wait_for "PRINT INFO"; keys "H"; sleep 1; keys " "; keys "L"; sleep 1; keys " "; keys "E"
wait_for "SELECT A CARD"
keys "T"; sleep 2; key Escape; sleep 1
wait_for "SELECT A CARD"
key Escape
sleep 2; keys " "
deadline=$((SECONDS + 60))
until [ -s status ]; do
  [ "$SECONDS" -ge "$deadline" ] && { echo "valgrind_run: the program did not end" >&2; T capture-pane -p -t vg:0 >&2; exit 1; }
  sleep 0.2
done
status=$(cat status)
cards=$(( $(stat -c %s DBASE-01.REC) / 289 ))
echo "valgrind_run: exit status $status, $cards cards saved, printed $(wc -l < printed.txt 2>/dev/null || echo 0) lines"
if [ -s valgrind.log ]; then cat valgrind.log; fi
if [ "$status" != 0 ]; then echo "valgrind_run: FAILED (status $status)"; exit 1; fi
if [ "$cards" != 3 ]; then echo "valgrind_run: FAILED (the script went astray: $cards cards)"; exit 1; fi
echo "valgrind_run: memcheck clean"

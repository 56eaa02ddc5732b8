#!/usr/bin/env bash
# Prints a text capture of the card screen, as the README shows it: orvan
# runs in a private tmux server at 80 x 25 in a scratch folder, one card is
# added by its keys, and the screen is captured with tmux capture-pane.
# Usage: scripts/card-screen.sh [PATH-TO-ORVAN]   (default build/release/orvan)
set -eu

ORVAN=$(realpath "${1:-$(dirname "$0")/../build/release/orvan}")
command -v tmux >/dev/null || { echo "card-screen: needs tmux" >&2; exit 1; }
unset TMUX
WORK=$(mktemp -d)
SOCK="orvan-screen-$$"
T() { tmux -L "$SOCK" -f /dev/null "$@"; }
SOCKET_PATH=""
# tmux leaves its socket file behind when the server ends. orvan saves its
# cards when the hang-up reaches it, so the folder goes once it has ended.
PIDS=""
finish() {
  T kill-server 2>/dev/null || true
  [ -z "$SOCKET_PATH" ] || rm -f "$SOCKET_PATH"
  local deadline=$((SECONDS + 10)) pid
  for pid in $PIDS; do
    while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.05; done
  done
  rm -rf "$WORK"
}
trap finish EXIT

screen() { T capture-pane -p -t shot:0; }
# Waits until TEXT is on the screen (10 s at most).
wait_for() {
  local deadline=$((SECONDS + 10))
  until screen | grep -qF -- "$1"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "card-screen: \"$1\" did not come" >&2
      exit 1
    fi
    sleep 0.05
  done
}

T new-session -d -s shot -x 80 -y 25 "cd '$WORK' && ORVAN_SOUND=off '$ORVAN'; sleep 60"
T set -s escape-time 10
SOCKET_PATH=$(T display -p '#{socket_path}')
PANE_PID=$(T display -p -t shot:0 '#{pane_pid}')
wait_for "(SPACE BAR)"
PIDS="$PANE_PID $(pgrep -P "$PANE_PID" || true)"
T send-keys -t shot:0 Space
wait_for "I = INFORMATION"
T send-keys -t shot:0 S
wait_for "(SPACE BAR)"
T send-keys -t shot:0 Space
wait_for "SELECT A CARD"
T send-keys -t shot:0 A
wait_for "ADD A NEW CARD"
for field in 212-555-0100 212-555-0199 SMITH JOHN Q 7 4 61 "12 ELM STREET" SPRINGFIELD IL \
  62701 "400 MAIN STREET, SUITE 9" SPRINGFIELD IL 62704 JQS "DENTIST - CALL BEFORE NOON"; do
  T send-keys -t shot:0 -l "$field"
  T send-keys -t shot:0 Tab
done
T send-keys -t shot:0 Enter
wait_for "SELECT A CARD"
wait_for "FILES:    1"
screen

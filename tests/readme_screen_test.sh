#!/usr/bin/env bash
# The card screen shown in the README is the one the program paints: the
# capture of scripts/card-screen.sh equals the README's block fenced as
# ```text (the only one; the command blocks are fenced as ```sh).
# Usage: readme_screen_test.sh PATH-TO-ORVAN
set -u

ORVAN=${1:?usage: readme_screen_test.sh PATH-TO-ORVAN}
SOURCE=$(realpath "$(dirname "$0")/..")
if ! command -v tmux >/dev/null; then
  echo "readme_screen_test: tmux is not installed" >&2
  exit 1
fi
shown=$(awk 'inside && /^```$/ { exit } inside { print } /^```text$/ { inside = 1 }' "$SOURCE/README.md")
if [ -z "$shown" ]; then
  echo "FAIL: the README has no card screen (a block fenced as \`\`\`text)"
  exit 1
fi
painted=$(ASAN_OPTIONS=detect_leaks=0 "$SOURCE/scripts/card-screen.sh" "$ORVAN") || {
  echo "FAIL: scripts/card-screen.sh failed"
  exit 1
}
if [ "$shown" = "$painted" ]; then
  echo "ok: the README shows the card screen as the program paints it"
else
  echo "FAIL: the README's card screen differs from the program's (scripts/card-screen.sh):"
  diff <(printf '%s\n' "$shown") <(printf '%s\n' "$painted")
  exit 1
fi

#!/bin/sh
# Runs a command as root: directly when you are root, through sudo otherwise.
#   scripts/as-root.sh apt-get install -y ./build/release/orvan_1.0.0-1_amd64.deb
set -eu
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGUMENT ...]" >&2
  exit 2
fi
if [ "$(id -u)" -eq 0 ]; then
  exec "$@"
fi
if command -v sudo >/dev/null 2>&1; then
  exec sudo "$@"
fi
echo "as-root: $1 needs root: run it as root, or install sudo" >&2
exit 1

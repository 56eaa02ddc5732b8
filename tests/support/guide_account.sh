# What the guide tests share, sourced after NAME, ORVAN and SOURCE are set:
# the guides are run as a new unprivileged account would run them (root runs
# them as nobody), in a scratch home folder of their own, $U, with orvan-cards
# on its PATH. The Radicale the guide starts is stopped by its process id on
# every way out. `as_user COMMANDS` runs a shell as that account, PORT (a
# free one) in its environment; `guide_blocks GUIDE...` writes every `sh`
# block of the guides in doc/guide/, in order, a file each, to
# $WORK/blockNN-GUIDE.sh.
CARDS_BIN=$(dirname "$ORVAN")/orvan-cards
PY=/usr/bin/python3
for tool in radicale vdirsyncer $PY; do
  if ! command -v "$tool" >/dev/null; then
    echo "$NAME: $tool is not installed (scripts/install-packages.sh --tests); skipped"
    exit 77
  fi
done
if ! $PY -c 'import bcrypt' 2>/dev/null; then
  echo "$NAME: python3-bcrypt is not installed (scripts/install-packages.sh --tests); skipped"
  exit 77
fi
WORK=$(mktemp -d)
chmod 755 "$WORK"
U=$WORK/home
mkdir -p "$U" "$WORK/bin"
cleanup() {
  if [ -s "$U/.config/radicale/pid" ]; then
    kill "$(cat "$U/.config/radicale/pid")" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
trap "exit 130" INT TERM HUP
. "$(dirname "${BASH_SOURCE[0]}")/checks.sh"

# orvan-cards on the account's PATH; a sanitizer build's leak check cannot
# run under vdirsyncer's subprocess either way, so it is off.
cat >"$WORK/bin/orvan-cards" <<EOS
#!/bin/sh
ASAN_OPTIONS=detect_leaks=0 exec "$CARDS_BIN" "\$@"
EOS
chmod 755 "$WORK/bin/orvan-cards"
PORT=$($PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

AS=()
if [ "$(id -u)" = 0 ]; then
  chown -R 65534:65534 "$U"
  AS=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
as_user() { "${AS[@]}" env -i HOME="$U" PATH="$WORK/bin:/usr/bin:/bin" PORT="$PORT" LANG=C.UTF-8 bash -c "$1"; }

guide_blocks() {  # GUIDE...
  local guide n=0
  for guide in "$@"; do
    awk -v dir="$WORK" -v n="$n" -v g="$guide" \
      '/^```sh$/ { n++; f = sprintf("%s/block%02d-%s.sh", dir, n, g); next } /^```/ { f = ""; next } f { print > f }' \
      "$SOURCE/doc/guide/$guide.md"
    n=$(ls "$WORK"/block*.sh | wc -l)
  done
}

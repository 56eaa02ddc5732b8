# The counting of the shell-script tests, sourced by each: `check WHAT
# COMMAND...` passes when the command succeeds, `same WHAT A B` when two
# texts are equal (a diff shows how they differ), `pass` and `fail` count by
# hand, and `wait_until CONDITION [SECONDS]` polls a shell condition with an
# overall time-out (30 s unless given) far above what a loaded machine adds.
# FAILS counts what failed.
FAILS=0
fail() {
  echo "FAIL: $*"
  FAILS=$((FAILS + 1))
}
pass() { echo "ok: $*"; }
check() {
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}
same() {
  if [ "$2" = "$3" ]; then pass "$1"; else
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | head -20
  fi
}
wait_until() {  # CONDITION [SECONDS]
  local deadline=$((SECONDS + ${2:-30}))
  until eval "$1"; do
    [ "$SECONDS" -ge "$deadline" ] && return 1
    sleep 0.02
  done
}

#!/bin/sh
# Installs the build tree into a temporary prefix and starts the installed
# `quorvane` command from another directory in an 80x25 pseudo-terminal (made
# by script(1)): the menu must appear, test A must find its question file in
# the installed folder, and Ctrl-C at the answer prompt must end the program
# with status 130 through the launcher.
#
# The screen is read as the raw byte stream the program sends, so only texts
# drawn in one piece are looked for.
#
# Usage: terminal_test.sh CMAKE BUILD_DIR BINDIR
set -eu

cmake=$1 build=$2 bindir=$3

command -v script >/dev/null 2>&1 || {
  echo "script(1) not found (package bsdutils): skipped"
  exit 77
}

fail() {
  echo "FAIL: $*" >&2
  if [ -f "$work/screen" ]; then
    echo "--- terminal output (control bytes shown as ^X):" >&2
    tr -d '\r' <"$work/screen" | cat -v | tail -c 3000 >&2
    echo >&2
  fi
  exit 1
}

pid=
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-terminal.XXXXXX")
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
prefix="$work/prefix"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install into $prefix failed"
fi

mkdir "$work/elsewhere"
mkfifo "$work/keys"
: >"$work/screen"
(
  cd "$work/elsewhere"
  PATH="$prefix/$bindir:$PATH" SHELL=/bin/sh TERM=xterm-256color LC_ALL=C.UTF-8 \
    exec script -qefc 'stty rows 25 cols 80 && exec quorvane' /dev/null
) <"$work/keys" >"$work/screen" 2>&1 &
pid=$!
exec 3>"$work/keys"
# A key sent after the program has gone fails with a message, not SIGPIPE.
trap '' PIPE
send_key() {
  printf "$1" >&3 2>/dev/null || fail "the program no longer reads keys"
}

# Waits until the terminal output holds $1, for at most 20 seconds; fails at
# once on a text that says the question files were not found or not accepted.
wait_for() {
  deadline=$(($(date +%s) + 20))
  while :; do
    grep -aqF -e "$1" "$work/screen" && return 0
    grep -aqF -e "File not found" "$work/screen" && fail "the installed command did not find its question files"
    grep -aqF -e "ILLEGALLY ALTERED" "$work/screen" && fail "the installed question file was rejected"
    if ! kill -0 "$pid" 2>/dev/null; then
      grep -aqF -e "$1" "$work/screen" && return 0
      fail "the program ended before showing \"$1\""
    fi
    [ "$(date +%s)" -lt "$deadline" ] || fail "no \"$1\" within 20 seconds"
    sleep 0.1
  done
}

wait_for "QUIT THE PROGRAM"
send_key 'A'
wait_for "questions in this test"
wait_for "Type your answer"
send_key '\003'
wait_for "*Break*"
# After a stop on a terminal the program drops the keys typed so far and
# waits for one more, so keep offering a key until it has ended.
wait_for "Hit any key to return to system"
deadline=$(($(date +%s) + 20))
while kill -0 "$pid" 2>/dev/null; do
  [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end after a key at \"Hit any key\""
  printf '\r' >&3 2>/dev/null || break # it may end between the check and the key
  sleep 0.2
done

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq 130 ] || fail "Ctrl-C at the answer prompt gave exit status $status, not 130"

echo "the installed command found its question files from $work/elsewhere and ended with status 130"

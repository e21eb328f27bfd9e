#!/bin/sh
# Plays the installed `quorvane` command once, started by its name from another
# directory in a pseudo-terminal of 80 columns and ROWS rows (25 unless given),
# made by script(1):
#
#   break  test A must find its question file in the installed folder, and
#          Ctrl-C at the answer prompt must write "*Break*" and "Hit any key
#          to return to system", wait for a key and then end the program with
#          STATUS (130 unless given) through the launcher;
#   quit   D at the menu must say goodbye and end it with STATUS (0 unless given);
#   small  the program must ask for a larger terminal rather than show the menu.
#
# The screen is read as the raw byte stream the program sends, so only texts
# drawn in one piece are looked for.
#
# Usage: play.sh COMMAND_DIR break|quit|small [ROWS [STATUS]]
#        (COMMAND_DIR holds the command)
set -eu

command_dir=$1 scenario=$2 rows=${3:-25}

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
work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-play.XXXXXX")
cleanup() {
  exec 3>&- 2>/dev/null || true
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

mkdir "$work/elsewhere"
mkfifo "$work/keys"
: >"$work/screen"
(
  cd "$work/elsewhere"
  PATH="$command_dir:$PATH" SHELL=/bin/sh TERM=xterm-256color LC_ALL=C.UTF-8 \
    exec script -qefc "stty rows $rows cols 80 && exec quorvane" /dev/null
) <"$work/keys" >"$work/screen" 2>&1 &
pid=$!
exec 3>"$work/keys"
# A key sent after the program has gone fails with a message, not SIGPIPE.
trap '' PIPE
send_key() {
  printf "$1" >&3 2>/dev/null || fail "the program no longer reads keys"
}

# Waits until the terminal output holds $1, for at most 20 seconds; fails at
# once on a text that says the question files were not found or not accepted,
# and on the text $2, if given, that should not show instead.
wait_for() {
  deadline=$(($(date +%s) + 20))
  while :; do
    grep -aqF -e "$1" "$work/screen" && return 0
    [ -n "${2:-}" ] && grep -aqF -e "$2" "$work/screen" && fail "\"$2\" showed rather than \"$1\""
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

# Waits at most 20 seconds for the program to end after "$1", offering the key
# $2, if any, again and again: after a stop on a terminal the program drops the
# keys typed so far and waits for one more.
wait_for_end() {
  deadline=$(($(date +%s) + 20))
  while kill -0 "$pid" 2>/dev/null; do
    [ "$(date +%s)" -lt "$deadline" ] || fail "the program did not end after \"$1\""
    if [ -n "$2" ]; then
      printf "$2" >&3 2>/dev/null || break # it may end between the check and the key
    fi
    sleep 0.2
  done
}

# Fails if the program ends within $2 seconds of "$1", while it should wait.
still_waits() {
  deadline=$(($(date +%s) + $2))
  while [ "$(date +%s)" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended after \"$1\" without a key"
    sleep 0.1
  done
}

if [ "$scenario" = small ]; then
  wait_for "Please enlarge the terminal to at least 80 columns" "QUIT THE PROGRAM"
  echo "$command_dir/quorvane asks for a larger terminal at 80 x $rows"
  exit 0
fi

wait_for "QUIT THE PROGRAM"
case "$scenario" in
break)
  send_key 'A'
  wait_for "questions in this test"
  wait_for "Type your answer"
  send_key '\003'
  wait_for "*Break*"
  wait_for "Hit any key to return to system"
  still_waits "Hit any key to return to system" 2
  wait_for_end "Hit any key to return to system" '\r'
  expected=${4:-130} how="Ctrl-C at the answer prompt and a key"
  ;;
quit)
  send_key 'D'
  wait_for "Hope you enjoyed the program. Bye!"
  wait_for_end "Hope you enjoyed the program. Bye!" ""
  expected=${4:-0} how="D at the menu"
  ;;
*) fail "unknown scenario $scenario" ;;
esac

status=0
wait "$pid" || status=$?
pid=
[ "$status" -eq "$expected" ] || fail "$how gave exit status $status, not $expected"

echo "$command_dir/quorvane, started from $work/elsewhere in 80 x $rows, ended with status $status after $how"

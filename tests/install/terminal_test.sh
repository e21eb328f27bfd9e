#!/bin/sh
# Installs the build tree into a temporary prefix and plays the installed
# `quorvane` command in a terminal (play.sh), holding the program to what the
# installed quorvane(6) says of it: at the rows its DESCRIPTION asks for at
# least, test A finds its question file in the installed folder, and Ctrl-C
# writes the texts its KEYS entry names, waits for a key and ends with the
# status of EXIT STATUS; one row fewer, the program asks for a larger terminal.
#
# Usage: terminal_test.sh CMAKE BUILD_DIR GAMESDIR MANDIR
set -eu

cmake=$1 build=$2 gamesdir=$3 mandir=$4
here=$(dirname "$0")
. "$here/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-terminal.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install into $prefix failed"
fi

page="$prefix/$mandir/man6/quorvane.6.gz"
rows=$(page_section "$page" DESCRIPTION | tr '\n' ' ' |
  sed -n 's/.* at least 80 columns and \([0-9][0-9]*\) rows.*/\1/p')
[ -n "$rows" ] || fail "quorvane(6)'s DESCRIPTION names no least number of rows"
status=$(page_exit_status "$page" 'Ctrl')
[ -n "$status" ] || fail "quorvane(6)'s EXIT STATUS gives no status for Ctrl-C"
page_section "$page" KEYS | sed -n '/^\.B Ctrl\\-C$/,/^\.[ST][SP]/p' >"$work/ctrl-c"
for text in '*Break*' '"Hit any key to return to system"' 'status '"$status"; do
  grep -qF -e "$text" "$work/ctrl-c" || fail "quorvane(6) on Ctrl-C does not say $text: $(cat "$work/ctrl-c")"
done

sh "$here/play.sh" "$prefix/$gamesdir" break "$rows" "$status"
sh "$here/play.sh" "$prefix/$gamesdir" small $((rows - 1))

#!/bin/sh
# The manual pages must format without a single warning: groff with every
# warning turned on, mandoc's lint, and man -l as a reader opens a page file,
# whichever of them is installed.
#
# Usage: manpage_test.sh PAGE...
set -eu

checkers=
command -v groff >/dev/null 2>&1 && checkers="$checkers groff"
command -v mandoc >/dev/null 2>&1 && checkers="$checkers mandoc"
command -v man >/dev/null 2>&1 && checkers="$checkers man"
if [ -z "$checkers" ]; then
  echo "none of groff (package groff-base), mandoc and man installed: skipped"
  exit 77
fi

for page in "$@"; do
  for checker in $checkers; do
    case $checker in
    groff) out=$(groff -ww -man -z "$page" 2>&1) || { echo "$out" >&2; exit 1; } ;;
    mandoc) out=$(mandoc -T lint -W all "$page" 2>&1) || { echo "$out" >&2; exit 1; } ;;
    # The page shows, and nothing comes on standard error.
    man)
      LC_ALL=C MANWIDTH=80 man -P cat -l "$page" 2>/dev/null | grep -q . || { echo "man -l shows nothing of $page" >&2; exit 1; }
      out=$(LC_ALL=C MANWIDTH=80 man -P cat -l "$page" 2>&1 >/dev/null) || { echo "$out" >&2; exit 1; }
      ;;
    esac
    [ -z "$out" ] || { echo "$checker warns on $page:" >&2; echo "$out" >&2; exit 1; }
  done
done
echo "$* format cleanly with:$checkers"

#!/bin/sh
# The manual pages must format without a single warning: groff with every
# warning turned on, and mandoc's lint, whichever of them is installed.
#
# Usage: manpage_test.sh PAGE...
set -eu

checkers=
command -v groff >/dev/null 2>&1 && checkers="$checkers groff"
command -v mandoc >/dev/null 2>&1 && checkers="$checkers mandoc"
if [ -z "$checkers" ]; then
  echo "neither groff (package groff-base) nor mandoc installed: skipped"
  exit 77
fi

for page in "$@"; do
  for checker in $checkers; do
    case $checker in
    groff) out=$(groff -ww -man -z "$page" 2>&1) || { echo "$out" >&2; exit 1; } ;;
    mandoc) out=$(mandoc -T lint -W all "$page" 2>&1) || { echo "$out" >&2; exit 1; } ;;
    esac
    [ -z "$out" ] || { echo "$checker warns on $page:" >&2; echo "$out" >&2; exit 1; }
  done
done
echo "$* format cleanly with:$checkers"

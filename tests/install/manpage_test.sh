#!/bin/sh
# The manual page must format without a single warning: groff with every
# warning turned on, and mandoc's lint, whichever of them is installed.
#
# Usage: manpage_test.sh PAGE
set -eu

page=$1
checked=

if command -v groff >/dev/null 2>&1; then
  out=$(groff -ww -man -z "$page" 2>&1) || { echo "$out" >&2; exit 1; }
  [ -z "$out" ] || { echo "groff -ww -man warns:" >&2; echo "$out" >&2; exit 1; }
  checked="$checked groff"
fi
if command -v mandoc >/dev/null 2>&1; then
  out=$(mandoc -T lint -W all "$page" 2>&1) || { echo "$out" >&2; exit 1; }
  [ -z "$out" ] || { echo "mandoc -T lint warns:" >&2; echo "$out" >&2; exit 1; }
  checked="$checked mandoc"
fi

if [ -z "$checked" ]; then
  echo "neither groff (package groff-base) nor mandoc installed: skipped"
  exit 77
fi
echo "$page formats cleanly with:$checked"

#!/bin/sh
# Installs the build tree into a temporary prefix and plays the installed
# `quorvane` command in a terminal (play.sh): test A must find its question
# file in the installed folder, and Ctrl-C must end it with status 130.
#
# Usage: terminal_test.sh CMAKE BUILD_DIR GAMESDIR
set -eu

cmake=$1 build=$2 gamesdir=$3

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-terminal.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/prefix"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  echo "FAIL: cmake --install into $prefix failed" >&2
  exit 1
fi

sh "$(dirname "$0")/play.sh" "$prefix/$gamesdir" break

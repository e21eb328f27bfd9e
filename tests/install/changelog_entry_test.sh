#!/bin/sh
# A new entry at the top of debian/changelog reaches the cpack package of a
# build tree configured before it: the next build configures the tree again,
# so the package takes the entry's revision and is stamped with its date.
#
# Usage: changelog_entry_test.sh CMAKE SOURCE_DIR
set -eu

cmake=$1 source=$2
. "$(dirname "$0")/lib.sh"
need_tools make date

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-changelog-entry.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The sources without the build trees that may stand in them.
mkdir "$work/src"
for entry in "$source"/*; do
  case ${entry##*/} in build* | obj-*) continue ;; esac
  cp -R "$entry" "$work/src/"
done
"$cmake" -S "$work/src" -B "$work/build" -G "Unix Makefiles" -DQUORVANE_TESTS=OFF >"$work/configure.log" 2>&1 ||
  { cat "$work/configure.log" >&2; fail "configuring a copy of the tree failed"; }

version=$(sed -n '1s/^quorvane (\([^-)]*\)-.*/\1/p' "$work/src/debian/changelog")
{
  printf 'quorvane (%s-99) unstable; urgency=medium\n\n  * A later packaging.\n\n' "$version"
  printf ' -- Quorvane developers <maintainers@quorvane.org>  Mon, 01 Mar 2027 12:00:00 +0000\n\n'
  cat "$source/debian/changelog"
} >"$work/src/debian/changelog"
"$cmake" --build "$work/build" --target cmake_check_build_system >"$work/reconfigure.log" 2>&1 ||
  { cat "$work/reconfigure.log" >&2; fail "the build after the new entry failed"; }

config=$work/build/CPackConfig.cmake
grep -qF 'set(CPACK_DEBIAN_PACKAGE_RELEASE "99")' "$config" ||
  fail "the cpack package keeps its old revision after a new changelog entry: $(grep RELEASE "$config")"
epoch=$(date -u -d 'Mon, 01 Mar 2027 12:00:00 +0000' +%s)
grep -qF "\"$epoch\"" "$config" || fail "the cpack package is not stamped with the new entry's date ($epoch)"
echo "a new changelog entry gives the cpack package of a configured tree its revision and date"

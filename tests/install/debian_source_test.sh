#!/bin/sh
# The source package's own files agree with the project's: debian/control's
# Build-Depends are scripts/setup's lists (the run list as they are, the test
# list for the tests at build time, <!nocheck>), and every lintian override,
# of the source and of the binary package, comes after its reason.
#
# Usage: debian_source_test.sh SOURCE_DIR
set -eu

source=$1
. "$(dirname "$0")/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-debian-source.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Build-Depends, one relation a line as "NAME" or "NAME <!nocheck>".
awk '/^Build-Depends:/ { inside = 1; sub(/^Build-Depends:/, "") } inside && /^[^ ]/ && !/^Build-Depends/ { exit } inside' \
  "$source/debian/control" | tr ',' '\n' | sed 's/^ *//; s/ *$//; s/ *([^)]*)//' | grep -v '^$' |
  grep -v '^debhelper-compat$' | sort >"$work/build-depends"

# The packages of build-essential, which every Debian build has and which a
# package does not name (lintian: build-depends-on-build-essential-package-without-using-version).
printf '%s\n' libc6-dev gcc g++ make dpkg-dev >"$work/build-essential"
bash "$source/scripts/setup" --lists >"$work/lists" || fail "scripts/setup --lists failed"
{
  awk '$1 == "run" { print $2 }' "$work/lists" | grep -vxF -f "$work/build-essential"
  awk '$1 == "test" { print $2 }' "$work/lists" | grep -vxF -f "$work/build-essential" | sed 's/$/ <!nocheck>/'
} | sort >"$work/setup"
if ! diff -u "$work/setup" "$work/build-depends" >&2; then
  fail "debian/control's Build-Depends (+) are not scripts/setup's run and test lists (-)"
fi

for overrides in "$source/debian/quorvane.lintian-overrides" "$source/debian/source/lintian-overrides"; do
  [ -f "$overrides" ] || fail "no $overrides"
  overrides_have_reasons "$overrides"
done
echo "Build-Depends: scripts/setup's run and test lists ($(wc -l <"$work/build-depends") packages); every lintian override with its reason"

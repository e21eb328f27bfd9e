#!/bin/sh
# Builds the Debian package from the build tree into a temporary folder and
# checks it without installing it: its control fields, its files under /usr,
# a launcher and a manual page that name /usr (not cpack's staging folder),
# and a Depends field that names the package of every shared library the
# packaged program links against.
#
# Usage: deb_test.sh CPACK BUILD_DIR
set -eu

cpack=$1 build=$2

for tool in dpkg-deb dpkg readelf; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "$tool not found: skipped"
    exit 77
  }
done

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

if ! "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
set -- "$work"/out/quorvane_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one quorvane_*.deb, found: $*"
deb=$1

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvane ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
arch=$(dpkg --print-architecture)
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
case "$deb" in */quorvane_"$(field Version)"_"$arch".deb) ;; *) fail "file name $deb is not name_version_arch.deb" ;; esac

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/bin/quorvane usr/libexec/quorvane/quorvane; do
  [ -x "$root/$file" ] || fail "no executable /$file in the package"
done
for file in usr/share/quorvane/quest1 usr/share/quorvane/quest2 usr/share/quorvane/quest3 \
  usr/share/doc/quorvane/README.md usr/share/man/man6/quorvane.6.gz; do
  [ -f "$root/$file" ] || fail "no /$file in the package"
done

launcher="$root/usr/bin/quorvane"
grep -qF "'/usr/share/quorvane'" "$launcher" || fail "the launcher does not change into /usr/share/quorvane"
grep -qF "'/usr/libexec/quorvane/quorvane'" "$launcher" || fail "the launcher does not start /usr/libexec/quorvane/quorvane"
for text in "$work" _CPack_Packages; do
  grep -qF "$text" "$launcher" && fail "the launcher names the staging folder ($text)"
  gzip -dc "$root/usr/share/man/man6/quorvane.6.gz" | grep -qF "$text" && fail "the manual page names the staging folder ($text)"
done

# Every library the program needs must come with a declared dependency.
depends=$(field Depends)
needed=$(readelf -d "$root/usr/libexec/quorvane/quorvane" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p')
[ -n "$needed" ] || fail "the packaged program lists no shared libraries"
# The terminal is driven through terminfo alone, never the curses screen library.
echo "$needed" | grep -q 'libncurses' && fail "the program links the curses screen library: $needed"
for soname in $needed; do
  owner=$(dpkg -S "*/$soname" 2>/dev/null | sed -n "s/^\([^:,]*\):$arch: .*/\1/p" | head -n 1)
  [ -n "$owner" ] || fail "no installed package of this machine holds $soname"
  echo "$depends" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep -qxF "$owner" ||
    fail "the program links $soname from $owner, which Depends ($depends) does not name"
done

echo "$(basename "$deb"): Depends: $depends"

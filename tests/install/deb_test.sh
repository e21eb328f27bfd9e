#!/bin/sh
# Builds the Debian package from the build tree into a temporary folder and
# checks it without installing it: its control fields, its files in Debian's
# layout for a game, a launcher, manual pages and a menu entry that name /usr
# (not cpack's staging folder), the licence, a changelog of the package's own
# version, a Depends field that names the package of every shared library the
# packaged program links against, a Recommends field that names the one of
# the sound library it loads, every file stamped with the changelog's date
# when no SOURCE_DATE_EPOCH is given, and lintian: no error and no warning.
#
# The package stays as OUT_DIR/quorvane.deb for deb_install_test.sh.
#
# Usage: deb_test.sh CPACK BUILD_DIR SOURCE_DIR OUT_DIR
set -eu

cpack=$1 build=$2 source=$3 out=$4

. "$(dirname "$0")/lib.sh"
need_tools dpkg-deb dpkg dpkg-parsechangelog readelf lintian

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb.XXXXXX")
lintian_pid=
cleanup() {
  if [ -n "$lintian_pid" ]; then kill "$lintian_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
rm -f "$out/quorvane.deb"

if ! env -u SOURCE_DATE_EPOCH "$cpack" --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  fail "cpack -G DEB failed"
fi
set -- "$work"/out/quorvane_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || fail "expected one quorvane_*.deb, found: $*"
deb=$1

# Debian's own checks (a second or two), while the rest is checked.
lintian --fail-on none "$deb" >"$work/lintian" 2>"$work/lintian.err" &
lintian_pid=$!

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quorvane ] || fail "Package is '$(field Package)'"
[ "$(field Section)" = games ] || fail "Section is '$(field Section)'"
arch=$(dpkg --print-architecture)
[ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)', not $arch"
case "$deb" in */quorvane_"$(field Version)"_"$arch".deb) ;; *) fail "file name $deb is not name_version_arch.deb" ;; esac

root="$work/root"
dpkg-deb -x "$deb" "$root"
for file in usr/games/quorvane usr/bin/quorvane-check usr/libexec/quorvane/quorvane; do
  [ -x "$root/$file" ] || fail "no executable /$file in the package"
done
for file in usr/share/games/quorvane/quest1 usr/share/games/quorvane/quest2 \
  usr/share/games/quorvane/quest3 usr/share/doc/quorvane/README.md.gz \
  usr/share/doc/quorvane/copyright usr/share/doc/quorvane/changelog.Debian.gz \
  usr/share/man/man6/quorvane.6.gz usr/share/man/man1/quorvane-check.1.gz \
  usr/share/man/man5/quorvane.5.gz \
  usr/share/applications/quorvane.desktop usr/share/icons/hicolor/scalable/apps/quorvane.svg \
  usr/share/lintian/overrides/quorvane; do
  [ -f "$root/$file" ] || fail "no /$file in the package"
done

launcher="$root/usr/games/quorvane"
grep -qF "'/usr/share/games/quorvane'" "$launcher" || fail "the launcher does not change into /usr/share/games/quorvane"
grep -qF "'/usr/libexec/quorvane/quorvane'" "$launcher" || fail "the launcher does not start /usr/libexec/quorvane/quorvane"
grep -qx 'Exec=/usr/games/quorvane' "$root/usr/share/applications/quorvane.desktop" ||
  fail "the menu entry does not start /usr/games/quorvane"
for text in "$work" _CPack_Packages; do
  grep -qF "$text" "$launcher" "$root/usr/share/applications/quorvane.desktop" &&
    fail "the launcher or the menu entry names the staging folder ($text)"
  for page in man6/quorvane.6.gz man1/quorvane-check.1.gz man5/quorvane.5.gz; do
    gzip -dc "$root/usr/share/man/$page" | grep -qF "$text" && fail "the manual page $page names the staging folder ($text)"
  done
done

# The copyright file's licence is LICENSE's, word for word.
sed -n '/^License: Expat$/,$p' "$root/usr/share/doc/quorvane/copyright" | sed '1,/^License: Expat$/d; s/^ //; s/^\.$//' >"$work/licence"
sed '1,/^Copyright/d' "$source/LICENSE" | sed '1{/^$/d}' >"$work/LICENSE"
diff -u "$work/LICENSE" "$work/licence" >&2 || fail "the copyright file's Expat text is not LICENSE's"

overrides_have_reasons "$root/usr/share/lintian/overrides/quorvane"

# The changelog's top entry is the package's version.
version=$(gzip -dc "$root/usr/share/doc/quorvane/changelog.Debian.gz" | sed -n '1s/^quorvane (\([^)]*\)).*/\1/p')
[ "$version" = "$(field Version)" ] || fail "the changelog's top entry is '$version', the package's version $(field Version)"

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

# ALSA is loaded when the first tune plays, not linked: the package of the
# library the program names for it is recommended (the quiz plays silent
# without it), not a dependency.
alsa=$(grep -ao 'libasound\.so\.[0-9][0-9]*' "$root/usr/libexec/quorvane/quorvane" | head -n 1)
[ -n "$alsa" ] || fail "the packaged program names no ALSA library to load"
owner=$(dpkg -S "*/$alsa" 2>/dev/null | sed -n "s/^\([^:,]*\):$arch: .*/\1/p" | head -n 1)
[ -n "$owner" ] || fail "no installed package of this machine holds $alsa"
echo "$(field Recommends)" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//' | grep -qxF "$owner" ||
  fail "the program loads $alsa from $owner, which Recommends ($(field Recommends)) does not name"

# With no SOURCE_DATE_EPOCH, the files are stamped with the date of the
# changelog's top entry, so that two builds of one tree are the same file.
stamp=$(TZ=UTC date -d "@$(dpkg-parsechangelog -l "$source/debian/changelog" -STimestamp)" '+%Y-%m-%d %H:%M')
TZ=UTC dpkg-deb -c "$deb" | awk '{ print $4 " " $5 }' | sort -u >"$work/stamps"
[ "$(cat "$work/stamps")" = "$stamp" ] || fail "the package's files are stamped $(tr '\n' ' ' <"$work/stamps"), not $stamp"

# Debian's own checks: no error and no warning. Overrides the package carries
# give their reason in debian/quorvane.lintian-overrides.
status=0
wait "$lintian_pid" || status=$?
lintian_pid=
if [ "$status" -ne 0 ]; then
  cat "$work/lintian" "$work/lintian.err" >&2
  fail "lintian did not run (status $status)"
fi
if grep -E '^(E|W): ' "$work/lintian" >&2; then
  fail "lintian reports errors or warnings"
fi

mkdir -p "$out"
cp "$deb" "$out/quorvane.deb.part" && mv "$out/quorvane.deb.part" "$out/quorvane.deb"
echo "$(basename "$deb"): Depends: $depends; lintian: no error or warning"

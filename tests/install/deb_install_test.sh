#!/bin/sh
# Installs the Debian package that deb_test.sh built and checked on this
# machine with dpkg, as a user would: plays it once from /usr/games to the menu
# and D (play.sh), which must end it with the exit status that the installed
# manual page gives for D, validates the installed menu entry with
# desktop-file-validate, then removes it with dpkg -r and checks that no file
# of the package is left.
#
# It changes the machine, so it runs only as root, only when quorvane is not
# installed already (a user's own install is never touched), and holds a lock
# of the whole machine while it runs, so that test runs of other checkouts wait
# for it rather than install or remove the package under it.
#
# Usage: deb_install_test.sh DEB
set -eu

deb=$1
here=$(dirname "$0")
lock=/tmp/quorvane-deb-install.lock

if [ "$(id -u)" -ne 0 ]; then
  echo "not root, so dpkg cannot install the package: skipped"
  exit 77
fi
. "$here/lib.sh"
need_tools dpkg dpkg-deb dpkg-query flock desktop-file-validate

installed() {
  dpkg-query -W -f='${Status}' quorvane 2>/dev/null | grep -q ' installed$'
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-deb-install.XXXXXX")
we_installed=
cleanup() {
  # A failure half-way must not leave the package on the machine.
  if [ -n "$we_installed" ]; then dpkg -r quorvane >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

exec 9>"$lock"
flock -w 100 9 || fail "another test run held $lock for 100 seconds"
if installed; then
  echo "quorvane is installed on this machine already; it is left as it is: skipped"
  exit 77
fi

[ -f "$deb" ] || fail "no package at $deb (made by the test install.debian_package)"

# dpkg with its arguments; while another program (apt-get of a set-up, say)
# holds dpkg's lock, tried again each second for up to 60 seconds.
run_dpkg() {
  tries=60
  until dpkg "$@" >"$work/dpkg.log" 2>&1; do
    tries=$((tries - 1))
    if [ "$tries" -gt 0 ] && grep -q 'lock' "$work/dpkg.log"; then
      sleep 1
      continue
    fi
    cat "$work/dpkg.log" >&2
    fail "dpkg $* failed"
  done
}

we_installed=yes
run_dpkg -i "$deb"
installed || fail "dpkg -i left quorvane not installed"
dpkg-query -L quorvane >"$work/files"

# D at the menu ends the program with the status that the installed
# quorvane(6) gives for it.
status=$(page_exit_status /usr/share/man/man6/quorvane.6.gz '^\.B D$')
[ -n "$status" ] || fail "the installed quorvane(6) gives no exit status for D at the menu"
sh "$here/play.sh" /usr/games quit 25 "$status"

entry=/usr/share/applications/quorvane.desktop
out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate on $entry: $out"

run_dpkg -r quorvane
we_installed=
installed && fail "dpkg -r left quorvane installed"

# Every file is gone, and every folder but those that other packages share.
left=
while IFS= read -r path; do
  [ "$path" = /. ] && continue
  [ -e "$path" ] || [ -L "$path" ] || continue
  if [ -d "$path" ] && [ ! -L "$path" ] && dpkg-query -S "$path" >/dev/null 2>&1; then
    continue
  fi
  left="$left $path"
done <"$work/files"
[ -z "$left" ] || fail "dpkg -r left files of the package:$left"

echo "quorvane $(dpkg-deb -f "$deb" Version): installed, played from /usr/games, entry valid, removed without a trace"

#!/bin/sh
# Installs the build tree into a temporary prefix and checks what a user gets:
# every file in its place (Debian's layout for a game, under the prefix), the
# manual pages and the menu entry naming the folders of this install, and a
# `quorvane` command that starts the program in the question-file folder,
# from any directory, with no arguments and with standard input and output
# untouched.
#
# The launcher is run against a stand-in for the program, which reports what
# it was given: the real program needs a terminal, and terminal_test.sh runs
# it in one.
#
# Usage: install_test.sh CMAKE BUILD_DIR SOURCE_DIR PROGRAM
#                        BINDIR GAMESDIR LIBEXECDIR GAMEDATADIR DATADIR DOCDIR MANDIR
set -eu

cmake=$1 build=$2 source=$3 program=$4
bindir=$5 gamesdir=$6 libexecdir=$7 gamedatadir=$8 datadir=$9 docdir=${10} mandir=${11}

. "$(dirname "$0")/lib.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-install.XXXXXX")
trap 'rm -rf "$work"' EXIT

install_into() {
  if ! "$cmake" --install "$build" --prefix "$1" >"$work/install.log" 2>&1; then
    cat "$work/install.log" >&2
    fail "cmake --install into $1 failed"
  fi
}

# What the files that name the folders of an install say of the install into
# $1: the manual pages name its folders, not the Debian ones, and every file
# under FILES is there; the menu entry's Exec line is $2 exactly (a path quoted
# for the entry's format) and desktop-file-validate has nothing to say of it.
check_named_paths() {
  at=$1
  for p in "$at/$mandir/man6/quorvane.6.gz" "$at/$mandir/man1/quorvane-check.1.gz" \
    "$at/$mandir/man5/quorvane.5.gz"; do
    gzip -t "$p" 2>/dev/null || fail "no gzip-compressed manual page at $p"
    gzip -dc "$p" | grep -qF "$at/$gamedatadir/quorvane/" || fail "$p does not name $at/$gamedatadir/quorvane"
    gzip -dc "$p" | grep -qE '/usr/(share/)?games/quorvane' && fail "$p still names /usr/games or /usr/share/games"
    gzip -dc "$p" | sed -n '/^\.SH FILES/,/^\.SH /s/^\.I //p' >"$work/files"
    while IFS= read -r file; do
      [ -e "$file" ] || fail "$p names $file under FILES, which the install did not lay down"
    done <"$work/files"
  done
  at_entry="$at/$datadir/applications/quorvane.desktop"
  grep -qxF "$2" "$at_entry" || fail "the menu entry's Exec line is not $2: $(grep '^Exec=' "$at_entry")"
  if command -v desktop-file-validate >/dev/null 2>&1; then
    out=$(desktop-file-validate "$at_entry" 2>&1) || fail "desktop-file-validate: $out"
    [ -z "$out" ] || fail "desktop-file-validate on $at_entry: $out"
  fi
}

# A blank and a quote in the prefix: the launcher must quote its paths.
prefix="$work/pre fix's"
install_into "$prefix"

launcher="$prefix/$gamesdir/quorvane"
installed_program="$prefix/$libexecdir/quorvane/quorvane"
questions="$prefix/$gamedatadir/quorvane"
page="$prefix/$mandir/man6/quorvane.6.gz"
entry="$prefix/$datadir/applications/quorvane.desktop"
icon="$prefix/$datadir/icons/hicolor/scalable/apps/quorvane.svg"

# --- the files ----------------------------------------------------------
[ -x "$launcher" ] || fail "no executable launcher at $launcher"
[ "$(head -n 1 "$launcher")" = "#!/bin/sh" ] || fail "the launcher is not a /bin/sh script"
sh -n "$launcher" || fail "the launcher does not parse as a sh script"
[ -x "$installed_program" ] || fail "no executable program at $installed_program"
cmp -s "$program" "$installed_program" || fail "the installed program differs from the built one"
for name in quest1 quest2 quest3; do
  cmp -s "$source/data/$name" "$questions/$name" || fail "$questions/$name differs from data/$name"
done
# The fact sheet belongs with the documentation, not the question files.
[ "$(ls "$questions" | tr '\n' ' ')" = "quest1 quest2 quest3 " ] || fail "unexpected files in $questions: $(ls "$questions")"
gzip -dc "$prefix/$docdir/README.md.gz" 2>/dev/null | cmp -s - "$source/data/README.md" ||
  fail "no gzip-compressed fact sheet in $prefix/$docdir"
cmp -s "$source/debian/copyright" "$prefix/$docdir/copyright" || fail "the licence missing from $prefix/$docdir"
for debian_only in changelog.Debian.gz; do
  [ -e "$prefix/$docdir/$debian_only" ] && fail "$debian_only belongs to the Debian package alone"
done
[ -e "$prefix/$datadir/lintian" ] && fail "lintian's overrides belong to the Debian package alone"

# The manual pages and the menu entry name this install's folders; the entry's
# Exec line quotes the launcher (the prefix holds a blank and a quote). A
# quote alone makes the entry quote its path as well, and a % is doubled
# (alone it would start a field code), each in a prefix of its own.
check_named_paths "$prefix" "Exec=\"$launcher\""
gzip -dc "$page" | grep -qF "$installed_program" || fail "the manual page does not name $installed_program"
gzip -dc "$page" | grep -qF "$launcher" || fail "the manual page does not name $launcher"
install_into "$work/it's"
check_named_paths "$work/it's" "Exec=\"$work/it's/$gamesdir/quorvane\""
install_into "$work/100%"
check_named_paths "$work/100%" "Exec=$work/100%%/$gamesdir/quorvane"

# The menu entry runs in a terminal, and its icon is in the hicolor theme.
grep -qx 'Terminal=true' "$entry" || fail "the menu entry does not ask for a terminal"
grep -qx 'Icon=quorvane' "$entry" || fail "the menu entry's icon is not quorvane"
cmp -s "$source/packaging/quorvane.svg" "$icon" || fail "no icon at $icon"

# The program itself is under libexec: only the launcher is among the games
# and only the checker among the commands.
[ "$(ls "$prefix/$gamesdir" | tr '\n' ' ')" = "quorvane " ] || fail "unexpected files in $prefix/$gamesdir: $(ls "$prefix/$gamesdir")"
[ "$(ls "$prefix/$bindir" | tr '\n' ' ')" = "quorvane-check " ] || fail "unexpected files in $prefix/$bindir: $(ls "$prefix/$bindir")"

# --- the launcher, with a stand-in program --------------------------------
cat >"$installed_program" <<'EOF'
#!/bin/sh
# Reports how it was started, then passes on stdin and exits with status 42.
{
  echo "pid=$$"
  echo "argc=$#"
  echo "cwd=$(pwd -P)"
} >"$QUORVANE_TEST_REPORT"
cat
exit 42
EOF
chmod 755 "$installed_program"

mkdir "$work/elsewhere"
printf 'typed keys\n' >"$work/stdin"
export QUORVANE_TEST_REPORT="$work/report"

status=0
(
  cd "$work/elsewhere"
  PATH="$prefix/$gamesdir:$PATH" CDPATH=/ exec quorvane one "two words"
) <"$work/stdin" >"$work/stdout" 2>"$work/stderr" &
pid=$!
wait "$pid" || status=$?

[ -f "$work/report" ] || fail "the launcher did not start the program; stderr: $(cat "$work/stderr")"
expected_cwd=$(cd "$questions" && pwd -P)
grep -qxF "cwd=$expected_cwd" "$work/report" || fail "program started in the wrong directory: $(grep cwd= "$work/report")"
grep -qx "argc=0" "$work/report" || fail "arguments were passed on: $(grep argc= "$work/report")"
grep -qx "pid=$pid" "$work/report" || fail "the launcher does not exec the program (it stays as a parent process)"
[ "$status" -eq 42 ] || fail "the program's exit status 42 came back as $status"
[ "$(cat "$work/stdout")" = "typed keys" ] || fail "stdin or stdout did not reach the program unchanged: $(cat "$work/stdout")"
[ -s "$work/stderr" ] && fail "the launcher wrote to stderr: $(cat "$work/stderr")"

# A missing question folder is an error of the launcher's own, with status 1.
mv "$questions" "$questions.moved"
status=0
(cd "$work/elsewhere" && exec "$launcher") </dev/null >/dev/null 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "a missing question folder gave status $status, not 1"
[ -s "$work/stderr" ] || fail "a missing question folder gave no message"

echo "installed into $prefix: files in place, launcher starts the program in $questions"

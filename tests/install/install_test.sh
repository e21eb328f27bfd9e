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
# A blank and a quote in the prefix: the launcher must quote its paths.
prefix="$work/pre fix's"

if ! "$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  cat "$work/install.log" >&2
  fail "cmake --install into $prefix failed"
fi

launcher="$prefix/$gamesdir/quorvane"
installed_program="$prefix/$libexecdir/quorvane/quorvane"
questions="$prefix/$gamedatadir/quorvane"
page="$prefix/$mandir/man6/quorvane.6.gz"
checker_page="$prefix/$mandir/man1/quorvane-check.1.gz"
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
[ -f "$questions/README.md" ] && fail "the fact sheet belongs with the documentation, not the question files"
cmp -s "$source/data/README.md" "$prefix/$docdir/README.md" || fail "fact sheet missing from $prefix/$docdir"
cmp -s "$source/packaging/debian/copyright" "$prefix/$docdir/copyright" || fail "the licence missing from $prefix/$docdir"
for debian_only in changelog.Debian.gz; do
  [ -e "$prefix/$docdir/$debian_only" ] && fail "$debian_only belongs to the Debian package alone"
done
[ -e "$prefix/$datadir/lintian" ] && fail "lintian's overrides belong to the Debian package alone"

# The manual pages name the folders of this install, not the Debian ones.
for p in "$page" "$checker_page"; do
  gzip -t "$p" 2>/dev/null || fail "no gzip-compressed manual page at $p"
  gzip -dc "$p" | grep -qF "$questions/" || fail "$p does not name $questions"
  gzip -dc "$p" | grep -qE '/usr/(share/)?games/quorvane' && fail "$p still names /usr/games or /usr/share/games"
done
gzip -dc "$page" | grep -qF "$installed_program" || fail "the manual page does not name $installed_program"
gzip -dc "$page" | grep -qF "$launcher" || fail "the manual page does not name $launcher"

# The menu entry starts this launcher (quoted: the prefix holds a blank and a
# quote) in a terminal, and its icon is in the hicolor theme.
grep -qxF "Exec=\"$launcher\"" "$entry" || fail "the menu entry does not start $launcher: $(grep '^Exec=' "$entry")"
grep -qx 'Terminal=true' "$entry" || fail "the menu entry does not ask for a terminal"
grep -qx 'Icon=quorvane' "$entry" || fail "the menu entry's icon is not quorvane"
cmp -s "$source/packaging/quorvane.svg" "$icon" || fail "no icon at $icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
  out=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $out"
  echo "$out" | grep -E ': (error|warning):' && fail "desktop-file-validate warns on $entry"
fi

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

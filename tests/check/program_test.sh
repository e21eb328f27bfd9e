#!/bin/sh
# Runs the built quorvane-check as an author would: on the shipped question
# files together (no problem, no hint, status 0), on the broken fixture (each
# problem as FILE:LINE: message, status 1), on two drafts with hints only
# (status 0), on a file that cannot be read, with --show N, with --play on a
# file with problems, the advice to play a draft with an odd name, and with
# --help, wrong options and no arguments.
#
# Usage: program_test.sh CHECKER SOURCE_DIR
set -eu

checker=$1 source=$2

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

work=$(mktemp -d "${TMPDIR:-/tmp}/quorvane-check.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run DIR ARGS...: runs the checker in DIR; sets $status, output in $work/out and $work/err.
run() {
  dir=$1
  shift
  status=0
  (cd "$dir" && exec "$checker" "$@") >"$work/out" 2>"$work/err" || status=$?
}

# --- the shipped files ----------------------------------------------------
run "$source/data" quest1 quest2 quest3
[ "$status" -eq 0 ] || fail "the shipped files gave status $status: $(cat "$work/out" "$work/err")"
[ -s "$work/err" ] && fail "the shipped files gave messages on stderr: $(cat "$work/err")"
for name in quest1 quest2 quest3; do
  grep -q "^$name: content total [0-9]*, one of the accepted totals\$" "$work/out" ||
    fail "no accepted content total for $name: $(cat "$work/out")"
  grep -q "^$name: [0-9]* questions\$" "$work/out" || fail "no question count for $name"
  grep -qx "$name: no problems" "$work/out" || fail "$name has problems: $(cat "$work/out")"
  grep -qx "$name: no hints" "$work/out" || fail "$name has hints: $(cat "$work/out")"
done

# --- the broken fixture: the whole report ---------------------------------
run "$source/tests/fixtures/check" broken
[ "$status" -eq 1 ] || fail "the broken fixture gave status $status, not 1"
if ! diff -u "$source/tests/fixtures/check/broken.expected" "$work/out" >"$work/diff"; then
  cat "$work/diff" >&2
  fail "the report on the broken fixture differs from tests/fixtures/check/broken.expected"
fi

# --- hints: reported apart from problems, the status stays 0 ---------------
run "$source/tests/fixtures/check" hinted1 hinted2
[ "$status" -eq 0 ] || fail "files with hints only gave status $status, not 0"
if ! diff -u "$source/tests/fixtures/check/hinted.expected" "$work/out" >"$work/diff"; then
  cat "$work/diff" >&2
  fail "the report on the hinted fixtures differs from tests/fixtures/check/hinted.expected"
fi

# --- a file that cannot be read, between two that can ---------------------
run "$source/data" quest1 missing quest2
[ "$status" -eq 1 ] || fail "a missing file gave status $status, not 1"
grep -qx "quorvane-check: missing: File not found" "$work/err" ||
  fail "no 'File not found' for a missing file: $(cat "$work/err")"
grep -qx "quest2: no problems" "$work/out" || fail "the file after a missing one was not checked"

# --- --show: one question as the learner sees it -------------------------
fixtures="$source/tests/fixtures/check"
run "$fixtures" --show 2 hinted1
[ "$status" -eq 0 ] || fail "--show 2 gave status $status: $(cat "$work/err")"
[ "$(head -n 1 "$work/out")" = "hinted1: question 2, from line 10, as the learner sees it when it is asked first" ] ||
  fail "--show 2 has no heading: $(head -n 1 "$work/out")"
[ "$(grep -c '^ *[0-9][0-9]*|.*|$' "$work/out")" -ge 28 ] || fail "--show 2 shows no 25-row screen and verdict rows"
grep -q '^ 11|  *In which town was he born? *|$' "$work/out" || fail "--show 2: no question text on row 11"
grep -q '^ 20|                        Very good\. *|$' "$work/out" || fail "--show 2: no verdict on row 20"
cp "$work/out" "$work/show"
run "$fixtures" --show=2 hinted1
cmp -s "$work/out" "$work/show" || fail "--show=2 differs from --show 2"
run "$fixtures" --show 2 hinted2
[ "$status" -eq 0 ] || fail "--show of the last question gave status $status: $(cat "$work/err")"
run "$fixtures" --show 3 hinted2
[ "$status" -eq 1 ] || fail "--show past the last question gave status $status, not 1"
grep -qx "quorvane-check: hinted2: no question 3: the file has 2 questions" "$work/err" ||
  fail "--show past the last question: $(cat "$work/err")"
run "$fixtures" --show 1 broken
[ "$status" -eq 1 ] || fail "--show on a file the quiz rejects gave status $status, not 1"
grep -q "^quorvane-check: broken: the quiz rejects this file" "$work/err" ||
  fail "--show on a rejected file: $(cat "$work/err")"
for bad in "--show" "--show 0 hinted1" "--show x hinted1" "--show= hinted1" "--show -1 hinted1"; do
  # shellcheck disable=SC2086
  run "$fixtures" $bad
  [ "$status" -eq 2 ] || fail "'$bad' gave status $status, not 2"
  grep -q "^quorvane-check: --show needs a question number" "$work/err" ||
    fail "'$bad' says: $(cat "$work/err")"
  [ -s "$work/out" ] && fail "'$bad' printed on stdout: $(cat "$work/out")"
done

# --- --play: a draft with problems is reported, not played ---------------
# (a draft without problems takes the terminal: tests/e2e/DraftPreviewTest)
run "$fixtures" --play broken
[ "$status" -eq 1 ] || fail "--play on a file with problems gave status $status, not 1"
if ! diff -u "$fixtures/broken.expected" "$work/out" >"$work/diff"; then
  cat "$work/diff" >&2
  fail "--play on the broken fixture does not print the checker's report"
fi
grep -qx "quorvane-check: broken: not played: mend its problems first" "$work/err" ||
  fail "--play on a file with problems says: $(cat "$work/err")"
for bad in "--play hinted1 hinted2" "--play --show 1 hinted1"; do
  # shellcheck disable=SC2086
  run "$fixtures" $bad
  [ "$status" -eq 2 ] || fail "'$bad' gave status $status, not 2"
  grep -q "^quorvane-check: --play" "$work/err" || fail "'$bad' says: $(cat "$work/err")"
done

# --- the advice to play a draft: words the shell reads as the one FILE ------
# (a name that begins with a dash after "--", so that it is not an option)
tab=$(printf '\t')
for name in "my draft" "-draft" "it's \"here\"" "a${tab}b\\c"; do
  cp "$fixtures/hinted1" "$work/$name"
  run "$work" -- "$name"
  advice=$(sed -n 's/^  quorvane-check --play //p' "$work/out")
  [ -n "$advice" ] || fail "no advice to play '$name': $(cat "$work/out")"
  eval "set -- $advice"
  case $name in -*) [ "$#" -eq 2 ] && [ "$1" = "--" ] && shift ;; esac
  [ "$#" -eq 1 ] && [ "$1" = "$name" ] || fail "the advice '--play $advice' does not name '$name'"
  rm "$work/$name"
done

# --- the command line -----------------------------------------------------
run "$work" --help
[ "$status" -eq 0 ] || fail "--help gave status $status"
grep -q "^Usage: quorvane-check FILE" "$work/out" || fail "--help prints no usage: $(cat "$work/out")"
run "$work"
[ "$status" -eq 2 ] || fail "no arguments gave status $status, not 2"
grep -q "^Usage: quorvane-check FILE" "$work/err" || fail "no arguments print no usage on stderr"

echo "quorvane-check: shipped files clean, broken fixture reported line by line"

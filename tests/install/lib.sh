# Sourced by the install tests: a failure, and a tool that is missing, reported
# alike by each.

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Skips the test (status 77) unless every tool named is on the PATH.
need_tools() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || {
      echo "$tool not found: skipped"
      exit 77
    }
  done
}

# What an installed manual page (gzip-compressed) claims, read from its source:
# the text of its section $2 ("EXIT STATUS"), one line for each of its lines.
page_section() {
  gzip -dc "$1" | awk -v section="$2" '
    /^\.SH / { inside = ($0 == ".SH " section || $0 == ".SH \"" section "\""); next }
    inside'
}

# The exit status that the entry of EXIT STATUS whose text matches the
# extended regular expression $2 gives, or nothing.
page_exit_status() {
  page_section "$1" "EXIT STATUS" | awk -v pattern="$2" '
    /^\.TP/ { status = ""; next }
    /^\.B [0-9]+$/ && status == "" { status = $2; next }
    status != "" && $0 ~ pattern { print status; exit }'
}

# Fails unless every override of lintian's tags in the file $1 comes after a
# comment that gives its reason.
overrides_have_reasons() {
  awk '/^#/ { reason = 1; next } /^[^[:space:]]/ && !reason { print; bad = 1 } { reason = 0 } END { exit bad }' \
    "$1" >&2 || fail "a lintian override without its reason above it in $1"
}

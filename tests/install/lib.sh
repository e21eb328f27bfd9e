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

# shellcheck shell=bash
# The checks of a test script: each failed check says what failed and the script goes on; at its
# end, finish says how many failed and exits 1, or says that all passed.
#
#   source tests/lib/test-lib.sh
#   [[ $got == "$want" ]] || fail "got $got, not $want"
#   scenario NAME COMMAND...      # runs one scenario; says "ok: NAME" or "not ok: NAME"
#   finish [MESSAGE]              # "N check(s) failed" and exit 1, else MESSAGE (default: "all
#                                 # checks passed")

# This file's own state, read by its functions only; set once, should a script source the file again.
if [[ -z ${_test_failures+set} ]]; then
  _test_failures=0  # the checks failed so far
fi

# fail WHAT: one failed check.
fail() { echo "FAIL: $*" >&2; _test_failures=$((_test_failures + 1)); }

# scenario NAME COMMAND...: runs one scenario and reports it by name, with its time.
scenario() {
  local name=$1 before=$_test_failures start=$SECONDS
  shift
  "$@"
  if ((_test_failures == before)); then echo "ok: $name ($((SECONDS - start)) s)"; else echo "not ok: $name ($((SECONDS - start)) s)"; fi
}

# finish [MESSAGE]: the script's last command: exit 1 after "N check(s) failed" when a check
# failed, else MESSAGE.
# The message is optional: most scripts end with the default.
# shellcheck disable=SC2120
finish() {
  if ((_test_failures)); then
    echo "$_test_failures check(s) failed" >&2
    exit 1
  fi
  echo "${1:-all checks passed}"
}

# shellcheck shell=bash
# The checks of a test script: each failed check says what failed and the script goes on; at its
# end, finish says how many failed and exits 1, or says that all passed.
#
#   source tests/lib/test-lib.sh
#   [[ $got == "$want" ]] || fail "got $got, not $want"
#   scenario NAME COMMAND...      # runs one scenario; says "ok: NAME" or "not ok: NAME"
#   test_choose CHOSEN WHAT NAME... -- [ASKED...]
#                                 # the scenarios asked for on the command line, or every one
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

# test_choose CHOSEN WHAT NAME... -- [ASKED...]: sets the array CHOSEN to the names ASKED for, in
# the order asked, or to every NAME, in the script's order, when none is. A name that is no NAME
# ends the script with exit code 64 (a usage error), saying "no WHAT" and pointing to its --list.
# (The CTest list runs each scenario as an entry of its own, by name.)
test_choose() {
  local -n _test_chosen=$1
  local what=$2 names=() asked
  shift 2
  while (($#)) && [[ $1 != -- ]]; do
    names+=("$1")
    shift
  done
  (($#)) && shift
  _test_chosen=("$@")
  ((${#_test_chosen[@]})) || _test_chosen=("${names[@]}")
  for asked in "${_test_chosen[@]}"; do
    if [[ -z $asked || " ${names[*]} " != *" $asked "* ]]; then
      echo "$(basename "$0"): no $what \"$asked\" ($(basename "$0") --list)" >&2
      exit 64
    fi
  done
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

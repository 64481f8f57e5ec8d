#!/usr/bin/env bash
# The test library's choice of scenarios (tests/lib/test-lib.sh's test_choose), as the end-to-end
# scripts and the installers' test use it: every scenario when none is asked for, those asked for
# in their order, and a name the script does not have refused with the usage exit code.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib/cleanup.sh"
source "$(dirname "$0")/test-lib.sh"
cleanup_start || exit 1
errors=$(cleanup_file errors) || exit 1

# choose ASKED...: what test_choose chose, on one line, in a shell of its own (it exits on a
# name it refuses); its exit code and its message on standard error are the caller's to read.
choose() (
  local chosen=()
  test_choose chosen scenario keys accessible_tree dpi_120 -- "$@" && echo "${chosen[*]}"
)

# Each case: what it is; the names asked for, blank-separated ("" for none); what is chosen,
# blank-separated, or "refused".
cases=(
  "none asked for: every one, in the script's order||keys accessible_tree dpi_120"
  "one asked for|dpi_120|dpi_120"
  "two, in the order asked|dpi_120 keys|dpi_120 keys"
  "a name the script has not|dpi_96|refused"
  "a part of a name|dpi|refused"
)
for case in "${cases[@]}"; do
  IFS='|' read -r what asked want <<<"$case"
  read -r -a asked <<<"$asked"
  got=$(choose "${asked[@]}" 2>"$errors")
  code=$?
  said=$(cat "$errors")
  if [[ $want == refused ]]; then
    [[ $code == 64 ]] || fail "$what: exit code $code, not 64 (chose: $got)"
    [[ $said == *"no scenario \"${asked[0]}\""*"--list"* ]] || fail "$what: said \"$said\""
  else
    [[ $code == 0 ]] || fail "$what: exit code $code: $said"
    [[ $got == "$want" ]] || fail "$what: chose \"$got\", not \"$want\""
  fi
done
# An empty name is no scenario either.
choose "" >/dev/null 2>&1
code=$?
[[ $code == 64 ]] || fail "an empty name: exit code $code, not 64"
finish

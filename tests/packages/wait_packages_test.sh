#!/usr/bin/env bash
# The package entries' fixture (packaging/wait_packages.sh) over a folder of made-up packages: it
# goes on only with a set whose SHA256SUMS checks, and, where a stage of the run is making them,
# only once that stage has passed, never on the last run's set still in the folder.
set -uo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/scripts/lib/cleanup.sh"
source "$root/tests/lib/test-lib.sh"
cleanup_start || exit 1
work=$(cleanup_folder packages) || exit 1

# packages FOLDER SUMS: a package in FOLDER, and its SHA256SUMS: "right", "wrong" or "none".
packages() {
  rm -rf "$1" && mkdir -p "$1" && echo zip >"$1/a.zip" || return 1
  case $2 in
    right) (cd "$1" && sha256sum a.zip >SHA256SUMS) ;;
    wrong) echo "0000000000000000000000000000000000000000000000000000000000000000  a.zip" >"$1/SHA256SUMS" ;;
  esac
}

# Each case: the name; the set in the folder; the stage's marker: "-" for no stage, else "none",
# "passed" or "failed"; then the exit code and a piece of what it prints.
cases=(
  "a checked set, no stage|right|-|0|the signed packages are in"
  "no set, no stage|none|-|1|no signed packages: no"
  "a set its sums do not check|wrong|-|1|does not check the packages it lists"
  "a checked set, its stage passed|right|passed|0|the signed packages are in"
  "the last run's set while its stage runs|right|none|1|their stage has not passed"
  "a checked set, its stage failed|right|failed|1|their stage failed"
)
for case in "${cases[@]}"; do
  IFS='|' read -r name sums stage want_code want_text <<<"$case"
  folder=$work/signed logs=$work/logs
  rm -rf "$logs" && mkdir -p "$logs"
  packages "$folder" "$sums" || { fail "$name: could not make the packages"; continue; }
  [[ $stage == none || $stage == - ]] || touch "$logs/packages.$stage"
  after=
  [[ $stage == - ]] || after=$logs/packages
  out=$(SIGNED_PACKAGES_AFTER=$after SIGNED_PACKAGES_WAIT=0 bash "$root/packaging/wait_packages.sh" "$folder" 10 2>&1)
  code=$?
  [[ $code == "$want_code" ]] || fail "$name: exit code $code, not $want_code: $out"
  [[ $out == *"$want_text"* ]] || fail "$name: said \"$out\", not \"$want_text\""
done

# A stage that passes while the fixture waits (as long as its bound allows, with a marker and no
# SIGNED_PACKAGES_WAIT): it goes on then, not at its bound.
packages "$work/signed" right && rm -rf "$work/logs" && mkdir -p "$work/logs"
SIGNED_PACKAGES_AFTER=$work/logs/packages bash "$root/packaging/wait_packages.sh" "$work/signed" 60 >"$work/late.out" 2>&1 &
waiter=$!
cleanup_on_exit "the late wait" cleanup_end_process "$waiter"
sleep 2
touch "$work/logs/packages.passed"
start=$SECONDS
wait "$waiter" || fail "a stage that passed during the wait: $(cat "$work/late.out")"
((SECONDS - start < 30)) || fail "the wait went on $((SECONDS - start)) s after the stage passed"
finish

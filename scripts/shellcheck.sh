#!/usr/bin/env bash
# Runs shellcheck over every shell script of the tree, at every severity, following the files
# each one sources (.shellcheckrc). The scripts are found, not listed: each file git knows
# (tracked, or new and not ignored) whose name ends in .sh or whose first line is a sh or bash #!
# line or a shellcheck shell directive. A check is disabled only where a script means what it
# says, by a directive with its reason on the line above.
#
# Usage: scripts/shellcheck.sh [--list]     --list prints the scripts it would check, and ends
# Exit status: 0 when shellcheck finds nothing; 1 on any finding; 2 when it cannot run.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }
list=no
case ${1:-} in
  "") ;;
  --list) list=yes ;;
  -h | --help) usage; exit 0 ;;
  *) echo "shellcheck.sh: unknown argument '$1'" >&2; usage >&2; exit 2 ;;
esac
command -v shellcheck >/dev/null || { echo "shellcheck.sh: needs shellcheck (scripts/setup-debian.sh)" >&2; exit 2; }

is_script() {
  [[ $1 == *.sh ]] && return 0
  local first
  IFS= read -r first <"$1" 2>/dev/null || return 1
  [[ $first =~ ^\#!.*[/\ ](ba|da)?sh([[:space:]]|$) || $first =~ ^\#\ shellcheck\ shell= ]]
}

scripts=()
while IFS= read -r -d '' file; do
  [[ -f $file ]] && is_script "$file" && scripts+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard)
((${#scripts[@]})) || { echo "shellcheck.sh: found no scripts" >&2; exit 2; }

if [[ $list == yes ]]; then
  printf '%s\n' "${scripts[@]}"
  exit 0
fi
# A few scripts per process across the cores: every file is checked once, each with what it sources.
if printf '%s\0' "${scripts[@]}" | xargs -0 -n 4 -P "$(nproc)" shellcheck --format=gcc; then
  echo "shellcheck.sh: ${#scripts[@]} scripts, no finding"
else
  echo "shellcheck.sh: findings above" >&2
  exit 1
fi

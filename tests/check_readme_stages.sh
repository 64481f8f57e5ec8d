#!/usr/bin/env bash
# README.md's table of stages is the test command's own (scripts/test.sh --list, as Markdown): the
# table between its two markers must be what the runner prints, so that neither changes alone.
# Usage: check_readme_stages.sh SOURCE_FOLDER
set -uo pipefail
root=${1:?usage: check_readme_stages.sh SOURCE_FOLDER}
documented=$(sed -n '/^<!-- the stages: scripts\/test.sh --list --markdown -->$/,/^<!-- end of the stages -->$/p' \
  "$root/README.md" | sed '1d;$d')
[[ -n $documented ]] || { echo "check_readme_stages: no table of stages between the markers in $root/README.md" >&2; exit 1; }
if ! diff <(echo "$documented") <(python3 "$root/scripts/runner.py" --list --markdown) >&2; then
  echo "check_readme_stages: README.md's table of stages (<) differs from scripts/stages.toml's (>)" >&2
  exit 1
fi
echo "README.md's table of stages is the runner's"

#!/usr/bin/env bash
# Tests the release packages: each zip's files, then a start of the program from each unpacked zip.
#
# Usage: packaging/test_packages.sh PACKAGES_FOLDER WINE [PROGRAM_EXE]
#   WINE: the loader. With PROGRAM_EXE, each start runs that build in place of the packaged
#   program: the 64-bit build of the same sources under wine64. Without it each package's own
#   32-bit program starts (under wine32 in the 32-bit root of scripts/root32.sh).
set -u

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=${1:?usage: test_packages.sh PACKAGES_FOLDER WINE [PROGRAM_EXE]}
WINE=${2:?usage: test_packages.sh PACKAGES_FOLDER WINE [PROGRAM_EXE]}
program=${3:-}

if [[ -n $program && ! -f $program ]]; then
  echo "FAIL: $program does not exist, so no package can be started" >&2
  exit 1
fi
[[ -n $program ]] && program=$(realpath "$program")

# Bounds on the waits, so that a program that hangs fails the test instead of stalling it.
start_wait=60   # seconds until the main window is shown
end_wait=20     # seconds until the program has ended after Alt+F4

version=$(sed -n 's/^project(PrivacySwitch VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
source "$root/packaging/expected_editions.sh"

source "$root/scripts/wine-session.sh"
source "$root/tests/lib/test-lib.sh"
cleanup_start
work=$(cleanup_folder packages) || exit 1

# The machine field of a PE file's header: 014c for 32-bit x86, 8664 for x86-64.
pe_machine() {
  local offset
  offset=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  od -An -tx2 -j$((offset + 4)) -N2 "$1" | tr -d ' '
}

# True when a line of the run log ends with the text (each line starts with its date and time).
log_has_line_ending() {
  tr -d '\r' <"$1" | awk -v s="$2" 'BEGIN { found = 1 } substr($0, length($0) - length(s) + 1) == s { found = 0 } END { exit found }'
}

# --- What every zip holds ---------------------------------------------------------------------
declare -A expected_zip
for row in "${expected_editions[@]}"; do
  expected_zip["PrivacySwitch-$version-${row%%|*}-win32.zip"]=${row#*|}
done
for zip in "$packages"/PrivacySwitch-*-win32.zip; do
  [[ -e $zip ]] || continue
  [[ -n ${expected_zip[$(basename "$zip")]+set} ]] || fail "$(basename "$zip") is no edition's package"
done

unpacked=()
for row in "${expected_editions[@]}"; do
  part=${row%%|*}
  zip=$packages/PrivacySwitch-$version-$part-win32.zip
  if [[ ! -f $zip ]]; then
    fail "$zip is missing"
    continue
  fi
  dir=$work/$part
  mkdir "$dir"
  if ! unzip -q "$zip" -d "$dir"; then
    fail "$zip does not unpack"
    continue
  fi
  listing=$(cd "$dir" && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
  [[ $listing == "Data.ini PrivacySwitch.exe ReadMe.txt Version.ini " ]] || fail "$part holds: $listing"
  [[ -f $dir/PrivacySwitch.exe && $(pe_machine "$dir/PrivacySwitch.exe") == 014c ]] ||
    fail "$part: PrivacySwitch.exe is not a 32-bit Windows program"
  cmp -s "$dir/Version.ini" <(printf '\r\n[Software]\r\nVersion=%s\r\n' "$version") ||
    fail "$part: Version.ini is not [Software] Version=$version in CR LF lines: $(od -c "$dir/Version.ini" | head -3)"
  if [[ -f $dir/ReadMe.txt ]]; then
    lines=$(tr -cd '\n' <"$dir/ReadMe.txt" | wc -c)
    crlf_lines=$(grep -c $'\r$' "$dir/ReadMe.txt")
    [[ $lines -gt 0 && $lines -eq $crlf_lines ]] || fail "$part: ReadMe.txt has lines that do not end in CR LF"
  fi
  unpacked+=("$row")
done

# --- A start from every package ------------------------------------------------------------------
if [[ -n $program ]]; then prefix=$(dirname "$program")/wineprefix; else prefix=$(realpath "$packages")/wineprefix; fi
session_open "$WINE" "$prefix" || exit 1
declare program_pid code  # each start's, filled by windows_start and windows_wait_exit

for row in "${unpacked[@]}"; do
  part=${row%%|*}
  name=${row#*|}
  dir=$work/$part
  log=$dir/record.log
  [[ -n $program ]] && cp "$program" "$dir/PrivacySwitch.exe"

  windows_start program_pid "$dir"
  shown=0
  waited="no FormShow within $((start_wait * SESSION_TIME_SCALE)) s"
  deadline=$(cleanup_deadline "$start_wait")
  while ((SECONDS < deadline)); do
    if [[ -f $log ]] && grep -q FormShow "$log"; then
      shown=1
      break
    fi
    if timeout 10 xdotool search --name '^Error$' >/dev/null 2>&1; then waited="a window named Error appeared"; break; fi
    if ! cleanup_child_runs "$program_pid"; then
      wait "$program_pid"
      waited="the program ended with exit code $? (Wine's output: $(tail -n 5 "$dir/wine.out" 2>/dev/null))"
      break
    fi
    sleep 0.1
  done

  if timeout 10 xdotool search --name '^Error$' >/dev/null 2>&1; then
    fail "$part: a window named Error is shown"
  fi
  if [[ $shown -eq 0 ]]; then
    fail "$part: $waited; record.log then: $(tr -d '\r' <"$log" 2>/dev/null | tail -n 5)"
  else
    log_has_line_ending "$log" "    Software Name: $name" ||
      fail "$part: run log shows $(tr -d '\r' <"$log" | grep -m1 'Software Name:' || echo 'no Software Name line'), expected Software Name: $name"
    log_has_line_ending "$log" "    Version: $version [Normal]" ||
      fail "$part: run log shows $(tr -d '\r' <"$log" | grep -m1 '    Version:' || echo 'no Version line'), expected Version: $version [Normal]"
  fi

  # Closing the main window is to end the program with exit code 0.
  if window=$(windows_wait_for "$name" 10); then
    windows_close "$window"
    windows_wait_exit code "$program_pid" "$end_wait"
    [[ $code == 0 ]] || fail "$part: closing its window \"$name\" ended the program with exit code $code"
  else
    fail "$part: no visible window is named \"$name\""
    windows_stop "$program_pid"
  fi
  echo "$part: checked"
done

finish "Packages: all checks passed"

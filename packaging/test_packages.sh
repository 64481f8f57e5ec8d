#!/usr/bin/env bash
# Tests the release packages: each zip's files, then a start of the program from each unpacked zip.
#
# Usage: packaging/test_packages.sh [PACKAGES_FOLDER [PROGRAM_EXE]]
#   defaults: build/packages and build/win64/PrivacySwitch.exe
# The packages hold the 32-bit program, which this machine cannot run, so every start uses the 64-bit
# build of the same sources in its place, under wine64 on a private Xvfb display and wine prefix.
# Without that executable nothing is started: the test says so and passes (exit 0).
set -u

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
packages=${1:-$root/build/packages}
program=${2:-$root/build/win64/PrivacySwitch.exe}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

if [[ ! -f $program ]]; then
  echo "SKIP: $program does not exist, so no package can be started; build the win64 PrivacySwitch first."
  exit 0
fi

# Bounds on the waits, so that a program that hangs fails the test instead of stalling it.
start_wait=60   # seconds until the main window is shown
end_wait=20     # seconds until the program has ended after Alt+F4

version=$(sed -n 's/^project(PrivacySwitch VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
# Each package's name part and the display name its edition shows; kept here on its own so that the
# packages are checked against it rather than against themselves.
expected_editions=(
  "Vantrel|Vantrel"
  "QuenlarPro|Quenlar Pro"
  "Quenlar|Quenlar"
  "Orlith|Orlith"
  "Mivora|Mivora"
  "Tesselin|Tesselin"
)

work=$(mktemp -d)
failures=0
xvfb_pid=
program_pid=

export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

cleanup() {
  if [[ -n $program_pid ]] && kill -0 "$program_pid" 2>/dev/null; then "$wineserver" -k 2>/dev/null; fi
  [[ -d $WINEPREFIX ]] && timeout 10 "$wineserver" -k 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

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
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 50); do
  [[ -s $work/display ]] && break
  sleep 0.2
done
if [[ ! -s $work/display ]]; then
  echo "FAIL: Xvfb did not start" >&2
  exit 1
fi
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY

# The wine prefix is made once before the first start, so that no start waits for it.
timeout 300 "$wine" wineboot --init >/dev/null 2>&1
timeout 60 "$wineserver" -w

for row in "${unpacked[@]}"; do
  part=${row%%|*}
  name=${row#*|}
  dir=$work/$part
  log=$dir/record.log
  cp "$program" "$dir/PrivacySwitch.exe"

  "$wine" "$dir/PrivacySwitch.exe" >"$work/$part.out" 2>&1 &
  program_pid=$!
  shown=0
  for _ in $(seq $((start_wait * 2))); do
    if [[ -f $log ]] && grep -q FormShow "$log"; then
      shown=1
      break
    fi
    xdotool search --name '^Error$' >/dev/null 2>&1 && break
    kill -0 "$program_pid" 2>/dev/null || break
    sleep 0.5
  done

  if xdotool search --name '^Error$' >/dev/null 2>&1; then
    fail "$part: a window named Error is shown"
  fi
  if [[ $shown -eq 0 ]]; then
    fail "$part: record.log has no FormShow (log: $(tr -d '\r' <"$log" 2>/dev/null | tail -n 5))"
  else
    log_has_line_ending "$log" "    Software Name: $name" ||
      fail "$part: run log shows $(tr -d '\r' <"$log" | grep -m1 'Software Name:' || echo 'no Software Name line'), expected Software Name: $name"
    log_has_line_ending "$log" "    Version: $version [Normal]" ||
      fail "$part: run log shows $(tr -d '\r' <"$log" | grep -m1 '    Version:' || echo 'no Version line'), expected Version: $version [Normal]"
  fi

  # Closing the main window is to end the program with exit code 0.
  windows=$(xdotool search --onlyvisible --name "^$name\$" 2>/dev/null)
  for window in $windows; do
    timeout 10 xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null
  done
  ended=0
  if [[ -n $windows ]]; then
    for _ in $(seq $((end_wait * 2))); do
      kill -0 "$program_pid" 2>/dev/null || { ended=1; break; }
      sleep 0.5
    done
  fi
  if [[ $ended -eq 1 ]]; then
    wait "$program_pid"
    code=$?
    [[ $code -eq 0 ]] || fail "$part: the program ended with exit code $code"
  else
    if [[ -z $windows ]]; then
      fail "$part: no visible window is named \"$name\""
    else
      fail "$part: the program did not end when its window \"$name\" got Alt+F4"
    fi
    timeout 10 "$wineserver" -k
    wait "$program_pid" 2>/dev/null
  fi
  program_pid=
  echo "$part: checked"
done

if [[ $failures -gt 0 ]]; then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "Packages: all checks passed"

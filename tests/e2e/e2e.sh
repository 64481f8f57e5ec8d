#!/usr/bin/env bash
# End to end: the real PrivacySwitch.exe under Wine, each start in a fresh folder.
# Usage: e2e.sh WINE PrivacySwitch.exe   (WINE: the loader, wine64 or wine32's wine; the Wine
# prefix is the session's, or the build tree's)
set -uo pipefail
WINE=$1 EXE=$(realpath "$2")
source "$(dirname "$0")/lib.sh"

# The log of a start, with the block's machine-dependent figures replaced by their labels.
expected_start() {
  local name=$1 unlisted=$2 folder=$3
  echo "----------------Start Run Software.----------------"
  echo "Load Software Number"
  echo "Product Name Id load data start"
  [[ $unlisted == yes ]] && echo "No find software number."
  echo "Product Name Id load data end"
  echo "--------"
  echo "OS Version: <figures>"
  echo "Total Physical Memory: <figures>"
  echo "Average Physical Memory: <figures>"
  echo ""
  echo "Software Name: $name"
  echo "Version: 0.1 [Normal]"
  echo "Website: https://www.example.com/"
  echo "Software Path: Z:${folder//\//\\}\\PrivacySwitch.exe"
  echo "--------"
  echo "FormCreate"
  echo "FormShow"
}

normalised_log() {
  log_messages "$1" | sed -E -e 's/^(OS Version|Total Physical Memory|Average Physical Memory): .*/\1: <figures>/'
}

check_log_lines_are_well_formed() {
  local folder=$1
  if grep -qvE $'^[^ ]+ [^ ]+( [^ ]+)?    .*\r$' "$folder/record.log"; then
    fail "malformed run-log line in $folder/record.log"
  fi
  grep -qE 'OS Version: [A-Z0-9 a-z]+ [0-9]+\.[0-9]+\.[0-9]+\.2 \[' "$folder/record.log" || fail "OS Version line"
}

# GlobalMemoryStatus gives each figure whole up to 4 GB and all ones beyond; to a 32-bit program that
# is not large-address-aware it gives at most 2 GB. The 64-bit build caps its wider fields the same way.
check_memory_figures() {
  local folder=$1 total_kb reported
  total_kb=$(awk '/^MemTotal:/ {print $2}' /proc/meminfo)
  reported=$(log_messages "$folder" | sed -n 's/^Total Physical Memory: //p')
  if ((total_kb * 1024 > 4294967295)); then
    [[ $reported == 4294967295 ]] || fail "Total Physical Memory: $reported on a machine of $((total_kb / 1024)) MB, not 4294967295"
  elif ((total_kb * 1024 > 2147483647)); then
    ((reported > 2147483647)) || fail "Total Physical Memory: $reported on a machine of $((total_kb / 1024)) MB, capped at 2 GB"
  fi
}

typical_start() {
  local folder window pid code
  folder=$(new_app_folder)
  write_data_ini "$folder" 51001000
  windows_start pid "$folder"
  if ! window=$(windows_wait_for "Quenlar Pro"); then
    fail "typical start: no window captioned Quenlar Pro"
    return
  fi
  windows_wait_log "$folder" FormShow || fail "typical start: FormShow not logged"
  [[ -z "$(timeout 10 xdotool search --name '^Error$' 2>/dev/null)" ]] || fail "typical start: an error box is shown"
  diff <(expected_start "Quenlar Pro" no "$folder") <(normalised_log "$folder") || fail "typical start: run log"
  check_log_lines_are_well_formed "$folder"
  check_memory_figures "$folder"
  [[ ! -e "$folder/Debug.ini" && ! -e "$folder/Version.ini" ]] || fail "typical start created a settings file"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "typical start: closing the window gave exit code $code"
}

unlisted_identifier() {
  local folder box pid code
  folder=$(new_app_folder)
  write_data_ini "$folder" 51001005
  windows_start pid "$folder"
  if ! box=$(windows_wait_for "Error"); then
    fail "unlisted identifier: no error box"
    return
  fi
  windows_answer_box "$box"
  windows_wait_exit code "$pid" 30
  [[ $code == 0 ]] || fail "unlisted identifier: the program did not end by itself with exit code 0 (got $code)"
  diff <(expected_start "" yes "$folder") <(normalised_log "$folder") || fail "unlisted identifier: run log"
}

edition_cycle() {
  local folder window names=() start pid code
  folder=$(new_app_folder)
  printf '[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n' >"$folder/Debug.ini"
  for start in 1 2 3 4 5 6; do
    : >"$folder/record.log"
    windows_start pid "$folder"
    windows_wait_log "$folder" FormShow || { fail "cycle start $start: no FormShow"; return; }
    names+=("$(log_messages "$folder" | sed -n 's/^Software Name: //p')")
    window=$(windows_wait_for "${names[-1]}") || { fail "cycle start $start: no window ${names[-1]}"; return; }
    windows_close "$window"
    windows_wait_exit code "$pid"
    [[ $code == 0 ]] || fail "cycle start $start: exit code $code"
  done
  local expected="Quenlar Pro|Quenlar|Orlith|Mivora|Tesselin|Tesselin"
  [[ "$(IFS='|'; echo "${names[*]}")" == "$expected" ]] || fail "edition cycle ran as: ${names[*]}"
  grep -q $'^SoftIdFrom=51001005\r$' "$folder/Debug.ini" || fail "edition cycle: Debug.ini not advanced past the range"
}

browser_and_website_tiles() {
  local folder window opened frame pid code
  folder=$(new_app_folder)
  mkdir "$folder/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened.txt"\n' "$folder" >"$folder/bin/xdg-open"
  chmod +x "$folder/bin/xdg-open"
  PATH="$folder/bin:$PATH" windows_start pid "$folder"
  window=$(windows_wait_for "Vantrel") || { fail "tiles: no window"; return; }
  windows_wait_log "$folder" FormShow
  frame=$(windows_frame "$window" 641 529) || fail "tiles: the window is no 641x529 client area in its frame"
  windows_click_at "$window" "$frame" 190 60   # the browser tile
  wait_lines "$folder/opened.txt" 1
  windows_click_at "$window" "$frame" 440 60   # the Website tile
  wait_lines "$folder/opened.txt" 2
  opened=$(cat "$folder/opened.txt" 2>/dev/null)
  [[ "$opened" == $'https://duckduckgo.com/\nhttps://www.example.com/order.html?scr=FormReg' ]] ||
    fail "tiles opened: [$opened]"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "tiles: exit code $code"
}

# wait_lines FILE N: waits until FILE has N lines.
wait_lines() {
  for _ in $(seq 100); do [[ -f $1 && $(wc -l <"$1") -ge $2 ]] && return; sleep 0.1; done
  evidence_show "$1 has fewer than $2 lines after 10 s"
}

session_open "$WINE" "$(dirname "$EXE")/wineprefix" || exit 1
scenario "typical start" typical_start
scenario "unlisted identifier" unlisted_identifier
scenario "edition cycle" edition_cycle
scenario "browser and website tiles" browser_and_website_tiles
finish

#!/usr/bin/env bash
# End to end: the real PrivacySwitch.exe under wine64 worked with the keys a user presses, and read
# as a screen reader reads it (the AccessibleTree tool, through MSAA from another process).
# Usage: access.sh WINE PATH/TO/PrivacySwitch.exe PATH/TO/AccessibleTree.exe [SCENARIO...]
#   SCENARIO: those to run (access_scenarios below; every one when none is named), each on its own:
#   the CTest list runs each as an entry of its own (keyboard_and_screen_readers_SCENARIO).
#   access.sh --list prints their names.
set -uo pipefail
# Every scenario, in the order the whole script runs them: NAME|what it reports|its function and arguments.
access_scenarios=("keys|keys|keys" "accessible_tree|accessible tree|accessible_tree" "dpi_120|120 dpi|at_dpi 120"
  "dpi_144|144 dpi|at_dpi 144")
if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${access_scenarios[@]%%|*}"
  exit 0
fi
usage="usage: access.sh WINE PrivacySwitch.exe AccessibleTree.exe [SCENARIO...] | access.sh --list"
WINE=${1:?$usage} EXE=$(realpath "${2:?$usage}")
TREE=$(realpath "${3:?$usage}")
source "$(dirname "$0")/lib.sh"

# The tree of the window captioned $1: "id|role|name|states|left,top,width,height" lines, then "focus|id".
# A reading that hangs (each call into the program waits on its message loop) fails after 60 s with
# its evidence and where each thread of both programs waits, rather than holding the entry to its bound.
# A reading that fails says so on stderr, with what the tool and Wine said: the caller's check
# then fails on an empty reading, beside its cause.
tree() {
  local folder pid status
  folder=$(cleanup_folder tree) || return 1
  WINEDEBUG=$WINE_ERRORS_ON "$WINE" "$TREE" "$@" >"$folder/out" 2>"$folder/err" &
  pid=$!
  if cleanup_until_gone "$pid" 60; then
    wait "$pid"
    status=$?
  else
    evidence_show "AccessibleTree $* did not end within $((60 * SESSION_TIME_SCALE)) s"
    evidence_backtraces PrivacySwitch.exe AccessibleTree.exe
    cleanup_end_process "$pid"
    status=124
  fi
  tr -d '\r' <"$folder/out"
  ((status == 0)) || echo "AccessibleTree $* ended with $status, saying [$(tr -d '\r' <"$folder/err")]" >&2
  return "$status"
}

# The name of the control that has the focus in the window captioned $1.
focused_name() {
  local lines id
  lines=$(tree "$1")
  id=$(sed -n 's/^focus|//p' <<<"$lines")
  [[ -n $id ]] && sed -n "s/^$id|[^|]*|\([^|]*\)|.*/\1/p" <<<"$lines"
}

# Waits until command "$@" prints EXPECTED (the first argument); the program handles a key a little
# after xdotool sends it. Echoes what it saw last.
wait_output() {
  local expected=$1 seen=""
  shift
  for _ in $(seq 40); do
    seen=$("$@")
    [[ $seen == "$expected" ]] && return 0
    sleep 0.25
  done
  echo "$seen"
  return 1
}

status_line() { tree "$1" | sed -n 's/^6|text|\([^|]*\)|.*/\1/p'; }
key() { timeout 10 xdotool windowfocus --sync "$1" key "${@:2}"; }

expect_focus() {
  local caption=$1 expected=$2 seen
  seen=$(wait_output "$expected" focused_name "$caption") || fail "focus in $caption: [$seen], not [$expected]"
}

expect_status() {
  local expected=$1 seen
  seen=$(wait_output "$expected" status_line Vantrel) || fail "status line: [$seen], not [$expected]"
}

keys() {
  local folder window dialog name pid code
  folder=$(new_app_folder)
  windows_start pid "$folder"
  window=$(windows_wait_for Vantrel) || { fail "keys: no window"; return; }
  expect_focus Vantrel "Switch: Hide (work)"
  for name in Browser Website About "Switch: Hide (work)"; do
    key "$window" Tab
    expect_focus Vantrel "$name"
  done
  key "$window" shift+Tab
  expect_focus Vantrel About
  key "$window" Return
  dialog=$(windows_wait_for About) || { fail "keys: Enter on the About tile opened no dialog"; return; }
  expect_focus About OK
  key "$dialog" Escape
  expect_focus Vantrel About
  key "$window" space
  dialog=$(windows_wait_for About) || { fail "keys: Space on the About tile opened no dialog"; return; }
  expect_focus About OK
  key "$dialog" Return
  expect_focus Vantrel About
  key "$window" Tab
  expect_focus Vantrel "Switch: Hide (work)"
  key "$window" space
  expect_status Public
  expect_focus Vantrel "Switch: Public"
  key "$window" Return
  expect_status "Hide (work)"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "keys: Alt+F4 gave exit code $code"
}

accessible_tree() {
  local folder window dialog lines pid code
  folder=$(new_app_folder)
  write_data_ini "$folder" 51001000
  windows_start pid "$folder"
  window=$(windows_wait_for "Quenlar Pro") || { fail "tree: no window"; return; }
  lines=$(tree "Quenlar Pro" | sed -E 's/^([56]\|text\|[^|]*\|[^|]*\|[0-9]+,[0-9]+),.*/\1/')
  diff <(printf '%s\n' \
    "0|client|Quenlar Pro|focused,focusable|0,0,641,529" \
    "1|push button|Switch: Hide (work)|focused,focusable|0,0,129,129" \
    "2|push button|Browser|focusable|128,0,128,128" \
    "3|push button|Website|focusable|384,0,128,128" \
    "4|push button|About|focusable|512,0,128,128" \
    "5|text|You IP : |read-only|216,168" \
    "6|text|Hide (work)|read-only|264,160" \
    "focus|1") <(echo "$lines") || fail "tree: the main window"
  tree "Quenlar Pro" press 1 || fail "tree: the switch's default action was refused"
  local seen
  seen=$(wait_output "Public" status_line "Quenlar Pro") || fail "tree: the default action left the status [$seen]"
  tree "Quenlar Pro" | grep -qx '1|push button|Switch: Public|focused,focusable|0,0,129,129' || fail "tree: the switch's name"
  tree "Quenlar Pro" press 4
  dialog=$(windows_wait_for About) || { fail "tree: the About tile's default action opened no dialog"; return; }
  lines=$(tree About | cut -d'|' -f1-4)
  diff <(printf '%s\n' "0|client|About|focused,focusable" "1|text|Quenlar Pro|read-only" "2|text|0.1|read-only" \
    "3|text|https://www.example.com/|read-only" "4|text|support@example.com|read-only" \
    "5|push button|OK|focused,focusable" "focus|5") <(echo "$lines") || fail "tree: the About dialog"
  tree "Quenlar Pro" | grep -q '^4|push button|About|unavailable,focusable|' || fail "tree: the main window is available under the dialog"
  key "$dialog" Return
  expect_focus "Quenlar Pro" About
  windows_close "$window"
  windows_wait_exit code "$pid"
}

# The dpi that Wine gives the programs it starts from now on; the registry's LogPixels.
set_dpi() {
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
}

scaled() { echo $((($1 * $2 * 2 + 96) / 192)); }  # a length at 96 dpi at dpi $2, rounded as the program does

# At DPI: the window's client area, the tiles' places, the art and the click rules in scaled units.
at_dpi() {
  local dpi=$1 folder window lines frame pid code
  S() { scaled "$1" "$dpi"; }
  set_dpi "$dpi"
  folder=$(new_app_folder)
  mkdir "$folder/bin"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s/opened.txt"\n' "$folder" >"$folder/bin/xdg-open"
  chmod +x "$folder/bin/xdg-open"
  PATH="$folder/bin:$PATH" windows_start pid "$folder"
  window=$(windows_wait_for Vantrel)
  set_dpi 96
  [[ -n $window ]] || { fail "$dpi dpi: no window"; return; }
  # The X window holds the client area in Wine's frame; the program's own client object says the same.
  frame=$(windows_frame "$window" "$(S 641)" "$(S 529)") || fail "$dpi dpi: no $(S 641)x$(S 529) client area"
  tree Vantrel | grep -q "^0|client|Vantrel|[^|]*|0,0,$(S 641),$(S 529)\$" || fail "$dpi dpi: the client object's area"
  lines=$(tree Vantrel | sed -n '2,5p' | cut -d'|' -f3,5)
  diff <(printf '%s\n' "Switch: Hide (work)|0,0,$(S 129),$(S 129)" "Browser|$(S 128),0,$(S 128),$(S 128)" \
    "Website|$(S 384),0,$(S 128),$(S 128)" "About|$(S 512),0,$(S 128),$(S 128)") <(echo "$lines") ||
    fail "$dpi dpi: the tiles' places"
  tree Vantrel | grep -q "^6|text|Hide (work)|read-only|$(S 264),$(S 160)," || fail "$dpi dpi: the status line's place"
  # The work tile's bottom row, its last device pixel: the switch; its right column: the browser tile.
  windows_click_at "$window" "$frame" "$(S 64)" $(($(S 129) - 1))
  expect_status Public
  windows_click_at "$window" "$frame" $(($(S 129) - 1)) "$(S 64)"
  for _ in $(seq 100); do [[ -s "$folder/opened.txt" ]] && break; sleep 0.1; done
  [[ "$(cat "$folder/opened.txt" 2>/dev/null)" == https://duckduckgo.com/ ]] || fail "$dpi dpi: the browser tile's column"
  windows_click_at "$window" "$frame" "$(S 300)" "$(S 60)"  # the empty frame
  windows_click_at "$window" "$frame" "$(S 60)" "$(S 30)"
  expect_status "Hide (work)"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "$dpi dpi: exit code $code"
}

selected=() runs=()
test_choose selected scenario "${access_scenarios[@]%%|*}" -- "${@:4}"
for name in "${selected[@]}"; do
  for row in "${access_scenarios[@]}"; do [[ ${row%%|*} == "$name" ]] && runs+=("${row#*|}"); done
done
session_open "$WINE" "$(dirname "$EXE")/wineprefix" || exit 1
cleanup_on_exit "dpi 96" set_dpi 96
for run in "${runs[@]}"; do
  IFS='|' read -r title call <<<"$run"
  read -r -a call <<<"$call"
  scenario "$title" "${call[@]}"
done
finish

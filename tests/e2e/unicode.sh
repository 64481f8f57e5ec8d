#!/usr/bin/env bash
# End to end in folders whose names the ANSI code page (1252 here) cannot spell: each start finds its
# Data.ini, writes its log beside the executable and shows no box. The log's path line stays as the
# ANSI calls spell it, as every existing log has it.
# Usage: unicode.sh WINE PATH/TO/PrivacySwitch.exe
set -uo pipefail
WINE=$1 EXE=$(realpath "$2")
source "$(dirname "$0")/lib.sh"
export LANG=C.UTF-8
unset LC_ALL

# start_in_folder NAME ANSI_SPELLING: a start in a folder NAME inside a fresh folder.
start_in_folder() {
  local name=$1 ansi=$2 base folder window path_line pid code
  base=$(cleanup_folder unicode) || return
  folder="$base/$name"
  mkdir "$folder"
  cp "$EXE" "$folder/PrivacySwitch.exe"
  write_data_ini "$folder" 51001003
  printf '[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001002\r\nSoftIdTo=51001002\r\n' >"$folder/Debug.ini"
  windows_start pid "$folder"
  if ! window=$(windows_wait_for "Orlith"); then
    fail "$name: no window captioned Orlith (the edition the cycle wrote)"
    [[ -n "$(timeout 10 xdotool search --name '^Error$' 2>/dev/null)" ]] && fail "$name: an error box is shown"
    windows_stop "$pid"
    return
  fi
  windows_wait_log "$folder" FormShow || fail "$name: FormShow not logged beside the executable"
  [[ -z "$(timeout 10 xdotool search --name '^Error$' 2>/dev/null)" ]] || fail "$name: an error box is shown"
  grep -q $'^SoftIdFrom=51001003\r$' "$folder/Debug.ini" || fail "$name: Debug.ini not advanced"
  [[ ! -e "$folder/Data.in~" && ! -e "$folder/Debug.in~" ]] || fail "$name: a temporary file was left"
  path_line=$(log_messages "$folder" | grep -a '^Software Path: ')
  [[ "$path_line" == "Software Path: Z:${base//\//\\}\\${ansi}\\PrivacySwitch.exe" ]] ||
    fail "$name: path line [$path_line]"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "$name: exit code $code"
}

session_open "$WINE" "$(dirname "$EXE")/wineprefix" || exit 1
scenario "Latin letters outside 1252" start_in_folder "Łukasz Dvořák" $'Lukasz Dvor\xe1k'
scenario "Cyrillic" start_in_folder "Программы" "?????????"
scenario "CJK" start_in_folder "工具 ツール" "?? ???"
finish

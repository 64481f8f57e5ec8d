#!/usr/bin/env bash
# The per-user installers under Wine: each edition installed silently, its files, shortcut and
# uninstall entry checked and the program started from the shortcut; an upgrade that keeps the run
# log; the registered quiet uninstall, after which nothing is left but what README.md says; a copy
# of the program running while an upgrade or an uninstall would replace it; a folder outside the
# ANSI code page; a file that cannot be written; the uninstall Apps & Features starts, its last page
# left open a while, and one started from a console in the program's folder. The wizards' pages
# name the edition at their foot, not NSIS.
#
# Usage: packaging/test_installer.sh PACKAGES WINE TEST_PROGRAMS [PROGRAM_EXE] [--scenario NAME]...
#        packaging/test_installer.sh --list
#   PACKAGES: the signed packages of packaging/test_release.sh: the installers, the zips (each
#     installed file must equal its zip's), the uninstallers as packed (uninstallers/) and an older
#     version's installer (upgrade-from/).
#   WINE: the loader. The installers are PE32 (NSIS's x86-unicode stub): wine32, in the 32-bit root.
#     With PROGRAM_EXE, the same installers around that program serve instead (PACKAGES/win64: the
#     64-bit build of the same sources, NSIS's 64-bit stub), under wine64.
#   TEST_PROGRAMS: the build's folder of tests/installer's programs: RunRegisteredCommand.exe runs a
#     command line of the registry as Windows does (through wine, one with a blank would be quoted
#     anew), in a working folder of the test's choice too; WindowTexts.exe prints the texts of a window's controls (a wizard's page, a box's text).
#   --scenario NAME: runs that scenario (every one when none is named; --list names them). Each one
#     makes the state it starts from itself (its own installs first), after clearing every
#     installation an earlier run left in the prefix, so that each runs alone and in any order: the
#     CTest list runs each as an entry of its own (installers_NAME), beside the others.
set -uo pipefail

# The scenarios, in the order the whole script runs them (each one's function: scenario_NAME).
scenario_names=(editions_a editions_b editions_c upgrade running interactive folders uninstall_folder_goes)
if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${scenario_names[@]}"
  exit 0
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
usage="usage: test_installer.sh PACKAGES WINE TEST_PROGRAMS [PROGRAM_EXE] [--scenario NAME]... | test_installer.sh --list"
source "$root/tests/lib/test-lib.sh"
arguments=() asked=() selected=()
while (($#)); do
  if [[ $1 == --scenario ]]; then
    asked+=("${2:-}")
    shift $(($# > 1 ? 2 : 1))
  else
    arguments+=("$1")
    shift
  fi
done
((${#arguments[@]} >= 3 && ${#arguments[@]} <= 4)) || { echo "$usage" >&2; exit 64; }
test_choose selected scenario "${scenario_names[@]}" -- "${asked[@]}"
packages=$(realpath "${arguments[0]}")
WINE=${arguments[1]}
programs=$(realpath "${arguments[2]}")
program_exe=${arguments[3]:-}
run_registered=$programs/RunRegisteredCommand.exe
installers=$packages
if [[ -n $program_exe ]]; then
  program_exe=$(realpath "$program_exe")
  installers=$packages/win64
fi
source "$root/tests/e2e/lib.sh"
# Wine spells the arguments outside ASCII of the folder case right only under a UTF-8 locale.
export LC_ALL=C.UTF-8
# Wine's menu builder would copy each shortcut into this machine's desktop menus.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:+$WINEDLLOVERRIDES;}winemenubuilder.exe=d"

# Bounds on the waits, so that a hang fails the test instead of stalling it.
install_wait=120   # seconds for an installer or an uninstaller to end
start_wait=60      # seconds until the program shows its window
end_wait=20        # seconds until a closed program has ended
gone_wait=30       # seconds until the uninstaller's finisher has removed the folder
# How long a user leaves the uninstaller's last page open before Close: more than a minute, as one
# who reads it, or turns to something else, may.
page_open=65

version=$(sed -n 's/^project(PrivacySwitch VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
cache_value() { sed -n "s/^$1:[A-Z]*=//p" "$root/build/package-win32/CMakeCache.txt"; }
publisher=$(cache_value Publisher) website=$(cache_value WebsiteUrl) support=$(cache_value SupportEmail)
source "$root/packaging/expected_editions.sh"
# README.md's exit codes.
exit_running=3
uninstall_root='Software\Microsoft\Windows\CurrentVersion\Uninstall'

session_open "$WINE" "$(realpath "$packages")/wineprefix" || exit 1
work=$(cleanup_folder installers) || exit 1

# The user's folders, as Wine spells them and where they lie here.
# Each says, when Wine gives no answer, what Wine said (its own errors too) and with which exit code.
windows_variable() {
  local value status=0
  value=$(WINEDEBUG=$WINE_ERRORS_ON "$WINE" cmd /c echo "%$1%" 2>"$work/variable.err" | tr -d '\r') || status=$?
  if [[ -z $value || $value == "%$1%" ]]; then
    echo "Wine's cmd gave no %$1% (exit code $status): $(head -c 2000 "$work/variable.err")" >&2
    return 1
  fi
  echo "$value"
}
unix_path() {
  local path status=0
  path=$(WINEDEBUG=$WINE_ERRORS_ON "$WINE" winepath -u "$1" 2>"$work/winepath.err") || status=$?
  [[ -n $path ]] || { echo "Wine's winepath gave no path for \"$1\" (exit code $status): $(head -c 2000 "$work/winepath.err")" >&2; return 1; }
  echo "$path"
}
local_windows=$(windows_variable LOCALAPPDATA)
start_menu_windows="$(windows_variable APPDATA)\\Microsoft\\Windows\\Start Menu\\Programs"
local_unix=$(unix_path "$local_windows")
start_menu=$(unix_path "$start_menu_windows")
temp_unix=$(unix_path "$(windows_variable TEMP)")
profile=$(dirname "$(dirname "$local_unix")")
[[ -d $local_unix && -d $start_menu && -d $temp_unix ]] ||
  { echo "FAIL: no user folders under Wine ($local_unix, $start_menu, $temp_unix)" >&2; exit 1; }

installer_of() { echo "$installers/PrivacySwitch-$version-$1-setup.exe"; }
key_of() { echo "PrivacySwitch-$1"; }

# run_installer CODE_NAME LABEL EXE [ARGUMENT...]: runs an installer or uninstaller to its end and
# sets the variable CODE_NAME to its exit code.
run_installer() {
  # No local variable here: CODE_NAME is the caller's, whatever its name.
  (cd / && exec timeout "$install_wait" "$WINE" "${@:3}") >"$work/$2.out" 2>&1
  printf -v "$1" '%s' "$?"
  ((${!1} != 124)) || fail "$2: still running after $install_wait s"
}

# run_quiet_uninstall CODE_NAME PART: the registered QuietUninstallString of the edition, as Windows
# runs it; its exit code in CODE_NAME.
run_quiet_uninstall() {
  run_installer "$1" "uninstall-$2" "$run_registered" "$uninstall_root\\$(key_of "$2")" QuietUninstallString
}

# reg_values PART: the edition's uninstall entry, one NAME=VALUE per line in the order of the
# export (strings unescaped, DWORDs in decimal); fails when there is none. reg export writes
# UTF-16 and keeps every character, where reg query would print "?" for those outside its code page.
reg_values() {
  local file=$work/entry.reg line value
  rm -f "$file"
  "$WINE" reg export "HKCU\\$uninstall_root\\$(key_of "$1")" "$(windows_path "$file")" /y >/dev/null 2>&1 || return 1
  iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | while IFS= read -r line; do
    if [[ $line =~ ^\"([^\"]+)\"=\"(.*)\"$ ]]; then
      value=${BASH_REMATCH[2]}
      value=${value//\\\"/\"}
      echo "${BASH_REMATCH[1]}=${value//\\\\/\\}"
    elif [[ $line =~ ^\"([^\"]+)\"=dword:([0-9a-f]{8})$ ]]; then
      echo "${BASH_REMATCH[1]}=$((16#${BASH_REMATCH[2]}))"
    elif [[ $line == \"* ]]; then
      echo "${line%%=*}=(a value of another type)"
    fi
  done
}

# state PART FOLDER NAME: what an installation is made of: its files with their hashes (the run log,
# which a running copy writes to, only by its name), its shortcut and its uninstall entry. Two equal
# states are the same installation.
state() {
  (cd "$2" 2>/dev/null && find . -type f -not -name record.log -print0 | sort -z | xargs -0 -r sha256sum)
  [[ -f $2/record.log ]] && echo "./record.log"
  sha256sum "$start_menu/$3.lnk" 2>/dev/null | cut -d' ' -f1
  reg_values "$1"
}

# wait_gone PATH: waits until PATH is gone.
wait_gone() {
  local deadline
  deadline=$(cleanup_deadline "$gone_wait")
  while ((SECONDS < deadline)); do
    [[ -e $1 ]] || return 0
    sleep 0.1
  done
  return 1
}

# A window of another program becomes Wine's foreground only on input to it: a click on its caption
# first, then the key.
press_in() {
  timeout 10 xdotool mousemove --window "$1" 60 8 click 1
  windows_send_key_until_gone "$1" "$2"
}

# start_from_shortcut PID_NAME WINDOW_NAME NAME: starts the program as a user does, from its
# Start-menu shortcut NAME, and waits for its window: sets the variable PID_NAME to the process
# whose exit code is the program's, and WINDOW_NAME to the window's id ("" when none came).
start_from_shortcut() {
  # No local variable here: the names are the caller's, whatever they are.
  (cd / && exec "$WINE" start /wait "$start_menu_windows\\$3.lnk") >"$work/start-$3.out" 2>&1 &
  printf -v "$1" '%s' "$!"
  printf -v "$2" '%s' "$(windows_wait_for "$3" "$start_wait")"
}

# end_program PID WINDOW LABEL: closes the program's window and checks that it ends with 0.
end_program() {
  if [[ -n $2 ]] && press_in "$2" alt+F4; then
    local code
    windows_wait_exit code "$1" "$end_wait"
    [[ $code == 0 ]] || fail "$3: closing the program ended it with exit code $code"
  else
    fail "$3: the program's window could not be closed"
    cleanup_end_process "$1"
  fi
}

# program_icon EXE: the frames of the first icon group of EXE (tests/lib/pe_icons.py), without its id.
program_icon() {
  local groups
  groups=$(python3 "$root/tests/lib/pe_icons.py" "$1" 2>&1 | head -n 1)
  echo "${groups#* }"
}
# The program's icon, as ui/art/PrivacySwitch.ico holds it (tests/check_executable.sh checks the
# program's own resources).
program_icon="16x16@32:bmp 20x20@32:bmp 24x24@32:bmp 32x32@32:bmp 40x40@32:bmp 48x48@32:bmp 64x64@32:bmp 256x256@32:png"

# check_installed PART NAME FOLDER_UNIX FOLDER_WINDOWS [VERSION]: the files, the shortcut and every
# value of the uninstall entry of an installation in that folder.
check_installed() {
  local part=$1 name=$2 folder=$3 location=$4 expect_version=${5:-$version} zip files file
  zip=$packages/PrivacySwitch-$version-$part-win32.zip
  files=$(cd "$folder" 2>/dev/null && find . -mindepth 1 -printf '%P\n' | sort | tr '\n' ' ')
  # The run log is there once the program has run.
  local expected_files="Data.ini PrivacySwitch.exe ReadMe.txt Version.ini uninstall.exe "
  [[ -f $folder/record.log ]] && expected_files="Data.ini PrivacySwitch.exe ReadMe.txt Version.ini record.log uninstall.exe "
  [[ $files == "$expected_files" ]] || fail "$part: the folder holds: $files"
  # The same files as the zip: the signed program, the edition's Data.ini, the notes.
  for file in Data.ini ReadMe.txt; do
    cmp -s <(unzip -p "$zip" "$file") "$folder/$file" || fail "$part: $file is not the zip's"
  done
  if [[ -n $program_exe ]]; then
    cmp -s "$program_exe" "$folder/PrivacySwitch.exe" || fail "$part: PrivacySwitch.exe is not $program_exe"
  else
    cmp -s <(unzip -p "$zip" PrivacySwitch.exe) "$folder/PrivacySwitch.exe" || fail "$part: PrivacySwitch.exe is not the zip's"
  fi
  [[ $expect_version != "$version" ]] || cmp -s <(unzip -p "$zip" Version.ini) "$folder/Version.ini" ||
    fail "$part: Version.ini is not the zip's"
  # The uninstaller the installer wrote is the signed one that makensis packed.
  [[ $expect_version != "$version" ]] || cmp -s "$installers/uninstallers/$part/uninstall.exe" "$folder/uninstall.exe" ||
    fail "$part: uninstall.exe is not the signed uninstaller"
  [[ -f "$start_menu/$name.lnk" ]] || fail "$part: no shortcut $start_menu_windows\\$name.lnk"
  # The shortcut shows the installed program's own icon, its first (the one its resources begin with).
  local link_icon
  link_icon=$(python3 "$root/tests/lib/lnk_icon.py" "$start_menu/$name.lnk" 2>&1)
  [[ $link_icon == "$location\\PrivacySwitch.exe"$'\t'0 ]] ||
    fail "$part: the shortcut's icon is [${link_icon/$'\t'/,}], not [$location\\PrivacySwitch.exe,0]"
  # DisplayIcon (below) names the installed program, whose first icon group Apps & Features shows:
  # the program's icon, which the installer and the uninstaller show too.
  local icons
  if [[ $expect_version == "$version" ]]; then  # (an older version's files are its own)
    icons=$(program_icon "$folder/PrivacySwitch.exe")
    [[ $icons == "$program_icon" ]] || fail "$part: the installed program's first icon group is [$icons], not [$program_icon]"
    icons=$(program_icon "$folder/uninstall.exe")
    [[ $icons == "$program_icon" ]] || fail "$part: the uninstaller's first icon group is [$icons], not [$program_icon]"
    icons=$(program_icon "$(installer_of "$part")")
    [[ $icons == "$program_icon" ]] || fail "$part: the installer's first icon group is [$icons], not [$program_icon]"
  fi

  local -A value=()
  local line size
  while IFS= read -r line; do value[${line%%=*}]=${line#*=}; done < <(reg_values "$part")
  ((${#value[@]})) || { fail "$part: no uninstall entry HKCU\\$uninstall_root\\$(key_of "$part")"; return; }
  size=$(find "$folder" -type f -not -name record.log -printf '%s\n' | awk '{ total += $1 } END { print int(total / 1024) }')
  local -A expected=(
    [DisplayName]=$name [DisplayVersion]=$expect_version [Publisher]=$publisher
    [DisplayIcon]="$location\\PrivacySwitch.exe" [InstallLocation]=$location
    [URLInfoAbout]=$website [HelpLink]="mailto:$support"
    [NoModify]=1 [NoRepair]=1 [EstimatedSize]=$size
  )
  local uninstaller="\"$location\\uninstall.exe\""
  for line in "${!expected[@]}"; do
    [[ ${value[$line]-(none)} == "${expected[$line]}" ]] || fail "$part: $line is [${value[$line]-(none)}], not [${expected[$line]}]"
  done
  [[ ${value[UninstallString]-} == "$uninstaller" || ${value[UninstallString]-} == "$uninstaller "* ]] ||
    fail "$part: UninstallString [${value[UninstallString]-}] does not start $uninstaller"
  [[ ${value[QuietUninstallString]-} == "$uninstaller /S" || ${value[QuietUninstallString]-} == "$uninstaller /S "* ]] ||
    fail "$part: QuietUninstallString [${value[QuietUninstallString]-}] does not start $uninstaller /S"
  local names
  names=$(printf '%s\n' "${!value[@]}" | sort | tr '\n' ' ')
  [[ $names == "DisplayIcon DisplayName DisplayVersion EstimatedSize HelpLink InstallLocation NoModify NoRepair Publisher QuietUninstallString URLInfoAbout UninstallString " ]] ||
    fail "$part: the uninstall entry holds the values $names"
}

# check_gone PART NAME FOLDER: after an uninstall, neither the folder, the shortcut nor the entry.
check_gone() {
  wait_gone "$3" || fail "$1: $3 is still there $gone_wait s after the uninstall: $(find "$3" -mindepth 1 -maxdepth 1 -printf '%f ')"
  [[ ! -e "$start_menu/$2.lnk" ]] || fail "$1: the shortcut is still there"
  reg_values "$1" >/dev/null && fail "$1: the uninstall entry is still there"
}

# The profile's files and folders but the temporary folder's; and in that folder, what an installer
# or uninstaller may make there (NSIS's plug-in folders ns*.tmp, an uninstaller's hand-over copies in
# ~nsu*.tmp, the finishers), as other programs of the session may keep their own files there.
profile_listing() { (cd "$profile" && find . -mindepth 1 -not -path "./${temp_unix#"$profile"/}/*" | sort); }
temp_listing() { (cd "$temp_unix" && find . -mindepth 1 \( -path './ns*.tmp*' -o -path './~nsu*' -o -path './PrivacySwitch-*' \) | sort); }

# --- A clean start: no installation of any edition left by an earlier run -----------------------
clean_slate() {
  local row part name file=$work/clean.reg
  printf 'REGEDIT4\r\n\r\n' >"$file"
  for row in "${expected_editions[@]}"; do
    part=${row%%|*} name=${row#*|}
    rm -rf "${local_unix:?}/Programs/$name" "$start_menu/$name.lnk" "$temp_unix/$(key_of "$part")"-*
    printf '[-HKEY_CURRENT_USER\\%s\\%s]\r\n' "$uninstall_root" "$(key_of "$part")" >>"$file"
  done
  rm -rf "$local_unix/Programs/upgraded" "$local_unix/Programs/blocked" "$local_unix/Programs/"*-ツール
  "$WINE" reg import "$(windows_path "$file")" >/dev/null 2>&1 || { echo "FAIL: cannot clear the uninstall entries" >&2; exit 1; }
}

# --- 1, 2. Each edition installed silently, then started from its shortcut ----------------------
# install_editions ROW...: each edition of the rows ("PART|NAME", as expected_editions) installed
# silently into its default folder, and its installation checked.
install_editions() {
  local row part name folder code
  for row in "$@"; do
    part=${row%%|*} name=${row#*|}
    folder=$local_unix/Programs/$name
    run_installer code "install-$part" "$(installer_of "$part")" /S
    [[ $code == 0 ]] || { fail "$part: the silent install ended with exit code $code"; continue; }
    check_installed "$part" "$name" "$folder" "$local_windows\\Programs\\$name"
  done
}

# start_editions ROW...: each edition of the rows, installed, started from its shortcut as itself.
start_editions() {
  local row part name folder pid window
  for row in "$@"; do
    part=${row%%|*} name=${row#*|}
    folder=$local_unix/Programs/$name
    start_from_shortcut pid window "$name"
    if [[ -z $window ]]; then
      fail "$part: no window \"$name\" after a start from the shortcut"
      cleanup_end_process "$pid"
      continue
    fi
    # Its edition, in its window's caption and in the run log beside it.
    windows_wait_log "$folder" FormShow || fail "$part: no FormShow in $folder/record.log"
    log_messages "$folder" | grep -qxF "Software Name: $name" || fail "$part: the run log names no \"Software Name: $name\""
    end_program "$pid" "$window" "$part"
  done
}

# --- 4. The registered quiet uninstall of every edition: nothing left but what README.md says ----
# uninstall_editions PROFILE_BEFORE TEMP_BEFORE ROW...: the registered quiet uninstall of each
# edition of the rows; then nothing is left in the profile and the temporary folder (their listings
# before the installs: profile_listing, temp_listing) but what README.md says.
uninstall_editions() {
  local profile_before=$1 temp_before=$2 row part name code
  shift 2
  for row in "$@"; do
    part=${row%%|*} name=${row#*|}
    run_quiet_uninstall code "$part"
    [[ $code == 0 ]] || fail "$part: the registered quiet uninstall ended with exit code $code"
    check_gone "$part" "$name" "$local_unix/Programs/$name"
  done
  # The per-user programs' folder, which Windows keeps for every such program, may stay; in the
  # temporary folder, each edition's finisher.
  local left
  left=$(comm -13 <(echo "$profile_before") <(profile_listing) | grep -vx "./${local_unix#"$profile"/}/Programs")
  [[ -z $left ]] || fail "left in the profile after the uninstalls: $(echo "$left" | tr '\n' ' ')"
  left=$(comm -13 <(echo "$temp_before") <(temp_listing) | grep -vx './PrivacySwitch-[A-Za-z]*-finish\.exe')
  [[ -z $left ]] || fail "left in the temporary folder after the uninstalls: $(echo "$left" | tr '\n' ' ')"
}

# --- 3. An upgrade in place keeps the run log ------------------------------------------------------
# The older version goes into a folder of its own choice; the upgrade, without /D=, finds it there.
upgrade_keeps_the_log() {
  local part=QuenlarPro name="Quenlar Pro" older folder location log_before code pid window
  older=$installers/upgrade-from/PrivacySwitch-0.9.0-$part-setup.exe
  folder=$local_unix/Programs/upgraded location="$local_windows\\Programs\\upgraded"
  run_installer code "install-0.9.0" "$older" /S "/D=$location"
  [[ $code == 0 ]] || { fail "the install of 0.9.0 ended with exit code $code"; return; }
  check_installed "$part" "$name" "$folder" "$location" 0.9.0
  start_from_shortcut pid window "$name"
  windows_wait_log "$folder" FormShow || fail "0.9.0: no FormShow in $folder/record.log"
  end_program "$pid" "$window" "0.9.0"
  log_before=$(sha256sum <"$folder/record.log")

  run_installer code "upgrade" "$(installer_of "$part")" /S
  [[ $code == 0 ]] || fail "the upgrade to $version ended with exit code $code"
  [[ -f $folder/record.log && $(sha256sum <"$folder/record.log") == "$log_before" ]] || fail "the upgrade did not keep record.log"
  [[ ! -e "$local_unix/Programs/$name" ]] || fail "the upgrade installed into the default folder, beside the old one"
  check_installed "$part" "$name" "$folder" "$location"
}

# --- 5. A copy of the program runs: a silent upgrade and uninstall refuse and change nothing; an
# interactive install asks, and goes on once the copy is closed ------------------------------------
refused_while_running() {
  local label=$1 part=QuenlarPro name="Quenlar Pro" folder=$local_unix/Programs/upgraded before after pid window code
  shift
  start_from_shortcut pid window "$name"
  [[ -n $window ]] || { fail "$label: the program did not start"; cleanup_end_process "$pid"; return; }
  windows_wait_log "$folder" FormShow || fail "$label: no FormShow in $folder/record.log"
  before=$(state "$part" "$folder" "$name")
  cp "$folder/record.log" "$work/log-before"
  "$1" code "${@:2}"
  [[ $code == "$exit_running" ]] || fail "$label over a running copy ended with exit code $code, not $exit_running"
  after=$(state "$part" "$folder" "$name")
  [[ $after == "$before" ]] || fail "$label over a running copy changed the installation: $(diff <(echo "$before") <(echo "$after") | grep '^[<>]' | tr '\n' ' ')"
  cmp -s -n "$(stat -c %s "$work/log-before")" "$work/log-before" "$folder/record.log" ||
    fail "$label over a running copy did not keep the run log as it was"
  end_program "$pid" "$window" "$label"
}

# wait_text CAPTION TEXT: waits until a control of the window CAPTION shows TEXT.
wait_text() {
  local deadline
  deadline=$(cleanup_deadline "$start_wait")
  while ((SECONDS < deadline)); do
    "$WINE" "$programs/WindowTexts.exe" "$1" 2>/dev/null | tr -d '\r' | grep -qxF -- "$2" && return 0
    sleep 0.1
  done
  evidence_show "no \"$2\" in the window \"$1\" within $((start_wait * SESSION_TIME_SCALE)) s"
  return 1
}

# check_branding CAPTION NAME PAGE: the page of the window CAPTION names the edition NAME at its foot,
# where NSIS would name itself, and no text of it names NSIS.
check_branding() {
  local texts
  texts=$("$WINE" "$programs/WindowTexts.exe" "$1" 2>/dev/null | tr -d '\r')
  grep -qxF -- "$2" <<<"$texts" || fail "$3 does not name $2 at its foot: $(tr '\n' '|' <<<"$texts")"
  ! grep -qi nullsoft <<<"$texts" || fail "$3 names NSIS: $(grep -i nullsoft <<<"$texts" | tr '\n' '|')"
}

interactive_install_asks() {
  local part=QuenlarPro name="Quenlar Pro" folder=$local_unix/Programs/upgraded before setup main box program pid
  start_from_shortcut pid program "$name"
  [[ -n $program ]] || { fail "the program did not start"; cleanup_end_process "$pid"; return; }
  before=$(state "$part" "$folder" "$name")
  (cd / && exec "$WINE" "$(installer_of "$part")") >"$work/interactive.out" 2>&1 &
  setup=$!
  # The wizard's window (MUI ends its caption in a blank) on the folder page: Install.
  if ! main=$(windows_wait_for "$name Setup " "$start_wait") || ! wait_text "$name Setup " "&Install"; then
    fail "no installer window on its folder page"
    cleanup_end_process "$setup"; cleanup_end_process "$pid"
    return
  fi
  check_branding "$name Setup " "$name" "the installer's folder page"
  timeout 10 xdotool mousemove --window "$main" 60 8 click 1 key --window "$main" Return
  # The question is a box of the installer's own caption, and nothing has changed while it asks.
  if box=$(windows_wait_for "$name Setup" "$start_wait") && wait_text "$name Setup" "&Retry"; then
    "$WINE" "$programs/WindowTexts.exe" "$name Setup" | tr -d '\r' | grep -q "^$name is running from " ||
      fail "the box does not say that $name is running: $("$WINE" "$programs/WindowTexts.exe" "$name Setup" | tr '\r\n' '  ')"
  else
    fail "no box asks to close the running copy"
  fi
  [[ $(state "$part" "$folder" "$name") == "$before" ]] || fail "the installation changed while the box asks"
  end_program "$pid" "$program" "the running copy"
  [[ -n $box ]] && press_in "$box" Return   # Retry
  # The last page: Finish, with "Run Quenlar Pro" ticked.
  if wait_text "$name Setup " "&Finish"; then
    press_in "$main" Return
  else
    fail "the installer did not reach its last page after Retry"
  fi
  local code
  windows_wait_exit code "$setup" "$install_wait"
  [[ $code == 0 ]] || fail "the interactive install ended with exit code $code once the copy was closed"
  check_installed "$part" "$name" "$folder" "$local_windows\\Programs\\upgraded"
  local started
  if started=$(windows_wait_for "$name" "$start_wait"); then
    press_in "$started" alt+F4
  else
    fail "Finish did not start the program"
  fi
}

uninstall_upgraded() {
  local code
  run_quiet_uninstall code QuenlarPro
  [[ $code == 0 ]] || fail "the quiet uninstall of the upgraded installation ended with exit code $code"
  check_gone QuenlarPro "Quenlar Pro" "$local_unix/Programs/upgraded"
}

silent_upgrade() { run_installer "$1" "upgrade-running" "$(installer_of QuenlarPro)" /S; }
silent_uninstall() { run_quiet_uninstall "$1" QuenlarPro; }

# --- 6. A folder whose name the ANSI code page cannot spell ---------------------------------------
# Wine takes a shortcut's target from the ANSI path the link also holds, "?" where the code page
# has no letter; Windows reads the link's item list, which holds each folder's name in UTF-16. So
# the shortcut is checked for that name, and the program is started from its folder.
folder_outside_the_code_page() {
  local part=Orlith name=Orlith leaf="Орлит-ツール" folder location window program code
  folder=$local_unix/Programs/$leaf location="$local_windows\\Programs\\$leaf"
  run_installer code "install-unicode" "$(installer_of "$part")" /S "/D=$location"
  [[ $code == 0 ]] || { fail "the install into $location ended with exit code $code"; return; }
  check_installed "$part" "$name" "$folder" "$location"
  hex() { od -An -tx1 -v | tr -d ' \n'; }
  [[ $(hex <"$start_menu/$name.lnk") == *"$(printf '%s' "$leaf" | iconv -f UTF-8 -t UTF-16LE | hex)"* ]] ||
    fail "the shortcut does not hold the folder's name $leaf in UTF-16"
  # Its Wine output outside the folder, which the uninstall is to remove.
  (cd / && exec "$WINE" "$folder/PrivacySwitch.exe") >"$work/unicode.out" 2>&1 &
  program=$!
  if window=$(windows_wait_for "$name" "$start_wait"); then
    windows_wait_log "$folder" FormShow || fail "no FormShow in the run log beside the program in $location"
    log_messages "$folder" | grep -qxF "Software Name: $name" || fail "the run log in $location names no \"Software Name: $name\""
    end_program "$program" "$window" "$leaf"
  else
    fail "no window \"$name\" from the program in $location"
    cleanup_end_process "$program"
  fi
  run_quiet_uninstall code "$part"
  [[ $code == 0 ]] || fail "the quiet uninstall from $location ended with exit code $code"
  check_gone "$part" "$name" "$folder"
}

# --- A file that cannot be written stops a silent install before it registers anything ------------
unwritable_file_stops_the_install() {
  local part=Vantrel name=Vantrel folder=$local_unix/Programs/blocked code
  mkdir -p "$folder/Data.ini"   # a folder where the installer writes a file
  run_installer code "install-blocked" "$(installer_of "$part")" /S "/D=$local_windows\\Programs\\blocked"
  [[ $code == 2 ]] || fail "a silent install that cannot write Data.ini ended with exit code $code, not 2"
  reg_values "$part" >/dev/null && fail "a silent install that cannot write Data.ini wrote the uninstall entry"
  [[ ! -e "$start_menu/$name.lnk" ]] || fail "a silent install that cannot write Data.ini made the shortcut"
  rm -rf "$folder"
}

# --- 7. The folder goes once the uninstaller has ended, however it was started --------------------
# The registered UninstallString, run as stored, without /S: the uninstaller asks, removes, and
# shows its last page until the user chooses Close. The folder and uninstall.exe go once it ends,
# however long that page stayed open.
uninstall_page_left_open() {
  local part=QuenlarPro name="Quenlar Pro" folder=$local_unix/Programs/upgraded caption uninstaller window code
  caption="$name Uninstall "
  (cd / && exec "$WINE" "$run_registered" "$uninstall_root\\$(key_of "$part")" UninstallString) >"$work/uninstall-open.out" 2>&1 &
  uninstaller=$!
  if ! window=$(windows_wait_for "$caption" "$start_wait") || ! wait_text "$caption" "&Uninstall"; then
    fail "no uninstaller window on its confirm page"
    cleanup_end_process "$uninstaller"
    return
  fi
  check_branding "$caption" "$name" "the uninstaller's confirm page"
  timeout 10 xdotool mousemove --window "$window" 60 8 click 1 key --window "$window" Return
  if ! wait_text "$caption" "&Close"; then
    fail "the uninstaller did not reach its last page after Uninstall"
    cleanup_end_process "$uninstaller"
    return
  fi
  check_branding "$caption" "$name" "the uninstaller's last page"
  sleep "$page_open"
  press_in "$window" Return || fail "Close did not close the uninstaller's last page"
  windows_wait_exit code "$uninstaller" "$install_wait"
  [[ $code == 0 ]] || fail "the uninstall from Apps & Features ended with exit code $code"
  check_gone "$part" "$name" "$folder"
}

# The registered QuietUninstallString started from a console open in the program's folder: the
# uninstaller works there, and the folder still goes once it has ended.
quiet_uninstall_in_the_folder() {
  local code location="$local_windows\\Programs\\upgraded"
  run_installer code "uninstall-in-folder" "$run_registered" "$uninstall_root\\$(key_of QuenlarPro)" QuietUninstallString "$location"
  [[ $code == 0 ]] || fail "the quiet uninstall started in $location ended with exit code $code"
  check_gone QuenlarPro "Quenlar Pro" "$local_unix/Programs/upgraded"
}

# --- The scenarios -------------------------------------------------------------------------------

# The editions, in three parts of two that run as entries of their own: PART ("a", "b" or "c")
# prints its rows when MINE is "mine", and the other editions' rows when it is "others". Quenlar and
# Quenlar Pro, whose names share their beginning, are one part.
editions_part() {
  local -A parts=([a]="Vantrel Orlith" [b]="QuenlarPro Quenlar" [c]="Mivora Tesselin")
  local row
  for row in "${expected_editions[@]}"; do
    if [[ " ${parts[$1]} " == *" ${row%%|*} "* ]]; then [[ $2 == mine ]] && echo "$row"
    else [[ $2 == others ]] && echo "$row"; fi
  done
  return 0
}

# editions_scenario PART: the part's editions installed silently, started from their shortcuts and
# uninstalled, beside the other editions' installations, which stay as they were.
editions_scenario() {
  local mine=() others=() profile_before temp_before
  mapfile -t mine < <(editions_part "$1" mine)
  mapfile -t others < <(editions_part "$1" others)
  ((${#mine[@]} == 2 && ${#mine[@]} + ${#others[@]} == ${#expected_editions[@]})) ||
    { fail "the editions' part $1 holds [${mine[*]}], of [${expected_editions[*]}]"; return; }
  scenario "the other editions ($(names_of "${others[@]}")) installed beside them" install_editions "${others[@]}"
  profile_before=$(profile_listing)
  temp_before=$(temp_listing)
  scenario "1. every edition ($(names_of "${mine[@]}")) installs silently: files, shortcut, uninstall entry" \
    install_editions "${mine[@]}"
  scenario "2. every edition ($(names_of "${mine[@]}")) starts from its shortcut as itself" start_editions "${mine[@]}"
  scenario "4. the registered quiet uninstall leaves nothing but what README.md says" \
    uninstall_editions "$profile_before" "$temp_before" "${mine[@]}"
  scenario "the other editions' installations are as they were" check_editions "${others[@]}"
}
# names_of ROW...: the editions' names, separated by commas.
names_of() { local row names=; for row in "$@"; do names+="${names:+, }${row#*|}"; done; echo "$names"; }
# check_editions ROW...: each edition of the rows installed in its default folder.
check_editions() {
  local row part name
  for row in "$@"; do
    part=${row%%|*} name=${row#*|}
    check_installed "$part" "$name" "$local_unix/Programs/$name" "$local_windows\\Programs\\$name"
  done
}

# install_upgraded LABEL: Quenlar Pro of this version installed silently into the folder "upgraded",
# where the upgrade scenario leaves it: the installation the running copy's scenarios start from.
install_upgraded() {
  local code location="$local_windows\\Programs\\upgraded"
  run_installer code "install-$1" "$(installer_of QuenlarPro)" /S "/D=$location"
  [[ $code == 0 ]] || { fail "$1: the silent install into $location ended with exit code $code"; return; }
  check_installed QuenlarPro "Quenlar Pro" "$local_unix/Programs/upgraded" "$location"
}

scenario_editions_a() { editions_scenario a; }
scenario_editions_b() { editions_scenario b; }
scenario_editions_c() { editions_scenario c; }
scenario_upgrade() {
  scenario "3. an upgrade in place keeps the run log" upgrade_keeps_the_log
  scenario "4. the upgraded installation uninstalls" uninstall_upgraded
}
scenario_running() {
  scenario "Quenlar Pro installed into a folder of its own" install_upgraded running
  scenario "5. a silent upgrade over a running copy refuses and changes nothing" refused_while_running "the silent upgrade" silent_upgrade
  scenario "5. a silent uninstall beside a running copy refuses and changes nothing" refused_while_running "the silent uninstall" silent_uninstall
}
scenario_interactive() {
  scenario "Quenlar Pro installed into a folder of its own" install_upgraded interactive
  scenario "5. an interactive install asks to close the running copy, then goes on" interactive_install_asks
  scenario "4. the installation the interactive install went on with uninstalls" uninstall_upgraded
}
# The page left open alone: its minute and more would set the list's wall time beside anything else.
scenario_uninstall_folder_goes() {
  scenario "Quenlar Pro installed into a folder of its own" install_upgraded page-open
  scenario "7. the uninstall from Apps & Features, its last page open $page_open s, removes the folder" uninstall_page_left_open
}
scenario_folders() {
  scenario "6. a folder outside the ANSI code page" folder_outside_the_code_page
  scenario "a silent install that cannot write a file ends with exit code 2" unwritable_file_stops_the_install
  scenario "Quenlar Pro installed into a folder of its own" install_upgraded in-folder
  scenario "7. the quiet uninstall started from a console in the folder removes it" quiet_uninstall_in_the_folder
}

for name in "${selected[@]}"; do
  echo "--- scenario $name"
  clean_slate
  "scenario_$name"
done
finish

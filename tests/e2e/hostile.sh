#!/usr/bin/env bash
# Hostile settings files and folders, each in a fresh application folder: every start must reach
# the main window, show a clear message where one is due, and leave every file it did not have to
# write byte for byte as it was.
# Usage: hostile.sh WINE PrivacySwitch.exe HoldFile.exe [GROUP...]
#   GROUP: the groups of cases to run (hostile_groups below; every group when none is named), each
#   on its own: the CTest list runs each group as an entry of its own (hostile_inputs_GROUP).
#   hostile.sh --list prints the groups' names.
set -uo pipefail
source "$(dirname "$0")/lib.sh"

checksums() { (cd "$1" && find . -type f ! -name record.log ! -name wine.out ! -name '*.held' -print0 | sort -z | xargs -0 -r sha256sum); }

# reach_main_window CAPTION [SECONDS]: waits for the main window, answering every error box on the
# way with Return; prints "WINDOW BOXES", its id and the number of boxes answered.
reach_main_window() {
  local caption=$1 seconds=${2:-120} box window boxes=0
  local deadline
  deadline=$(cleanup_deadline "$seconds")
  while ((SECONDS < deadline)); do
    box=$(timeout 10 xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n 1)
    if [[ -n $box ]]; then
      windows_answer_box "$box" || return 1
      boxes=$((boxes + 1))
      continue
    fi
    window=$(timeout 10 xdotool search --onlyvisible --name "^${caption}\$" 2>/dev/null | head -n 1)
    [[ -n $window ]] && { echo "$window $boxes"; return 0; }
    sleep 0.1
  done
  evidence_show "no main window \"$caption\" within $((seconds * SESSION_TIME_SCALE)) s ($boxes box(es) answered)"
  return 1
}

# The texts of the message boxes shown, one per line, unescaped from Wine's trace. The trace cuts a
# long text short and marks that with "..." after its closing quote; the text's head is kept.
shown_messages() {
  sed -n 's/.*trace:msgbox:MSGBOX_OnInit L"\(.*\)"\(\.\.\.\)\?\r\?$/\1/p' "$1" | sed -e 's/\\"/"/g' -e 's/\\\\/\\/g'
}

# run_case NAME FOLDER FILES CAPTION MESSAGES [user]: starts the program in FOLDER (as the test
# user with "user"), answers its boxes and closes it. MESSAGES is a regular expression each shown
# message must match, one per line, in order; "" for none. FILES: "unchanged" where every file the
# start did not have to write must stay byte for byte as it was, "written" where the case's start
# writes its settings files on purpose (the case checks them itself).
run_case() {
  local name=$1 folder=$2 files=$3 caption=$4 messages=$5 run_as=${6:-root} before shown pid reached code
  [[ $files == unchanged || $files == written ]] || { fail "$name: FILES is \"$files\", not unchanged or written"; return; }
  before=$(checksums "$folder")
  windows_start pid "$folder" "$run_as"
  if ! reached=$(reach_main_window "$caption"); then
    fail "$name: no main window captioned \"$caption\""
    windows_stop "$pid"
    return
  fi
  local window=${reached% *} boxes=${reached#* }
  shown=$(shown_messages "$folder/wine.out")
  local patterns=() texts=() i
  [[ -n $messages ]] && mapfile -t patterns <<<"$messages"
  [[ -n $shown ]] && mapfile -t texts <<<"$shown"
  if ((${#patterns[@]} != ${#texts[@]})); then
    fail "$name: expected ${#patterns[@]} message(s), shown: [$shown]"
  else
    for i in "${!patterns[@]}"; do
      grep -qE -- "${patterns[$i]}" <<<"${texts[$i]}" || fail "$name: message \"${texts[$i]}\" does not match /${patterns[$i]}/"
    done
  fi
  ((boxes == ${#texts[@]})) || fail "$name: $boxes box(es) dismissed for ${#texts[@]} message(s)"
  [[ -n $shown ]] && echo "  $name: $shown"
  [[ $files == written || $(checksums "$folder") == "$before" ]] || fail "$name: a file it did not have to write changed"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "$name: exit code $code"
}

# fresh FOLDER_NAME: sets the variable FOLDER_NAME to a fresh application folder that the test user
# may enter; each case works in one. Fails, and says so, when none could be made.
fresh() {
  local made
  if ! made=$(new_app_folder) || ! chmod 755 "$made"; then
    fail "no fresh application folder"
    return 1
  fi
  printf -v "$1" '%s' "$made"
}

# hostile NAME FOLDER FILES CAPTION MESSAGES [user]: one case, reported by its name.
hostile() { scenario "$1" run_case "$@"; }

garbage() { python3 "$(dirname "$0")/random_bytes.py" "$2" "$3" >"$1"; }

# --- The groups of cases ---------------------------------------------------------------------------

# Text that ends or hides lines where a reader would not expect it.
group_encodings() {
  local folder
  fresh folder || return; printf '\xEF\xBB\xBF[Software]\r\nId=xaqqaqqa1\r\n' >"$folder/Data.ini"
  hostile "byte-order mark hides the first header" "$folder" unchanged Vantrel ""

  fresh folder || return; printf '\xEF\xBB\xBF\r\n[Software]\r\nId=xaqqaqqa1\r\n' >"$folder/Data.ini"
  printf '\xEF\xBB\xBF[Software]\r\nVersion=9\r\n' >"$folder/Version.ini"
  hostile "byte-order mark before an empty first line" "$folder" unchanged Quenlar ""

  fresh folder || return; printf '[Software]\r\nId=xaqqaqqz\0\r\nId=xaqqaqqa\r\n' >"$folder/Data.ini"
  printf '[Control]\r\nStartDebug=\0001\r\n' >"$folder/Debug.ini"
  hostile "NUL bytes end the text" "$folder" unchanged Orlith ""

  fresh folder || return; printf '[Software]\rId=xaqqaqqw42\r' >"$folder/Data.ini"
  hostile "lone CR line ends" "$folder" unchanged Mivora ""
}

group_long_lines() {
  local folder
  fresh folder || return; { printf '[Software]\r\nId=xaqqaqqs'; head -c 10000000 /dev/zero | tr '\0' '7'; } >"$folder/Data.ini"
  { printf '[Software]\r\nVersion='; head -c 10000000 /dev/zero | tr '\0' 'v'; } >"$folder/Version.ini"
  hostile "10 MB single lines" "$folder" unchanged Tesselin ""
}

group_garbage() {
  local folder
  fresh folder || return
  garbage "$folder/Data.ini" 1 65536; garbage "$folder/Version.ini" 2 4096; garbage "$folder/Debug.ini" 3 4096
  hostile "binary garbage" "$folder" unchanged Vantrel ""
}

# Folders where the program's files should be.
group_folders() {
  local folder
  fresh folder || return; mkdir "$folder/Data.ini" "$folder/Version.ini" "$folder/Debug.ini"
  hostile "folders where the settings files should be" "$folder" unchanged Vantrel ""

  fresh folder || return; mkdir "$folder/record.log"; write_data_ini "$folder" 51001002
  hostile "a folder where the log should be" "$folder" unchanged Orlith "^Cannot (open|create) file \".*record\\.log\"\\. .+"
}

# A settings file and the log, each held open by another program that shares nothing: the start
# waits a moment for it, then goes on and says so once.
group_held_open() {
  local held_case held caption holder folder
  for held_case in Data.ini:Vantrel record.log:Quenlar; do
    held=${held_case%%:*} caption=${held_case#*:}
    fresh folder || return; write_data_ini "$folder" 51001001; printf 'earlier\r\n' >"$folder/record.log"
    "$WINE" "$HOLD" "$folder/$held" 60 >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 300); do [[ -e $folder/$held.held ]] && break; sleep 0.1; done
    [[ -e $folder/$held.held ]] || fail "HoldFile did not open $held within 30 s"
    hostile "$held held open by another program" "$folder" unchanged "$caption" "^Cannot open file \".*${held//./\\.}\"\\. .+"
    cleanup_end_process "$holder"
  done
}

# A folder whose Debug.ini has a path of exactly 259 characters, the system's limit, as Wine
# spells it (Z: and the Unix path): the cycle saves it and Data.ini, and runs as the edition it
# wrote; only the log, one character longer, is past the limit and says so once.
group_long_path() {
  local long
  long=$(cleanup_folder long) || { fail "no folder for the long path"; return; }
  long+=/$(printf 'p%.0s' $(seq $((259 - 2 - 10 - ${#long} - 1))))
  mkdir "$long"; cp "$EXE" "$long/PrivacySwitch.exe"; chmod 755 "$long"
  [[ ${#long} -eq 247 ]] || fail "the long folder has ${#long} characters, not 247"
  write_data_ini "$long" 51001000
  printf '[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001002\r\nSoftIdTo=51001004\r\n' >"$long/Debug.ini"
  hostile "settings paths of 259 characters" "$long" written Orlith "^Cannot open file \".*record\\.log\"\\. .+"
  grep -q $'^SoftIdFrom=51001003\r$' "$long/Debug.ini" || fail "259 characters: Debug.ini not advanced"
  [[ ! -e "$long/Data.in~" && ! -e "$long/Debug.in~" ]] || fail "259 characters: a temporary file was left"
}

# Files and folders the program may not write, as the unprivileged test user (Wine as root
# ignores Unix permissions).
group_read_only() {
  session_test_user || { fail "cannot make the unprivileged test user $TEST_USER"; return; }
  local folder
  fresh folder || return; write_data_ini "$folder" 51001003
  printf '[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n' >"$folder/Debug.ini"
  chmod 644 "$folder"/*.ini; chmod 444 "$folder/Data.ini"; chown "$TEST_USER" "$folder" "$folder/Debug.ini"
  hostile "read-only Data.ini during the edition cycle" "$folder" written Mivora \
    "^Cannot create file \".*Data\\.ini\"\\. .+" user
  grep -q $'SoftIdFrom=51001001\r' "$folder/Debug.ini" || fail "the cycle did not advance Debug.ini before Data.ini"

  fresh folder || return; write_data_ini "$folder" 51001004; printf '[Software]\r\nVersion=3.1\r\n' >"$folder/Version.ini"
  chmod 444 "$folder"/*.ini; chmod 555 "$folder"
  hostile "read-only application folder" "$folder" unchanged Tesselin "^Cannot create file \".*record\\.log\"\\. .+" user
  [[ ! -e $folder/record.log ]] || fail "a log appeared in the read-only folder"

  fresh folder || return; write_data_ini "$folder" 51001000; printf 'earlier\r\n' >"$folder/record.log"
  chmod 444 "$folder/record.log" "$folder/Data.ini"
  hostile "read-only log" "$folder" unchanged "Quenlar Pro" "^Cannot open file \".*record\\.log\"\\. .+" user
  [[ $(cat "$folder/record.log") == $'earlier\r' ]] || fail "the read-only log changed"
}

# Every group, in the order the whole script runs them.
hostile_groups=(encodings long_lines garbage folders held_open long_path read_only)

if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${hostile_groups[@]}"
  exit 0
fi
usage="usage: hostile.sh WINE PrivacySwitch.exe HoldFile.exe [GROUP...] | hostile.sh --list"
WINE=${1:?$usage} EXE=$(realpath "${2:?$usage}") HOLD=$(realpath "${3:?$usage}")
selected=()
test_choose selected group "${hostile_groups[@]}" -- "${@:4}"
# The text of each message box reaches wine.out, and Wine's errors with it, which a failure shows.
export WINEDEBUG=-all,err+all,+msgbox
session_open "$WINE" "$(dirname "$EXE")/wineprefix" || exit 1
for group in "${selected[@]}"; do "group_$group"; done
finish

#!/usr/bin/env bash
# Hostile settings files and folders, each in a fresh application folder: every start must reach
# the main window, show a clear message where one is due, and leave every file it did not have to
# write byte for byte as it was.
# Usage: hostile.sh WINE PrivacySwitch.exe HoldFile.exe
set -uo pipefail
WINE=$1 EXE=$(realpath "$2") HOLD=$(realpath "$3")
source "$(dirname "$0")/lib.sh"
export WINEDEBUG=-all,+msgbox  # the text of each message box reaches wine.out
session_open "$WINE" "$(dirname "$EXE")/wineprefix" || exit 1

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

# run_case NAME CAPTION MESSAGES [user]: MESSAGES is a regular expression each shown message must
# match, one per line, in order; "" for none.
run_case() {
  local name=$1 caption=$2 messages=$3 run_as=${4:-root} folder=$FOLDER before shown pid reached code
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
  [[ $(checksums "$folder") == "$before" ]] || [[ ${KEEP_CHANGES:-} == yes ]] || fail "$name: a file it did not have to write changed"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "$name: exit code $code"
}

# fresh: prints a fresh application folder that the test user may enter. Each case below works in
# one, FOLDER, which run_case reads.
fresh() {
  local folder
  folder=$(new_app_folder) && chmod 755 "$folder" && echo "$folder"
}

hostile() { scenario "$1" run_case "$@"; }

garbage() { python3 "$(dirname "$0")/random_bytes.py" "$2" "$3" >"$1"; }

hostile_cases() {
  FOLDER=$(fresh); printf '\xEF\xBB\xBF[Software]\r\nId=xaqqaqqa1\r\n' >"$FOLDER/Data.ini"
  hostile "byte-order mark hides the first header" Vantrel ""

  FOLDER=$(fresh); printf '\xEF\xBB\xBF\r\n[Software]\r\nId=xaqqaqqa1\r\n' >"$FOLDER/Data.ini"
  printf '\xEF\xBB\xBF[Software]\r\nVersion=9\r\n' >"$FOLDER/Version.ini"
  hostile "byte-order mark before an empty first line" Quenlar ""

  FOLDER=$(fresh); printf '[Software]\r\nId=xaqqaqqz\0\r\nId=xaqqaqqa\r\n' >"$FOLDER/Data.ini"
  printf '[Control]\r\nStartDebug=\0001\r\n' >"$FOLDER/Debug.ini"
  hostile "NUL bytes end the text" Orlith ""

  FOLDER=$(fresh); printf '[Software]\rId=xaqqaqqw42\r' >"$FOLDER/Data.ini"
  hostile "lone CR line ends" Mivora ""

  FOLDER=$(fresh); { printf '[Software]\r\nId=xaqqaqqs'; head -c 10000000 /dev/zero | tr '\0' '7'; } >"$FOLDER/Data.ini"
  { printf '[Software]\r\nVersion='; head -c 10000000 /dev/zero | tr '\0' 'v'; } >"$FOLDER/Version.ini"
  hostile "10 MB single lines" Tesselin ""

  FOLDER=$(fresh); garbage "$FOLDER/Data.ini" 1 65536; garbage "$FOLDER/Version.ini" 2 4096; garbage "$FOLDER/Debug.ini" 3 4096
  hostile "binary garbage" Vantrel ""

  FOLDER=$(fresh); mkdir "$FOLDER/Data.ini" "$FOLDER/Version.ini" "$FOLDER/Debug.ini"
  hostile "folders where the settings files should be" Vantrel ""

  FOLDER=$(fresh); mkdir "$FOLDER/record.log"; write_data_ini "$FOLDER" 51001002
  hostile "a folder where the log should be" Orlith "^Cannot (open|create) file \".*record\\.log\"\\. .+"

  # A settings file and the log, each held open by another program that shares nothing: the start
  # waits a moment for it, then goes on and says so once.
  local held_case held caption holder
  for held_case in Data.ini:Vantrel record.log:Quenlar; do
    held=${held_case%%:*} caption=${held_case#*:}
    FOLDER=$(fresh); write_data_ini "$FOLDER" 51001001; printf 'earlier\r\n' >"$FOLDER/record.log"
    "$WINE" "$HOLD" "$FOLDER/$held" 60 >/dev/null 2>&1 &
    holder=$!
    for _ in $(seq 300); do [[ -e $FOLDER/$held.held ]] && break; sleep 0.1; done
    [[ -e $FOLDER/$held.held ]] || fail "HoldFile did not open $held within 30 s"
    hostile "$held held open by another program" "$caption" "^Cannot open file \".*${held//./\\.}\"\\. .+"
    kill "$holder" 2>/dev/null; wait "$holder" 2>/dev/null
  done

  # A folder whose Debug.ini has a path of exactly 259 characters, the system's limit, as Wine
  # spells it (Z: and the Unix path): the cycle saves it and Data.ini, and runs as the edition it
  # wrote; only the log, one character longer, is past the limit and says so once.
  local long
  long=$(cleanup_folder long)
  long+=/$(printf 'p%.0s' $(seq $((259 - 2 - 10 - ${#long} - 1))))
  mkdir "$long"; cp "$EXE" "$long/PrivacySwitch.exe"; chmod 755 "$long"; FOLDER=$long
  [[ ${#FOLDER} -eq 247 ]] || fail "the long folder has ${#FOLDER} characters, not 247"
  write_data_ini "$FOLDER" 51001000
  printf '[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001002\r\nSoftIdTo=51001004\r\n' >"$FOLDER/Debug.ini"
  KEEP_CHANGES=yes hostile "settings paths of 259 characters" Orlith "^Cannot open file \".*record\\.log\"\\. .+"
  grep -q $'^SoftIdFrom=51001003\r$' "$FOLDER/Debug.ini" || fail "259 characters: Debug.ini not advanced"
  [[ ! -e "$FOLDER/Data.in~" && ! -e "$FOLDER/Debug.in~" ]] || fail "259 characters: a temporary file was left"

  if session_test_user; then
    FOLDER=$(fresh); write_data_ini "$FOLDER" 51001003
    printf '[Control]\r\nStartDebug=1\r\nSoftIdFrom=51001000\r\nSoftIdTo=51001004\r\n' >"$FOLDER/Debug.ini"
    chmod 644 "$FOLDER"/*.ini; chmod 444 "$FOLDER/Data.ini"; chown "$TEST_USER" "$FOLDER" "$FOLDER/Debug.ini"
    KEEP_CHANGES=yes hostile "read-only Data.ini during the edition cycle" Mivora \
      "^Cannot create file \".*Data\\.ini\"\\. .+" user
    grep -q $'SoftIdFrom=51001001\r' "$FOLDER/Debug.ini" || fail "the cycle did not advance Debug.ini before Data.ini"

    FOLDER=$(fresh); write_data_ini "$FOLDER" 51001004; printf '[Software]\r\nVersion=3.1\r\n' >"$FOLDER/Version.ini"
    chmod 444 "$FOLDER"/*.ini; chmod 555 "$FOLDER"
    hostile "read-only application folder" Tesselin "^Cannot create file \".*record\\.log\"\\. .+" user
    [[ ! -e $FOLDER/record.log ]] || fail "a log appeared in the read-only folder"

    FOLDER=$(fresh); write_data_ini "$FOLDER" 51001000; printf 'earlier\r\n' >"$FOLDER/record.log"
    chmod 444 "$FOLDER/record.log" "$FOLDER/Data.ini"
    hostile "read-only log" "Quenlar Pro" "^Cannot open file \".*record\\.log\"\\. .+" user
    [[ $(cat "$FOLDER/record.log") == $'earlier\r' ]] || fail "the read-only log changed"
  else
    fail "cannot make the unprivileged test user $TEST_USER"
  fi
}

hostile_cases
finish

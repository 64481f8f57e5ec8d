#!/usr/bin/env bash
# Copies of the program take turns on one run log: a copy whose trim is slow (through another
# spelling of the log's folder too), or that is ended while it holds the log, costs the other copies
# no line; a holder whose process id Windows has given to another process, or a section of turns
# that another account made first, costs a start no wait; a program that is not a copy and holds the
# log still gives the error at once, while it holds it.
# Usage: log_turns.sh WINE LogWriter.exe HoldFile.exe TurnSection.exe
#   (WINE: the loader, wine64 or wine32's wine)
set -uo pipefail
writer=$(realpath "$2") holder=$(realpath "$3") section=$(realpath "$4")
source "$(dirname "$0")/../../scripts/wine-session.sh"
source "$(dirname "$0")/../lib/test-lib.sh"
session_open "$1" "$(dirname "$writer")/../wineprefix" || exit 1
# The pause stands for a slow disk: long enough that the other copies start and meet it, and well
# inside the 30 s that one copy may keep the turn, on a machine of any speed (the trim's own time
# comes on top of it).
pause=10

# Each case works in a fresh folder, FOLDER. The cases of a trim start from FOLDER/record.log just
# over the size limit, of OLD_LINES numbered old lines.
# over_limit_log FILE: writes that log; prints the number of its lines.
over_limit_log() { python3 "$(dirname "$0")/over_limit_log.py" "$1"; }

# start_copy TAG COUNT [OPTION...]: a copy of the writer in the background; PID[TAG]. Its error
# output, which a failure shows, has Wine's own errors too: a copy that Wine could not run says why.
declare -A PID
start_copy() { start_copy_in "$(windows_path "$FOLDER")" "$@"; }

# start_copy_in WINDOWS_FOLDER TAG COUNT [OPTION...]: the same, the log's folder spelled WINDOWS_FOLDER.
start_copy_in() {
  local at=$1 tag=$2
  shift 2
  WINEDEBUG=$WINE_ERRORS_ON "$WINE" "$writer" "$at" "$tag" "$@" 2>"$FOLDER/$tag.err" &
  PID[$tag]=$!
}

# drive_letters FOLDER COUNT: maps COUNT free drive letters of the prefix to FOLDER, as subst or a
# mapped network drive give one folder several names; LETTERS: them. They go when the script ends
# (so it runs in the script's own shell, not in a subshell).
drive_letters() {
  local letter
  LETTERS=()
  for letter in m n o p q r s t u v w x y; do
    ((${#LETTERS[@]} < $2)) || break
    [[ -e $WINEPREFIX/dosdevices/$letter: || -L $WINEPREFIX/dosdevices/$letter: ]] && continue
    ln -s "$1" "$WINEPREFIX/dosdevices/$letter:" || return 1
    cleanup_on_exit "drive $letter" rm -f "$WINEPREFIX/dosdevices/$letter:"
    LETTERS+=("$letter")
  done
  ((${#LETTERS[@]} == $2))
}

# turn_word WORD_NAME FILE: sets the variable WORD_NAME to what the copies' section of turns on FILE
# holds: "HOLDER TAKEN", or "none ERROR" when it cannot be opened. When TurnSection does not say
# (it failed, or Wine did not run it), the check fails with its exit code and output, Wine's errors
# among them, and WORD_NAME is "unread".
turn_word() {
  local out code
  out=$(WINEDEBUG=$WINE_ERRORS_ON "$WINE" "$section" "$(windows_path "$2")" show 2>&1)
  code=$?
  out=${out//$'\r'/}
  if [[ $code != 0 || ! $out =~ ^(none|-?[0-9]+)\ -?[0-9]+$ ]]; then
    fail "$CASE: TurnSection show ended with $code, saying [$out]"
    out=unread
  fi
  printf -v "$1" '%s' "$out"
}

# plant FILE MODE: TurnSection's MODE on FILE in the background, kept until the script ends or the
# case ends it; PLANTED: its process. False when it planted nothing.
plant() {
  "$WINE" "$section" "$(windows_path "$1")" "$2" $((600 * SESSION_TIME_SCALE)) 2>"$1.plant.err" &
  PLANTED=$!
  cleanup_on_exit "planted holder" cleanup_end_process "$PLANTED"
  wait_file "$1.planted" || { fail "$CASE: nothing planted: $(cat "$1.plant.err")"; return 1; }
}

end_planted() {
  cleanup_end_process "$PLANTED"
  cleanup_done "planted holder"
}

# wait_file FILE: waits until FILE exists; false after the time-out.
wait_file() {
  local deadline
  deadline=$(cleanup_deadline 60)
  while ((SECONDS < deadline)); do
    [[ -e $1 ]] && return 0
    sleep 0.1
  done
  fail "no $(basename "$1") within $((60 * SESSION_TIME_SCALE)) s"
  return 1
}

# expect_copy_ok TAG: the copy ends, without an error.
expect_copy_ok() {
  local code opened=", after it had opened the log"
  windows_wait_exit code "${PID[$1]}" 120
  [[ -e $FOLDER/$1.started ]] || opened=", before it had opened the log"
  [[ $code == 0 ]] || fail "$CASE: copy $1 ended with $code$opened: $(cat "$FOLDER/$1.err")"
}

# expect_lines_in_order TAG COUNT: every line of the copy is in the log once, in the order written.
expect_lines_in_order() {
  local numbers expected
  numbers=$(sed -n "s/^.*    $1 line \([0-9]*\)\r\$/\1/p" "$FOLDER/record.log" | tr '\n' ' ')
  expected=$(seq -s ' ' 0 $(($2 - 1)))' '
  [[ $numbers == "$expected" ]] ||
    fail "$CASE: copy $1's lines are not 0 to $(($2 - 1)) once each in order: [$(cut -c1-60 <<<"$numbers")...]"
}

# expect_trimmed_in_order: the old lines the trim kept are the newest ones, in order, and the file
# is CR LF lines throughout.
expect_trimmed_in_order() {
  local old i
  mapfile -t old < <(sed -n 's/^old line \([0-9]*\) .*/\1/p' "$FOLDER/record.log")
  ((${#old[@]} > 0 && ${#old[@]} < 2000)) || fail "$CASE: ${#old[@]} old lines kept"
  for i in "${!old[@]}"; do
    if ((10#${old[$i]} != OLD_LINES - ${#old[@]} + i)); then
      fail "$CASE: old lines kept are not the newest in order (at $i: ${old[$i]})"
      break
    fi
  done
  if grep -qav $'\r$' "$FOLDER/record.log"; then fail "$CASE: a line does not end in CR LF"; fi
}

report() { echo "$CASE: $1"; }

others=(a b c d e f g)

# 1. One copy's trim takes a long time while it holds the log; the others wait their turns. Once
#    with the folder spelled one way; once through two drive letters mapped to it, the slow copy on
#    the first and the others on both: a copy on the second letter that took turns apart from it
#    would meet the log held and give the error after its second.
for spelling in "one spelling" "two drive letters"; do
  CASE="slow trim, $spelling"
  FOLDER=$(cleanup_folder turns)
  OLD_LINES=$(over_limit_log "$FOLDER/record.log")
  if [[ $spelling == "one spelling" ]]; then
    at=("$(windows_path "$FOLDER")")
  else
    drive_letters "$FOLDER" 2 || { fail "$CASE: no two free drive letters in $WINEPREFIX/dosdevices"; continue; }
    at=("${LETTERS[0]}:\\" "${LETTERS[1]}:\\")
  fi
  start_copy_in "${at[0]}" slow 1 --trim-pause="$pause"
  if wait_file "$FOLDER/slow.trimming"; then
    for i in "${!others[@]}"; do start_copy_in "${at[$((i % ${#at[@]}))]}" "${others[$i]}" 50; done
    for tag in "${others[@]}"; do expect_copy_ok "$tag"; done
    expect_copy_ok slow
    expect_lines_in_order slow 1
    for tag in "${others[@]}"; do expect_lines_in_order "$tag" 50; done
    expect_trimmed_in_order
    report "${#others[@]} copies x 50 lines during a ${pause}-s trim on ${at[*]}, $(wc -l <"$FOLDER/record.log") lines now"
  fi
done

# 2. A copy is ended while it holds the log (in its trim); the copies waiting for it go on.
CASE="copy ended holding the log"
FOLDER=$(cleanup_folder turns)
OLD_LINES=$(over_limit_log "$FOLDER/record.log")
start_copy ended 1 --trim-pause="$pause" --trim-hang
if wait_file "$FOLDER/ended.trimming"; then
  start_copy next 20
  start_copy after 20
  if wait_file "$FOLDER/next.started" && wait_file "$FOLDER/after.started" && wait_file "$FOLDER/ended.paused"; then
    kill -KILL "${PID[ended]}"
    wait "${PID[ended]}" 2>/dev/null
    expect_copy_ok next
    expect_copy_ok after
    expect_lines_in_order ended 1
    expect_lines_in_order next 20
    expect_lines_in_order after 20
    expect_trimmed_in_order
    report "the ended copy's line and 2 x 20 after it, $(wc -l <"$FOLDER/record.log") lines now"
  fi
  cleanup_end_process "${PID[ended]}"
fi

# 3. A busy copy keeps taking the turn, line after line, for longer in all than one copy may keep it
#    (2.5 s here): a copy waiting meanwhile waits on while the turn moves, and loses no line.
CASE="turn passed on"
FOLDER=$(cleanup_folder turns)
start_copy busy 8 --line-pause=1500
if wait_file "$FOLDER/busy.inturn"; then
  start_copy waiting 1 --turn-wait=2500
  expect_copy_ok waiting
  expect_copy_ok busy
  expect_lines_in_order busy 8
  expect_lines_in_order waiting 1
  report "a copy waited out 8 lines of 1.5 s each with a bound of 2.5 s on one copy's turn"
fi

# 4. The holder in the word ended, and Windows gave its process id to a process that is no copy and
#    still runs (TurnSection, planted with another creation time under its own id). A copy tells the
#    two apart, takes the turn over and gives it back, rather than waiting out the one copy's bound.
#    (On Windows the id may also go to a process the copy may not open at all, another user's: the
#    copy takes that for an ended holder too. Wine lets any process open any other: not shown here.)
CASE="holder's id given to another process"
FOLDER=$(cleanup_folder turns)
planted='' word=''
if plant "$FOLDER/record.log" reused; then
  turn_word planted "$FOLDER/record.log"
  start_copy reused 5
  expect_copy_ok reused
  expect_lines_in_order reused 5
  turn_word word "$FOLDER/record.log"
  read -r holder_now taken_now <<<"$word"
  [[ $holder_now == 0 ]] ||
    fail "$CASE: the word still names [$word] (planted: [$planted]): the copy did not take the turn over and give it back"
  if [[ ! $taken_now =~ ^[0-9]+$ ]] || ((taken_now < 5)); then fail "$CASE: $taken_now turns taken for 5 lines"; fi
  report "planted [$planted], after the copy's 5 lines [$word]"
fi
end_planted

# 5. Another account made the section of turns first, under the copies' name: open to everyone with
#    a holder that never gives the turn back, or denying everyone. A copy takes no turns in it (no
#    wait) and writes its lines as it does when no copy runs; the section is left as it was. The copy
#    may keep another copy's turn for an hour here: one that trusted the section would still be
#    waiting when the bound on its end runs out. (Under Wine every process runs as one user, so the
#    section is told apart by the owner TurnSection gives it, LocalSystem; Wine enforces its DACL.)
for squat in squat-open squat-deny; do
  CASE="section made first by another account ($squat)"
  FOLDER=$(cleanup_folder turns)
  printf 'earlier\r\n' >"$FOLDER/record.log"
  before='' after=''
  if plant "$FOLDER/record.log" "$squat"; then
    turn_word before "$FOLDER/record.log"
    start_copy squatted 5 --turn-wait=3600000
    expect_copy_ok squatted
    expect_lines_in_order squatted 5
    [[ $(head -1 "$FOLDER/record.log") == $'earlier\r' ]] || fail "$CASE: the earlier line is gone"
    turn_word after "$FOLDER/record.log"
    [[ $after == "$before" ]] || fail "$CASE: the copy took turns in the section: [$before] before, [$after] after"
    report "5 lines, the section's word [$after] as before"
  fi
  end_planted
done

# 6. Another program holds the log without sharing: the copy's line fails with the sharing
#    violation while the file is still held, rather than waiting the holder out.
CASE="log held by another program"
FOLDER=$(cleanup_folder turns)
printf 'earlier\r\n' >"$FOLDER/record.log"
"$WINE" "$holder" "$(windows_path "$FOLDER/record.log")" $((20 * SESSION_TIME_SCALE)) >/dev/null 2>&1 &
hold=$!
cleanup_on_exit "holder" cleanup_end_process "$hold"
if wait_file "$FOLDER/record.log.held"; then
  start_copy held 1
  windows_wait_exit code "${PID[held]}" 60
  cleanup_child_runs "$hold" || fail "$CASE: the holder ended before the copy did"
  [[ $code == 1 ]] || fail "$CASE: the copy ended with $code, not the error"
  grep -q 'Cannot open file ".*record\.log"\. .\+' "$FOLDER/held.err" || fail "$CASE: the error was [$(cat "$FOLDER/held.err")]"
  report "$(tr -d '\r' <"$FOLDER/held.err")"
fi
cleanup_end_process "$hold"
cleanup_done "holder"
[[ $(cat "$FOLDER/record.log") == $'earlier\r' ]] || fail "$CASE: the held log changed"

finish "no line lost, every error where it is due"

#!/usr/bin/env bash
# Eight copies write to one run log at the same time. Every line of every copy must arrive, the
# file must stay well-formed CR LF lines, and no copy may meet an error.
# Usage: concurrent_log.sh WINE LogWriter.exe   (WINE: the loader, wine64 or wine32's wine)
set -uo pipefail
writer=$(realpath "$2")
source "$(dirname "$0")/../../scripts/wine-session.sh"
source "$(dirname "$0")/../lib/test-lib.sh"
session_open "$1" "$(dirname "$writer")/../wineprefix" || exit 1
copies=8

folder=$(cleanup_folder log) || exit 1
windows_folder=$(windows_path "$folder")

# Starts the copies together and waits for all; each copy's exit code lands in its own file, and
# its error output, with Wine's own errors (a copy that Wine could not run says why), in another.
run_copies() {
  local lines=$1 pids=() copy
  for copy in $(seq $copies); do
    ( WINEDEBUG=$WINE_ERRORS_ON "$WINE" "$writer" "$windows_folder" "copy$copy" "$lines" 2>"$folder/err$copy"; echo $? >"$folder/rc$copy" ) &
    pids+=($!)
  done
  wait "${pids[@]}"
  for copy in $(seq $copies); do
    [[ $(cat "$folder/rc$copy") == 0 ]] || fail "copy $copy failed with $(cat "$folder/rc$copy"): $(cat "$folder/err$copy")"
  done
}

check_every_line_arrived() {
  local lines=$1 copy missing
  for copy in $(seq $copies); do
    missing=$(comm -23 <(seq 0 $((lines - 1)) | sed "s/^/copy$copy line /" | sort) \
      <(sed -n "s/^.*    \(copy$copy line [0-9]*\)\r\$/\1/p" "$folder/record.log" | sort) | wc -l)
    ((missing == 0)) || fail "copy $copy lost $missing of its $lines lines"
  done
  if grep -qav $'\r$' "$folder/record.log"; then fail "a line does not end in CR LF"; fi
  if grep -qaP '\r(?!$)' "$folder/record.log"; then fail "a lone CR inside a line"; fi
}

# 1. A log of ordinary size: many lines each, none lost.
run_copies 300
check_every_line_arrived 300
echo "ordinary log: $copies copies x 300 lines, $(wc -l <"$folder/record.log") lines in the file"

# 2. A log just over the size limit: the copy that trims must not drop a line another copy writes
#    meanwhile, and the old lines kept must be the newest ones, in order.
old_lines=$(python3 "$(dirname "$0")/over_limit_log.py" "$folder/record.log")
run_copies 100
check_every_line_arrived 100
kept=$(wc -l <"$folder/record.log")
mapfile -t old < <(sed -n 's/^old line \([0-9]*\) .*/\1/p' "$folder/record.log")
expected_first=$((old_lines - ${#old[@]}))
for i in "${!old[@]}"; do
  if ((10#${old[$i]} != expected_first + i)); then
    fail "old lines kept are not the newest in order (at $i: ${old[$i]})"
    break
  fi
done
((${#old[@]} >= 2000 - copies * 100)) || fail "only ${#old[@]} old lines kept"
echo "log over the limit: $old_lines old lines, ${#old[@]} newest kept in order, $kept lines now"

finish "no line lost, no error"

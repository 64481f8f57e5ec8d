#!/usr/bin/env bash
# Inside the 32-bit root (natively by scripts/root32.sh run, or in the emulated VM of scripts/vm.sh),
# in the repository's folder: the PE32 program's start-up to its main window shown and painted
# against the i686 minimal window, whole processes under wine32, the two alternating in one session,
# with the desktop's process kept running as bench.sh does under wine64. Prints one ROW line for its
# table.
# Usage: startup32.sh FOLDER WHERE [RUNS]   (FOLDER: PrivacySwitchBench.exe and MinimalWindow.exe;
#        WHERE: how the root runs, for the row's title)
set -uo pipefail
folder=$1 where=$2 runs=${3:-11} warmups=2
source scripts/wine-session.sh
# The session's boot starts the desktop's process (explorer), which lives as long as the session's
# wine server: no run starts it anew, as on Windows.
session_open /usr/lib/wine/wine /root/wineprefix || exit 1

run_timed() { # prints the wall time of one run in microseconds
  local start=$EPOCHREALTIME
  timeout 120 "$WINE" "$1" >/dev/null 2>&1 || { echo "startup32: $1 did not end by itself" >&2; exit 1; }
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}
ours=() floor=()
for ((i = 0; i < warmups + runs; i++)); do
  if ((i % 2)); then
    a=$(run_timed "$folder/PrivacySwitchBench.exe") || exit 1
    b=$(run_timed "$folder/MinimalWindow.exe") || exit 1
  else
    b=$(run_timed "$folder/MinimalWindow.exe") || exit 1
    a=$(run_timed "$folder/PrivacySwitchBench.exe") || exit 1
  fi
  ((i < warmups)) && continue
  ours+=("$a") floor+=("$b")
done
shown=$(grep -c 'FormShow' "$folder/record.log" || true)
((shown == warmups + runs)) || { echo "startup32: the main window was shown $shown times in $((warmups + runs)) runs" >&2; exit 1; }
grep -m1 'Total Physical Memory' "$folder/record.log" | tr -d '\r' >&2
source bench/stats.sh
printf 'ROW\t%s\n' "$(startup_row "Start-up of the PE32 to the main window shown (wine32 $where, process, $runs runs)" \
  "minimal window (i686)" 1.05 ours floor)"

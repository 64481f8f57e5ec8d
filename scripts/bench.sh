#!/usr/bin/env bash
# Runs the benchmarks in bench/ and prints one table: each figure a median of several runs, each
# ratio ours over a peer or a floor measured in the same run on the same input. The table is also
# written to build/bench/results.md.
#
# Own build trees: build/bench-native (Release, no sanitizers), build/bench-win64 (with a Wine
# prefix of its own), build/bench-win32 (the PE32 start-up, run under wine32 in the 32-bit root of
# scripts/root32.sh, and the program's size when build/win32 has no current PrivacySwitch.exe). The big
# logs are made once under build/bench/ and deleted at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=build/bench
mkdir -p "$out"
rows=$out/rows.tsv
notes=$out/notes.txt
build_log=$out/build.log
: >"$rows"
: >"$notes"
: >"$build_log"

scripts/setup-debian.sh

say() { echo "bench: $*" >&2; }

# Gathers the ROW and INFO lines a benchmark prints (Windows programs end them in CR LF).
collect() {
  local line
  while IFS= read -r line; do
    line=${line%$'\r'}
    case $line in
      ROW$'\t'*) printf '%s\n' "${line#ROW$'\t'}" >>"$rows" ;;
      INFO$'\t'*) printf '%s\n' "${line#INFO$'\t'}" >>"$notes" ;;
    esac
    printf '%s\n' "$line" >&2
  done
}

built() {
  if ! "$@" >>"$build_log" 2>&1; then
    tail -30 "$build_log" >&2
    echo "bench: build failed: $*" >&2
    exit 1
  fi
}

say "building (log: $build_log)"
built cmake --preset native -B build/bench-native -DPRIVACY_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release -DPRIVACY_BENCH=ON \
  -DBUILD_TESTING=OFF
built cmake --build build/bench-native -j"$(nproc)" --target LogTrimBench IniWalkBench
built cmake --preset win64 -B build/bench-win64 -DPRIVACY_BENCH=ON -DBUILD_TESTING=OFF
built cmake --build build/bench-win64 -j"$(nproc)" --target WriteLogBench IniReadBench PrivacySwitchBench MinimalWindow

# The program users get: build/win32's when it is newer than every source, else one of our own.
program32=build/win32/PrivacySwitch.exe
if [[ ! -f $program32 ]] || [[ -n $(find app base identity log platform settings ui CMakeLists.txt cmake -newer "$program32" -print -quit) ]]; then
  built cmake --preset win32 -B build/bench-win32 -DBUILD_TESTING=OFF
  built cmake --build build/bench-win32 -j"$(nproc)" --target PrivacySwitch
  program32=build/bench-win32/PrivacySwitch.exe
fi

source scripts/wine-session.sh
source bench/stats.sh
cleanup_start  # ends the Wine server and Xvfb of the runs below on exit
cleanup() {
  rm -f "$out"/log-*.log "$out"/log-*.log.part "$out"/work.log "$out"/tail.out "$out"/peak.txt
}
cleanup_on_exit "bench files" cleanup

# 1. The log trim, natively. The 1 GB log needs room for itself and a copy; the whole-file form
# holds it in memory several times over.
sizes=(10000001:7 100000000:7)
available=$(df --output=avail -B1 "$out" | tail -1)
memory=$(($(awk '/MemAvailable/ {print $2}' /proc/meminfo) * 1024))
if ((available > 4 * 1024 ** 3)); then
  if ((memory > 10 * 1024 ** 3)); then sizes+=(1000000000:5:3); else sizes+=(1000000000:5:0); fi
else
  echo "the 1 GB log: skipped, $((available / 1024 ** 2)) MiB free on $(df --output=target "$out" | tail -1)" >>"$notes"
fi
say "log trim: ${sizes[*]}"
build/bench-native/bench/LogTrimBench run "$out" 7 "${sizes[@]}" | collect

# 2. Loading and walking a settings file, natively, against inih; once more with glibc keeping the
# memory it frees, to show how much of the time is the allocator giving pages back.
say "INI walk"
build/bench-native/bench/IniWalkBench "$out" | collect
GLIBC_TUNABLES=glibc.malloc.trim_threshold=268435456:glibc.malloc.mmap_threshold=67108864 \
  build/bench-native/bench/IniWalkBench "$out" | sed 's/(native)/(native, glibc keeping freed memory)/' | collect

# 3 to 5 under wine64: a prefix of the bench's own, a wine server kept running between the runs, and
# a Wine desktop kept open as Windows keeps its desktop: without one, each run would start the
# desktop's process anew.
# A session of its own even inside another one: its server is restarted below.
unset WINE_SESSION
session_open /usr/lib/wine/wine64 "$root/build/bench-win64/wineprefix"
"$WINE" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
"$WINE" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1024x768 /f >/dev/null 2>&1
# The boot above already started the prefix's desktop, the first time without these keys: a new
# server and boot start it as the desktop they ask for.
session_boot_prefix "$WINEPREFIX" || exit 1
sleep 2

# 3. The run log's append.
say "WriteLog"
"$WINE" build/bench-win64/bench/WriteLogBench.exe | collect
# 4. Reading the settings files.
say "INI reads"
"$WINE" build/bench-win64/bench/IniReadBench.exe | collect

# 5. Start-up to the main window shown and painted, whole processes, the two alternating in each round.
say "start-up"
startup=build/bench-win64/bench/startup
rm -f "$startup"/record.log
warmups=3
# One start under Wine varies by several per cent from the next: enough rounds that the median of
# their ratios moves by about a per cent from one bench run to the next.
runs=61
ours=()
floor=()
ours_peak=()
floor_peak=()
run_timed() { # prints the wall time of one run in microseconds; the run's own output goes to $out/run.out
  local start=$EPOCHREALTIME
  timeout 60 "$WINE" "$1" >"$out/run.out" 2>/dev/null || { echo "bench: $1 did not end by itself" >&2; exit 1; }
  local end=$EPOCHREALTIME
  echo $((${end/./} - ${start/./}))
}
peak_of_run() { sed -n 's/^PEAK\t\([0-9]*\).*/\1/p' "$out/run.out"; }  # the peak working set it printed
for ((i = 0; i < warmups + runs; i++)); do
  if ((i % 2)); then
    a=$(run_timed "$startup/PrivacySwitchBench.exe")
    a_peak=$(peak_of_run)
    b=$(run_timed "$startup/MinimalWindow.exe")
    b_peak=$(peak_of_run)
  else
    b=$(run_timed "$startup/MinimalWindow.exe")
    b_peak=$(peak_of_run)
    a=$(run_timed "$startup/PrivacySwitchBench.exe")
    a_peak=$(peak_of_run)
  fi
  ((i < warmups)) && continue
  ours+=("$a")
  floor+=("$b")
  ours_peak+=("$a_peak")
  floor_peak+=("$b_peak")
done
shown=$(grep -c 'FormShow' "$startup/record.log" || true)
if ((shown != warmups + runs)); then
  echo "bench: PrivacySwitchBench showed its main window $shown times in $((warmups + runs)) runs" >&2
  exit 1
fi
startup_row "Start-up to the main window shown (wine64, process, $runs runs)" "minimal window" 1.05 ours floor >>"$rows"
tail -1 "$rows" >&2
# The peak working set of the same runs, as Wine counts it (the whole process, Wine's own DLLs too).
if ((${#ours_peak[@]} == runs && ${#floor_peak[@]} == runs)); then
  awk -v a="$(median "${ours_peak[@]}")" -v b="$(median "${floor_peak[@]}")" -v n="$runs" 'BEGIN {
    d = (a - b) / 1048576
    printf "Peak working set to the main window shown (wine64, %d runs)\t%.1f MiB\tminimal window: %.1f MiB\t%+.1f MiB\t<= +2 MiB\t%s\n",
      n, a / 1048576, b / 1048576, d, (d <= 2) ? "yes" : "NO"
  }' >>"$rows"
  tail -1 "$rows" >&2
else
  echo "bench: the start-up programs printed no peak working set" >&2
  exit 1
fi

# 6. The same start-up for the PE32 users get, under wine32 in the 32-bit root (natively where this
# kernel runs 32-bit programs, else in the emulated VM: compare the ratio there, not the times),
# beside an i686 build of the minimal window in the same session.
built cmake --preset win32 -B build/bench-win32 -DPRIVACY_BENCH=ON -DBUILD_TESTING=OFF
built cmake --build build/bench-win32 -j"$(nproc)" --target PrivacySwitchBench MinimalWindow
rm -f build/bench-win32/bench/startup/record.log
if scripts/root32.sh probe; then
  say "start-up of the PE32 in the 32-bit root"
  scripts/root32.sh run --timeout 1500 bench/startup32.sh build/bench-win32/bench/startup "in the 32-bit root" 31 | collect
else
  say "start-up of the PE32 in the emulated VM"
  scripts/vm.sh run --out "$out/vm" --timeout 1500 bench/startup32.sh scripts/wine-session.sh scripts/lib bench/stats.sh \
    build/bench-win32/bench/startup -- build/bench-win32/bench/startup "in the emulated VM" | collect
fi

# 7. The size of the program users get, with all its art.
bytes=$(stat -c %s "$program32")
awk -v b="$bytes" -v f="$program32" 'BEGIN {
  r = b / 1048576
  s = sprintf("%d", b); t = ""
  while (length(s) > 3) { t = "," substr(s, length(s) - 2) t; s = substr(s, 1, length(s) - 3) }
  printf "Size of %s\t%s B\t1 MiB: 1,048,576 B\t%.2fx\t< 1 MiB\t%s\n", f, s t, r, (b < 1048576) ? "yes" : "NO"
}' >>"$rows"

# The one table.
{
  echo "| work | ours | peer/floor | ratio | goal | met? |"
  echo "|---|---|---|---|---|---|"
  awk -F '\t' '{printf "| %s | %s | %s | %s | %s | %s |\n", $1, $2, $3, $4, $5, $6}' "$rows"
} >"$out/table.md"
{
  echo "# Benchmarks, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, commit $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo
  cat "$out/table.md"
  if [[ -s $notes ]]; then
    echo
    sed 's/^/- /' "$notes"
  fi
} >"$out/results.md"
echo
cat "$out/table.md"

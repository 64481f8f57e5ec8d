#!/usr/bin/env bash
# Builds every preset and passes every test, in stages that run side by side as soon as what they
# need is done. With no argument it runs every stage, as CI does; with STAGEs, those and the stages
# they need. Each stage's output goes to build/test-logs/STAGE.log (a failed stage's tail is shown);
# each stage's start, wall time and verdict, and each CTest entry's time, are printed at the end.
#
# Usage: scripts/test.sh [STAGE...]      scripts/test.sh --list   names the stages
# WIN32_SUITES_IN=vm runs the 32-bit suites in the emulated VM even where the kernel runs them.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc)
logs=build/test-logs

# Where the 32-bit suites run: natively in the root where this kernel runs 32-bit programs, else in
# the emulated VM, which boots the same root.
win32_where=native
if [[ ${WIN32_SUITES_IN:-} == vm ]] || ! scripts/root32.sh probe; then win32_where=vm; fi

# --- The stages: what each runs, and what it needs first ------------------------------------------
declare -A needs=() about=()
order=()
define() { order+=("$1"); needs[$1]=$2; about[$1]=$3; }
define setup "" "the Debian packages (scripts/setup-debian.sh)"
define root32 "setup" "the 32-bit root: Debian with wine32, made by mmdebstrap (scripts/root32.sh)"
define build-native "setup" "the portable core and its tests, with ASan and UBSan"
define build-win64-exe "setup" "the 64-bit program alone, which the packages' stage signs a copy of"
define build-win64 "build-win64-exe" "the 64-bit Windows build"
define build-win32 "setup" "the 32-bit Windows build, the program users get"
define checks "setup" "the format, shellcheck, clang-tidy and the second compiler (clang) over the tree"
define native-tests "build-native" "the core's GoogleTest suites and the fault loop, natively"
define fuzzers "setup" "each fuzzer briefly on its seeds (scripts/fuzz.sh --check)"
define wine64-session "setup" "one Wine session (display, prefix, server) for every wine64 stage"
define win64-tests "build-win64 wine64-session" "build/win64's CTest list under wine64"
define win32-checks "build-win32" "the PE32's headers and imports"
define packages "build-win64-exe" "the release zips and installers: built twice and compared, checksummed, signed; their manifests checked"
# One display per Wine: the package starts follow the other entries that show windows.
define win64-packages "packages win64-tests" "each signed package started as its edition, the installers' test, under wine64"
if [[ $win32_where == native ]]; then
  define win32-suites "build-win32 root32" "build/win32's CTest list under wine32, natively in the 32-bit root"
  define win32-packages "packages win32-suites" "each signed package's own PE32 started as its edition, the installers' test, in the root"
else
  # One boot of the emulated VM runs the whole list, the packages' entry with it.
  define win32-suites "build-win32 packages root32" "build/win32's CTest list under wine32, in the emulated VM"
fi
define vm-smoke "build-win32 root32" "the PE32 in the emulated VM: its window and FormShow"

build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j"$jobs" "${@:2}"; }

# Nothing waits for these stages: where the cores are few, they give way to the Windows side's
# chain of builds, Wine suites and package starts, which is the run's longest.
declare -A gives_way=([build-native]=yes [native-tests]=yes [fuzzers]=yes [checks]=yes)

# Every check runs, so that one run names every kind of finding. clang-tidy's three units and the
# second compiler's three trees each end on one long unit: side by side, their tails overlap.
checks() {
  local status=0 tidy shellcheck
  scripts/format.sh --check || status=1
  scripts/shellcheck.sh >"$logs/checks-shellcheck.out" 2>&1 &
  shellcheck=$!
  scripts/tidy.sh >"$logs/checks-tidy.out" 2>&1 &
  tidy=$!
  scripts/compilers.sh || status=1
  wait "$shellcheck" || status=1
  wait "$tidy" || status=1
  cat "$logs/checks-shellcheck.out" "$logs/checks-tidy.out"
  return "$status"
}

# The 32-bit root's entries, in a mount and process namespace of their own (or the emulated VM).
win32_in_root() { scripts/root32.sh run --timeout 1200 tests/root32/suites.sh "build/root32/results/$1" 1 "${@:2}"; }
win32_suites() {
  if [[ $win32_where == native ]]; then
    echo "32-bit suites: natively, in the 32-bit root"
    win32_in_root suites -LE "host|packages"
  else
    echo "32-bit suites: in the emulated VM"
    VM_OUT=build/vm/results scripts/vm-tests.sh suites
  fi
}

# A stage that has nothing to do this time says why and ends with this code: it is reported as left
# out, not as passed.
left_out=77

# The VM's smoke job keeps that path working; it costs no wall time only where cores are left over
# beside the other stages. Named on the command line, it always runs.
vm_smoke() {
  if [[ $win32_where == vm && ${explicit[vm-smoke]:-} != yes ]]; then
    echo "left out, since the 32-bit suites run in the emulated VM this time"
    return "$left_out"
  fi
  if ((jobs < 6)) && [[ ${explicit[vm-smoke]:-} != yes ]]; then
    echo "left out on $jobs cores, where it would lengthen the run; scripts/test.sh vm-smoke runs it"
    return "$left_out"
  fi
  VM_OUT=build/vm/smoke scripts/vm-tests.sh smoke
}

run_stage() {
  case $1 in
    setup) scripts/setup-debian.sh ;;
    root32) scripts/root32.sh image ;;
    build-native) build native ;;
    build-win64-exe) build win64 --target PrivacySwitch ;;
    build-win64) build win64 ;;
    build-win32) build win32 ;;
    checks) checks ;;
    native-tests) ctest --preset native -j"$jobs" ;;
    fuzzers) scripts/fuzz.sh --check ;;
    wine64-session) wine_session /usr/lib/wine/wine64 "$PWD/build/win64/wineprefix" && WINE_SESSION=$(session_handover) &&
      export WINE_SESSION ;;
    win64-tests) ctest --preset win64 -LE packages -j"$jobs" ;;
    win32-checks) ctest --preset win32 -L host -j"$jobs" ;;
    packages) packaging/test_release.sh build/packages-signed ;;
    win64-packages) ctest --preset win64 -L packages ;;
    win32-suites) win32_suites ;;
    win32-packages) win32_in_root packages -L packages ;;
    vm-smoke) vm_smoke ;;
  esac
}

if [[ ${1:-} == --list ]]; then
  for stage in "${order[@]}"; do printf '%-15s %s\n' "$stage" "${about[$stage]}"; done
  exit 0
fi

# The stages asked for, with everything they need.
declare -A wanted=() explicit=()
want() {
  [[ -n ${needs[$1]+set} ]] || { echo "test.sh: no stage \"$1\" (scripts/test.sh --list)" >&2; exit 64; }
  [[ -n ${wanted[$1]:-} ]] && return 0
  wanted[$1]=yes
  local need
  for need in ${needs[$1]}; do want "$need"; done
}
if (($#)); then
  for stage in "$@"; do want "$stage"; explicit[$stage]=yes; done
else
  for stage in "${order[@]}"; do want "$stage"; done
fi

mkdir -p "$logs"
# The wine64 session is the main shell's, handed to each stage started after it (WINE_SESSION).
source scripts/wine-session.sh
session_start

# --- The scheduler ---------------------------------------------------------------------------------
# A stage starts once every stage it needs has passed. The wine64 session runs in this shell, so
# that the stages after it inherit it; every other stage runs in the background, in a process group
# of its own, so that a failure can end the others with all their processes.
declare -A state=() started=() took=() pids=()
run_start=$SECONDS
failed=""
set -m

ready() {
  local need
  for need in ${needs[$1]}; do [[ ${state[$need]:-} == passed || ${state[$need]:-} == "left out" ]] || return 1; done
}

finish() {
  local stage=$1 code=$2
  took[$stage]=$((SECONDS - started[$stage]))
  if ((code == 0)); then
    state[$stage]=passed
    printf '== %-15s passed in %d s\n' "$stage" "${took[$stage]}"
  elif ((code == left_out)); then
    state[$stage]="left out"
    printf '== %-15s %s\n' "$stage" "$(tail -n 1 "$logs/$stage.log")"
  else
    state[$stage]=failed
    failed+=" $stage"
    printf '== %-15s FAILED (exit code %d) after %d s; the end of %s:\n' "$stage" "$code" "${took[$stage]}" "$logs/$stage.log"
    tail -n 60 "$logs/$stage.log" | sed 's/^/    /'
  fi
}

# The processor seconds (user and system) of a stage's waited-for processes, from `times`.
processor_time() {
  [[ -s $logs/$1.times ]] || return 0
  sed -n 2p "$logs/$1.times" | awk '{ n = 0; for (i = 1; i <= 2; i++) { split($i, t, "m"); n += t[1] * 60 + t[2] }
    printf "%d s", n }'
}

report() {
  echo "== Stages (start after the run's start, wall time, processor time, verdict)"
  local stage entry seconds
  for stage in "${order[@]}"; do
    [[ -n ${wanted[$stage]:-} ]] || continue
    if [[ -n ${took[$stage]:-} ]]; then
      printf '%6d s %6d s %6s  %-15s %s\n' $((started[$stage] - run_start)) "${took[$stage]}" "$(processor_time "$stage")" \
        "$stage" "${state[$stage]}"
    else
      printf '%6s   %6s   %6s    %-15s %s\n' - - - "$stage" "${state[$stage]:-not started}"
    fi
    # Where the time of a stage goes: its slowest CTest entries, each with its own time.
    local entries=() shown
    mapfile -t entries < <(sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\2 \1/p' \
      "$logs/$stage.log" 2>/dev/null | sort -rn)
    shown=0
    for entry in "${entries[@]}"; do
      ((shown < 12)) || { printf '%34s and %d more entries\n' "" $((${#entries[@]} - shown)); break; }
      seconds=${entry%% *}
      printf '%32.1f s  %s\n' "$seconds" "${entry#* }"
      shown=$((shown + 1))
    done
    [[ $stage == win32-suites ]] && grep -h '^32-bit suites:\|^root32: Wine session' "$logs/$stage.log" 2>/dev/null |
      sed 's/^/                           /'
  done
  times >"$logs/run.times"
  printf '%6s   %6d s %6s           the whole run on %d cores\n' "" $((SECONDS - run_start)) "$(processor_time run)" "$jobs"
}

end_running() {
  local stage
  for stage in "${!pids[@]}"; do kill -- -"${pids[$stage]}" 2>/dev/null; done
  wait "${pids[@]}" 2>/dev/null
}
session_on_exit stages end_running

while :; do
  if [[ -z $failed ]]; then
    for stage in "${order[@]}"; do
      [[ -n ${wanted[$stage]:-} && -z ${state[$stage]:-} && $stage != wine64-session ]] || continue
      ready "$stage" || continue
      state[$stage]=running
      started[$stage]=$SECONDS
      echo "== $stage: ${about[$stage]}"
      # The processor time of the stage's processes (those it waited for) goes to STAGE.times.
      {
        [[ -n ${gives_way[$stage]:-} ]] && renice -n 10 -p "$BASHPID" >/dev/null
        run_stage "$stage"; code=$?; times >"$logs/$stage.times"; exit "$code"
      } >"$logs/$stage.log" 2>&1 </dev/null &
      pids[$stage]=$!
    done
    # The session last, once the background stages that can start have started.
    if [[ -n ${wanted[wine64-session]:-} && -z ${state[wine64-session]:-} ]] && ready wine64-session; then
      started[wine64-session]=$SECONDS
      echo "== wine64-session: ${about[wine64-session]}"
      run_stage wine64-session >"$logs/wine64-session.log" 2>&1 </dev/null
      finish wine64-session $?
      continue
    fi
  fi
  ((${#pids[@]})) || break
  wait -n -p done_pid "${pids[@]}"
  code=$?
  for stage in "${!pids[@]}"; do
    if [[ ${pids[$stage]} == "$done_pid" ]]; then
      unset "pids[$stage]"
      finish "$stage" "$code"
    fi
  done
  # A failure ends the stages still running: their verdicts would come too late to matter.
  if [[ -n $failed ]] && ((${#pids[@]})); then
    end_running
    for stage in "${!pids[@]}"; do state[$stage]="ended after the failure"; took[$stage]=$((SECONDS - started[$stage])); done
    pids=()
  fi
done

report
[[ -z $failed ]] || { echo "== FAILED:$failed"; exit 1; }
left=""
for stage in "${order[@]}"; do [[ ${state[$stage]:-} == "left out" ]] && left+=" $stage"; done
if [[ -n $left ]]; then echo "== every stage passed but those left out:$left"; else echo "== every stage passed"; fi

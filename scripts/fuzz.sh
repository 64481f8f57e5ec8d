#!/usr/bin/env bash
# Builds the libFuzzer fuzzers of the core (preset "fuzz", clang 14) and runs them, one at a time.
#
#   scripts/fuzz.sh [SECONDS]   fuzzes each for SECONDS (default 60) on its corpus grown in
#                               build/fuzz/corpus-work/<fuzzer>, seeded from fuzz/corpus/<fuzzer>;
#                               crash inputs land in build/fuzz/artifacts/<fuzzer>/
#   scripts/fuzz.sh --check     runs each briefly from its seeds only, with a fixed seed, keeping
#                               nothing; fails on any crash (a seed that crashes included)
#
# Prints per fuzzer its run time, executions, final coverage ("cov:" and "ft:") and whether it
# crashed. Exits non-zero when any fuzzer crashed.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
seconds=60
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *[!0-9]* | 0)
    echo "usage: scripts/fuzz.sh [SECONDS] | --check" >&2
    exit 2
    ;;
  *) seconds=$1 ;;
esac

scripts/setup-debian.sh
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)" --target fuzzers >/dev/null

fuzzers=(IniFileFuzzer IntegerTextFuzzer EditionIdFuzzer LogTrimFuzzer Rle8Fuzzer)
bin=build/fuzz/fuzzers

# The fuzzers' scratch files and the check's corpus copies; gone afterwards, also after a crash.
source scripts/lib/cleanup.sh
cleanup_start
scratch=$(mktemp -d "${TMPDIR:-/tmp}/privacy-fuzz.XXXXXX")
cleanup_on_exit "fuzz scratch" rm -rf "$scratch"
export PRIVACY_FUZZ_SCRATCH=$scratch

failed=()
for fuzzer in "${fuzzers[@]}"; do
  options=(-timeout=30 -rss_limit_mb=2048 -print_final_stats=1)
  [[ -f fuzz/$fuzzer.dict ]] && options+=(-dict="fuzz/$fuzzer.dict")
  if $check; then
    # A throw-away copy of the seeds: libFuzzer adds what it finds to its first corpus folder.
    corpus=$scratch/corpus-$fuzzer
    artifacts=$scratch/artifacts-$fuzzer/
    options+=(-runs=2000 -seed=1)
  else
    corpus=build/fuzz/corpus-work/$fuzzer
    artifacts=build/fuzz/artifacts/$fuzzer/
    options+=(-max_total_time="$seconds")
  fi
  mkdir -p "$corpus" "$artifacts"
  for seed in "fuzz/corpus/$fuzzer"/*; do
    [[ -e $corpus/${seed##*/} ]] || cp "$seed" "$corpus"/
  done
  log=$scratch/$fuzzer.log

  start=$(date +%s)
  status=0
  "$bin/$fuzzer" "${options[@]}" -artifact_prefix="$artifacts" "$corpus" >"$log" 2>&1 || status=$?
  elapsed=$(($(date +%s) - start))

  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  coverage=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -n 1 || true)
  if ((status == 0)); then
    verdict="no crash"
  else
    verdict="CRASH (exit $status)"
    failed+=("$fuzzer")
  fi
  printf '%-18s %5d s  %10s executions  %-20s %s\n' "$fuzzer" "$elapsed" "${executions:-?}" "${coverage:-cov: ? ft: ?}" "$verdict"
  if ((status != 0)); then
    # What failed, and the input that makes it fail again.
    grep -E 'FUZZ CHECK FAILED|ERROR: |SUMMARY: |Test unit written to' "$log" | head -n 20 | sed 's/^/    /'
    if $check; then
      saved=build/fuzz/artifacts/$fuzzer/
      mkdir -p "$saved"
      cp "$artifacts"* "$saved" 2>/dev/null || true
      echo "    crash inputs kept in $saved"
    fi
  fi
done

if ((${#failed[@]})); then
  echo "Crashed: ${failed[*]}" >&2
  exit 1
fi

#!/usr/bin/env bash
# Builds every preset and passes every test: the native core with sanitizers and its fuzzers on
# their seeds, the 64-bit Windows build under wine64 (in-process, end to end, hostile inputs,
# several copies at once), the 32-bit build's executable checks, the release packages (signed,
# reproducible, checksummed), and the 32-bit build's suites under wine32 in a VM. Each stage's wall
# time is printed at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
stages=()
stage() {
  local name=$1 start=$SECONDS
  shift
  echo "== $name"
  "$@"
  stages+=("$(printf '%5d s  %s' $((SECONDS - start)) "$name")")
}
# Each entry's wall time under its stage: where the time of a suite goes.
entry_times() {
  local entry seconds
  while read -r entry seconds; do stages+=("$(printf '%9.1f s    %s' "$seconds" "$entry")"); done < <(
    sed -n 's/^ *[0-9]*\/[0-9]* Test *#[0-9]*: \([^ ]*\) .* \([0-9.]*\) sec$/\1 \2/p' "$1")
}
report() { echo "== Stages"; printf '%s\n' "${stages[@]}"; }
# ctest with its output kept for entry_times.
ctest_logged() { local log=$1; shift; ctest "$@" | tee "$log"; }

stage "set-up" scripts/setup-debian.sh
# The 32-bit VM's image (mostly downloads and unpacking) is made while the builds compile.
mkdir -p build
scripts/vm.sh image >build/vm-image.log 2>&1 &
image_job=$!
build() { cmake --preset "$1" >/dev/null && cmake --build --preset "$1" -j2; }
for preset in native win64 win32; do stage "build $preset" build "$preset"; done
stage "native tests" ctest --preset native -j2
# Each fuzzer briefly on its seed corpus: a regression on a known input fails here.
stage "fuzzers on their seeds" scripts/fuzz.sh --check
# One Wine session (display, prefix, server) for every wine64 test below.
source scripts/wine-session.sh
session_start
session_at_exit report
stage "wine64 session" wine_session /usr/lib/wine/wine64 "$PWD/build/win64/wineprefix"
stage "win64 tests under wine64" ctest_logged build/win64-tests.log --preset win64 -j2
entry_times build/win64-tests.log
stage "win32 checks" ctest --preset win32
# The release packages: their checksums, the same bytes from a second build in another folder, and
# a signature with a throw-away certificate; then each signed package started as its edition.
stage "release packages" packaging/test_release.sh build/packages-signed
stage "release packages under wine64" packaging/test_packages.sh build/packages-signed "$WINE" \
  build/packages-signed/PrivacySwitch-win64.exe
# The 32-bit program users get, under wine32 in a 32-bit-capable VM (this kernel runs no 32-bit
# code): its in-process tests, end to end, hostile inputs, several copies, the packages' programs.
wait_image() { wait "$image_job" || { cat build/vm-image.log >&2; return 1; }; cat build/vm-image.log; }
stage "32-bit VM image (made beside the builds; the wait for it)" wait_image
stage "win32 tests in the 32-bit VM" scripts/vm-tests.sh build/packages-signed
# The guest's own times: its Wine session and each suite.
while IFS= read -r line; do stages+=("           ${line#guest: }"); done < <(grep -E '^guest: .*\(([0-9]+ s)\)$|^guest: Wine session' build/vm/results/job.log)

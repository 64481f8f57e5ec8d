#!/usr/bin/env bash
# The 32-bit suites, or the smoke job, in the emulated VM of scripts/vm.sh: where this kernel runs
# no 32-bit code, and on request (scripts/test.sh vm-smoke, WIN32_SUITES_IN=vm). Results (the job's
# log, ctest.log, window captures, the console) land in build/vm/results (VM_OUT).
#
#   scripts/vm-tests.sh suites [CTEST_ARGUMENT...]   every Wine entry of build/win32's CTest list,
#                                                   as tests/root32/suites.sh runs them natively
#   scripts/vm-tests.sh smoke                       tests/root32/vm_smoke.sh: the PE32's window
#
# The suites' guest boots and brings up its Wine session while the 32-bit tree is still being
# built, and runs the entries that need no package while the packages are still being made: each
# comes later through the folder the guest shares, once its stage has passed ($TEST_LOGS/
# build-win32.passed, $TEST_LOGS/packages.passed, where scripts/test.sh runs this; run alone, at
# once: build/win32 must be built then).
#
# VM_TIMEOUT: seconds before the VM is ended (default 3600 for the suites, 900 for the smoke job).
# The emulated processor's speed varies from run to run: the whole list took 1,938 s in one guest
# and 2,280 s in another, its installers' entry alone 461 s and 797 s. The bound leaves room for
# that, and still ends a hung guest well inside a CI run's 90 minutes.
# BUILD_TIMEOUT, PACKAGES_TIMEOUT: seconds the suites wait for the 32-bit build's stage and for the
# packages' stage to pass (default 1800 each).
# PRIVACY_BOOT32_CACHE: the folder on this machine where the guest keeps its Wine prefixes as first
# booted, for the next run to start from (default /var/cache/privacy-switch/booted32; "none":
# every run boots them anew). A boot from scratch takes the emulated guest 100 s on 8 processors
# and 350 s on 2.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${VM_OUT:-build/vm/results}

say() { echo "vm-tests: $*" >&2; }

# What the guest's package entries read: the signed packages, and the package tree's cache, which
# holds the settings the installers' test expects in their entries. Not the 64-bit build's
# installers and program, which only wine64's entries start, nor a Wine prefix that a local run of
# the package tests left there.
package_files=(packages-signed package-win32/CMakeCache.txt)
package_files_not=(packages-signed/win64 packages-signed/PrivacySwitch-win64.exe packages-signed/wineprefix)

# packages_ready: true once the packages are there to hand over: the packages' stage of
# scripts/test.sh has passed, or, run alone, they exist.
packages_ready() {
  if [[ -n ${TEST_LOGS:-} ]]; then
    [[ -f $TEST_LOGS/packages.passed ]]
  else
    [[ -f build/packages-signed/SHA256SUMS && -f build/package-win32/CMakeCache.txt ]]
  fi
}

# packages_to_hand: tar's arguments for the packages, one a line, at their places under build/.
packages_to_hand() { printf '%s\n' -C build "${package_files_not[@]/#/--exclude=}" "${package_files[@]}"; }

# build_ready: true once build/win32 is there to hand over: the 32-bit build's stage of
# scripts/test.sh has passed, or, run alone, at once.
build_ready() { [[ -z ${TEST_LOGS:-} || -f $TEST_LOGS/build-win32.passed ]]; }

# build_to_hand: the 32-bit tree's CTest files (with the bounds it scales) and the programs they
# run, one a line, at their places under the repository.
build_to_hand() {
  find build/win32 \( -name CMakeFiles -o -name wineprefix -o -name 'wineprefix.*' \) -prune -o \
    \( -name CTestTestfile.cmake -o -name scaled_timeouts.cmake -o -name '*.exe' -o -name '*.dll' \) -print
}

# hand_over SHARE NAME BOUND WHY READY LIST: once READY (a command) is true, within BOUND seconds,
# copies what LIST (a command) prints, tar's arguments one a line, into SHARE/NAME, in one rename,
# so that the guest finds it whole. Where it does not come in time, SHARE/NAME.none says why (WHY:
# what was missing), and the guest's entries that need it fail with it.
hand_over() {
  local share=$1 name=$2 bound=$3 why=$4 ready=$5 list=$6 deadline arguments=()
  deadline=$((SECONDS + bound))
  until "$ready"; do
    if ((SECONDS >= deadline)); then
      say "$name: not ready after $bound s ($why): the guest's entries that need it fail"
      echo "not ready on the host after $bound s ($why)" >"$share/$name.none"
      return 1
    fi
    sleep 1
  done
  mapfile -t arguments < <("$list")
  if ! { ((${#arguments[@]})) && mkdir "$share/$name.incoming" &&
    tar -cf - "${arguments[@]}" | tar -C "$share/$name.incoming" -xf - && mv "$share/$name.incoming" "$share/$name"; }; then
    echo "could not copy it on the host" >"$share/$name.none"
    return 1
  fi
  say "$name handed to the guest: $(du -sh "$share/$name" | cut -f1)"
}

suites() {
  # The sources the entries' scripts read go in with the job; the build tree and the packages come
  # in through the folder the guest shares.
  local files=(scripts tests packaging tools/EditionTool/test_edition_tool.sh CMakeLists.txt)
  # The shared folder lies beside the results folder, which scripts/vm.sh empties.
  local share code=0 feeders=() feeder
  share=$(realpath -m "$out.share")
  rm -rf "$share"
  mkdir -p "$share"
  local packages_missing="no build/packages-signed/SHA256SUMS"
  [[ -z ${TEST_LOGS:-} ]] || packages_missing="no $TEST_LOGS/packages.passed"
  hand_over "$share" build "${BUILD_TIMEOUT:-1800}" "the 32-bit build's stage had not passed" build_ready build_to_hand &
  feeders+=($!)
  hand_over "$share" packages "${PACKAGES_TIMEOUT:-1800}" "$packages_missing" packages_ready packages_to_hand &
  feeders+=($!)
  local cache=${PRIVACY_BOOT32_CACHE:-/var/cache/privacy-switch/booted32} keep=() boot_cache=()
  if [[ $cache != none ]] && mkdir -p "$cache"; then keep=(--cache "$cache") boot_cache=(--boot-cache /job/cache); fi
  scripts/vm.sh run --out "$out" --timeout "${VM_TIMEOUT:-3600}" --share "$share" "${keep[@]}" tests/root32/suites.sh \
    "${files[@]}" -- --from /job/share "${boot_cache[@]}" /job/out 5 "$@" || code=$?
  # A feeder still waiting (the guest ended first) has nothing left to do.
  for feeder in "${feeders[@]}"; do
    kill "$feeder" 2>/dev/null || true
    wait "$feeder" 2>/dev/null || true
  done
  rm -rf "$share"
  return "$code"
}

job=${1:-suites}
shift || true
case $job in
  suites) suites "$@" ;;
  smoke)
    exec scripts/vm.sh run --out "$out" --timeout "${VM_TIMEOUT:-900}" tests/root32/vm_smoke.sh \
      scripts/wine-session.sh scripts/lib build/win32/PrivacySwitch.exe -- /job/out
    ;;
  *) echo "usage: $0 suites [CTEST_ARGUMENT...] | smoke" >&2; exit 64 ;;
esac

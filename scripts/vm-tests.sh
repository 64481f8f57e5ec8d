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

# share_packages SHARE BOUND: once the packages are ready (within BOUND seconds), copies them into
# the folder the guest shares (SHARE/packages, in one rename, so that the guest finds them whole).
# Where they do not come in time, SHARE/none says why, and the guest's package entries fail with it.
share_packages() {
  local share=$1 bound=$2 deadline why
  deadline=$((SECONDS + bound))
  until packages_ready; do
    if ((SECONDS >= deadline)); then
      if [[ -n ${TEST_LOGS:-} ]]; then why="no $TEST_LOGS/packages.passed"; else why="no build/packages-signed/SHA256SUMS"; fi
      say "the packages were not ready after $bound s ($why): the guest's package entries fail"
      echo "not ready on the host after $bound s ($why)" >"$share/none"
      return 1
    fi
    sleep 1
  done
  if ! { mkdir "$share/incoming" &&
    tar -C build -cf - "${package_files_not[@]/#/--exclude=}" "${package_files[@]}" | tar -C "$share/incoming" -xf - &&
    mv "$share/incoming" "$share/packages"; }; then
    echo "could not copy them on the host" >"$share/none"
    return 1
  fi
  say "packages handed to the guest: $(du -sh "$share/packages" | cut -f1)"
}

# build_ready: true once build/win32 is there to hand over: the 32-bit build's stage of
# scripts/test.sh has passed, or, run alone, at once.
build_ready() { [[ -z ${TEST_LOGS:-} || -f $TEST_LOGS/build-win32.passed ]]; }

# share_build SHARE BOUND: once build/win32 is built (within BOUND seconds), copies its CTest files
# (with the bounds it scales) and the programs they run into SHARE/build, at their places under the
# repository, in one rename. Where it does not come in time, SHARE/build.none says why, and the
# guest runs no entry.
share_build() {
  local share=$1 bound=$2 deadline files=()
  deadline=$((SECONDS + bound))
  until build_ready; do
    if ((SECONDS >= deadline)); then
      say "the 32-bit tree was not built after $bound s: the guest runs no entry"
      echo "no $TEST_LOGS/build-win32.passed on the host after $bound s" >"$share/build.none"
      return 1
    fi
    sleep 1
  done
  mapfile -t files < <(find build/win32 \( -name CMakeFiles -o -name wineprefix -o -name 'wineprefix.*' \) -prune -o \
    \( -name CTestTestfile.cmake -o -name scaled_timeouts.cmake -o -name '*.exe' -o -name '*.dll' \) -print)
  if ! { ((${#files[@]})) && mkdir "$share/build.incoming" && tar -cf - "${files[@]}" | tar -C "$share/build.incoming" -xf - &&
    mv "$share/build.incoming" "$share/build"; }; then
    echo "could not copy build/win32 on the host" >"$share/build.none"
    return 1
  fi
  say "the 32-bit tree handed to the guest: $(du -sh "$share/build" | cut -f1)"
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
  share_build "$share" "${BUILD_TIMEOUT:-1800}" &
  feeders+=($!)
  share_packages "$share" "${PACKAGES_TIMEOUT:-1800}" &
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

#!/usr/bin/env bash
# The 32-bit suites, or the smoke job, in the emulated VM of scripts/vm.sh: where this kernel runs
# no 32-bit code, and on request (scripts/test.sh vm-smoke, WIN32_SUITES_IN=vm). Results (the job's
# log, ctest.log, window captures, the console) land in build/vm/results (VM_OUT).
#
#   scripts/vm-tests.sh suites [CTEST_ARGUMENT...]   every Wine entry of build/win32's CTest list,
#                                                   as tests/root32/suites.sh runs them natively
#   scripts/vm-tests.sh smoke                       tests/root32/vm_smoke.sh: the PE32's window
#
# The suites' guest boots, brings up its Wine session and runs the entries that need no package
# while the packages are still being made: they come later, over a serial port of their own (the
# guest's ttyS2), once the packages' stage has passed ($TEST_LOGS/packages.passed, where
# scripts/test.sh runs this; run alone, at once). Needs build/win32 built.
#
# VM_TIMEOUT: seconds before the VM is ended (default 3600 for the suites, 900 for the smoke job).
# The emulated processor's speed varies from run to run: the whole list took 1,938 s in one guest
# and 2,280 s in another, its installers' entry alone 461 s and 797 s. The bound leaves room for
# that, and still ends a hung guest well inside a CI run's 90 minutes.
# PACKAGES_TIMEOUT: seconds the suites wait for the packages' stage to pass (default 1800).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${VM_OUT:-build/vm/results}

say() { echo "vm-tests: $*" >&2; }

# What the guest's package entries read: the signed packages, and the package tree's cache, which
# holds the settings the installers' test expects in their entries. Not the 64-bit build's
# installers and program, which only wine64's entries start: the port carries some 26 KB/s under
# TCG (40 with the guest's receive trigger raised), so the 32-bit ones go alone (10 MB, 3 MB as
# xz, which finds the installers' shared content, where gzip leaves 5 MB).
package_files=(packages-signed package-win32/CMakeCache.txt)
package_files_not=(packages-signed/win64 packages-signed/PrivacySwitch-win64.exe)

# packages_ready: true once the packages are there to send: the packages' stage of scripts/test.sh
# has passed, or, run alone, they exist.
packages_ready() {
  if [[ -n ${TEST_LOGS:-} ]]; then
    [[ -f $TEST_LOGS/packages.passed ]]
  else
    [[ -f build/packages-signed/SHA256SUMS && -f build/package-win32/CMakeCache.txt ]]
  fi
}

# send_packages PIPE BOUND: the host's side of the guest's ttyS2 (PIPE.in to the guest, PIPE.out
# from it). Waits for the guest's receiver to say it listens, then, once the packages are ready
# (within BOUND seconds), sends them as one tar (xz), in base64 between a header (the base64's length and
# the tar's SHA-256) and an end line. Where they do not come in time, it says so to the guest,
# whose package entries then fail with that reason.
send_packages() {
  local pipe=$1 bound=$2 line deadline
  # The guest opens its port only when its job starts: wait for its word, or for the VM's end.
  while IFS= read -r line; do
    [[ ${line%$'\r'} == PACKAGES-LISTENING ]] && break
  done <"$pipe.out"
  [[ ${line%$'\r'} == PACKAGES-LISTENING ]] || return 0
  deadline=$((SECONDS + bound))
  until packages_ready; do
    if ((SECONDS >= deadline)); then
      if [[ -n ${TEST_LOGS:-} ]]; then line="no $TEST_LOGS/packages.passed"; else line="no build/packages-signed/SHA256SUMS"; fi
      say "the packages were not ready after $bound s ($line): the guest's package entries fail"
      printf 'PACKAGES-NONE not ready on the host after %d s\n' "$bound" >"$pipe.in"
      return 1
    fi
    sleep 2
  done
  local tar start=$SECONDS
  tar=$(mktemp "$pipe.tar.XXXXXX")
  tar -C build -cf - "${package_files_not[@]/#/--exclude=}" "${package_files[@]}" | xz -6 -T0 | base64 -w 76 >"$tar"
  {
    printf 'PACKAGES-BEGIN %d %s\n' "$(stat -c %s "$tar")" "$(base64 -d "$tar" | sha256sum | cut -d' ' -f1)"
    cat "$tar"
    printf 'PACKAGES-END\n'
  } >"$pipe.in"
  say "packages sent to the guest: $(stat -c %s "$tar") bytes of base64 in $((SECONDS - start)) s"
  rm -f "$tar"
}

suites() {
  # The build tree's CTest files (with the bounds it scales), and the programs they run, at their
  # places in the tree; the packages come over the guest's ttyS2.
  local files=(scripts tests packaging tools/EditionTool/test_edition_tool.sh CMakeLists.txt) file
  while IFS= read -r file; do files+=("$file"); done < <(find build/win32 \
    \( -name CMakeFiles -o -name wineprefix \) -prune -o \( -name CTestTestfile.cmake -o -name scaled_timeouts.cmake \
    -o -name '*.exe' -o -name '*.dll' \) -print)
  # The pipes live beside the results folder, which scripts/vm.sh empties.
  local channel code=0 sender
  channel=$(realpath -m "$out.channel")
  rm -rf "$channel"
  mkdir -p "$channel"
  mkfifo "$channel/packages.in" "$channel/packages.out"
  send_packages "$channel/packages" "${PACKAGES_TIMEOUT:-1800}" &
  sender=$!
  scripts/vm.sh run --out "$out" --timeout "${VM_TIMEOUT:-3600}" --pipe "$channel/packages" tests/root32/suites.sh \
    "${files[@]}" -- --packages-over /dev/ttyS2 /job/out 5 "$@" || code=$?
  # A sender still waiting (the guest never listened, or ended first) has nothing left to do.
  kill "$sender" 2>/dev/null || true
  wait "$sender" 2>/dev/null || true
  rm -rf "$channel"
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

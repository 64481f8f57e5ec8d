#!/usr/bin/env bash
# The 32-bit suites, or the smoke job, in the emulated VM of scripts/vm.sh: where this kernel runs
# no 32-bit code, and on request (scripts/test.sh vm-smoke, WIN32_SUITES_IN=vm). Results (the job's
# log, ctest.log, window captures, the console) land in build/vm/results (VM_OUT).
#
#   scripts/vm-tests.sh suites [CTEST_ARGUMENT...]   every Wine entry of build/win32's CTest list,
#                                                   as tests/root32/suites.sh runs them natively
#   scripts/vm-tests.sh smoke                       tests/root32/vm_smoke.sh: the PE32's window
#
# VM_TIMEOUT: seconds before the VM is ended (default 3600 for the suites, 900 for the smoke job).
# The emulated processor's speed varies from run to run: the whole list took 1,938 s in one guest
# and 2,280 s in another, its installers' entry alone 461 s and 797 s. The bound leaves room for
# that, and still ends a hung guest well inside a CI run's 90 minutes.
# Expects build/win32 built, and for the suites the signed packages (scripts/test.sh makes both).
set -euo pipefail
cd "$(dirname "$0")/.."
out=${VM_OUT:-build/vm/results}
job=${1:-suites}
shift || true
case $job in
  suites)
    # The package tree's cache holds the settings the installers' test expects in their entries.
    files=(scripts tests packaging tools/EditionTool/test_edition_tool.sh CMakeLists.txt build/packages-signed
      build/package-win32/CMakeCache.txt)
    # The build tree's CTest files (with the bounds it scales), and the programs they run, at their
    # places in the tree.
    while IFS= read -r file; do files+=("$file"); done < <(find build/win32 \
      \( -name CMakeFiles -o -name wineprefix \) -prune -o \( -name CTestTestfile.cmake -o -name scaled_timeouts.cmake \
      -o -name '*.exe' -o -name '*.dll' \) -print)
    exec scripts/vm.sh run --out "$out" --timeout "${VM_TIMEOUT:-3600}" tests/root32/suites.sh "${files[@]}" -- \
      /job/out 5 "$@"
    ;;
  smoke)
    exec scripts/vm.sh run --out "$out" --timeout "${VM_TIMEOUT:-900}" tests/root32/vm_smoke.sh \
      scripts/wine-session.sh scripts/lib build/win32/PrivacySwitch.exe -- /job/out
    ;;
  *) echo "usage: $0 suites [CTEST_ARGUMENT...] | smoke" >&2; exit 64 ;;
esac

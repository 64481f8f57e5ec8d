#!/usr/bin/env bash
# The 32-bit program users get, under wine32 in the VM of scripts/vm.sh: the in-process tests of
# build/win32, the end-to-end, hostile-input and several-copies suites, and the release packages'
# own programs, in one boot. Results (each suite's log, captures, the console) in build/vm/results.
# The first run on a new image boots the guest's Wine prefixes and keeps them beside the image
# (build/vm/image/prefixes.tar.gz); later runs start with them.
# Usage: scripts/vm-tests.sh [PACKAGES_FOLDER [SUITE...]]   (default build/packages-signed, every suite)
# VM_TREE: the build tree whose programs run (default build/win32); VM_OUT: the results folder
# (default build/vm/results); VM_TIMEOUT: seconds before the VM is ended (default 1500).
# Expects build/win32 built and the packages made (scripts/test.sh does both first).
set -euo pipefail
cd "$(dirname "$0")/.."
tree=${VM_TREE:-build/win32}
packages=${1:-build/packages-signed}
files=(
  scripts/wine-session.sh tests/e2e tests/concurrency/concurrent_log.sh packaging/test_packages.sh
  tools/EditionTool/test_edition_tool.sh CMakeLists.txt "$packages"
  $tree/PrivacySwitch.exe $tree/tools/EditionTool.exe
  $tree/tests/core_tests.exe $tree/tests/ui_tests.exe $tree/tests/dll_search_tests.exe $tree/tests/planted_trace.dll
  $tree/tests/LogWriter.exe $tree/tests/HoldFile.exe
)
for file in "${files[@]}"; do
  [[ -e $file ]] || { echo "vm-tests: $file is missing: build the win32 preset and scripts/package.sh first" >&2; exit 1; }
done
# The guest's Wine prefixes, booted by the first run on this image and kept beside it.
kept=build/vm/image/prefixes.tar.gz
[[ -f $kept ]] && files+=("$kept")
out=${VM_OUT:-build/vm/results}
code=0
scripts/vm.sh run --out "$out" --timeout "${VM_TIMEOUT:-1500}" tests/vm/suites32.sh "${files[@]}" -- "$packages" "$tree" "${@:2}" ||
  code=$?
if [[ ! -f $kept && -f $out/prefixes.tar.gz && -d build/vm/image ]]; then
  mv "$out/prefixes.tar.gz" "$kept"
  echo "vm-tests: the guest's Wine prefixes are kept in $kept"
fi
exit "$code"

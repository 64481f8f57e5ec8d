#!/usr/bin/env bash
# Builds every preset and passes every test: the native core with sanitizers and its fuzzers on
# their seeds, the 64-bit Windows build under wine64 (in-process, end to end, hostile inputs,
# several copies at once), the 32-bit build's executable checks, and the release packages (signed,
# reproducible, checksummed).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
for preset in native win64 win32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j2
done
ctest --preset native -j2
# Each fuzzer briefly on its seed corpus: a regression on a known input fails here.
scripts/fuzz.sh --check
source scripts/wine-env.sh
trap stop_wine_and_xvfb EXIT
start_xvfb_if_needed
init_wine_prefix
ctest --preset win64
ctest --preset win32
# The release packages: their checksums, the same bytes from a second build in another folder, and
# a signature with a throw-away certificate; then each signed package started as its edition.
packaging/test_release.sh build/packages-signed
packaging/test_packages.sh build/packages-signed build/packages-signed/PrivacySwitch-win64.exe

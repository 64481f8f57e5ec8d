#!/usr/bin/env bash
# Measures what the tests run of the program, with gcov, in two build trees of its own:
#   build/coverage-native  the portable core (base/, platform/ but *_win.cpp, settings/, log/,
#                          identity/, app/ but *_win.cpp) under the native tests, built by g++;
#   build/coverage-win64   the Windows code (ui/, ui/win/, platform/*_win.cpp, app/*_win.cpp) under
#                          the 64-bit build's CTest list in one wine64 session, built by mingw-w64's
#                          g++ and read with its own gcov.
# Both are built with --coverage and -Og (at -O0 every inline call of the standard library adds
# branches of its own to the line), without the sanitizers; only the program's own targets
# are instrumented (PRIVACY_COVERAGE). It prints a table per folder (lines and branches: a branch
# that only throws, or that the compiler added and no source line can take, is left out) and
# leaves an HTML report in build/coverage/index.html. The goals: the core 95 % of lines and 85 %
# of branches, the Windows code 90 % of lines.
#
# Usage: scripts/coverage.sh [--report]
#   --report   only the tables and the report again, from the counters of the last run
# Exit code: 0 when every test passed and every goal is met; 1 otherwise.
# Not part of scripts/test.sh: its two builds and test runs cost more than a check stage may.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
jobs=$(nproc)
out=build/coverage
native=build/coverage-native
win64=build/coverage-win64
failed=0

say() { echo "coverage: $*" >&2; }

configure_and_build() {
  local preset=$1 tree=$2
  shift 2
  cmake --preset "$preset" -B "$tree" -DPRIVACY_COVERAGE=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-Og \
    "$@" >/dev/null && cmake --build "$tree" -j"$jobs"
}

# A run's counters only: the ones of an earlier run would add to them.
forget_counters() { find "$1" -name '*.gcda' -delete; }

run_native() {
  configure_and_build native "$native" -DPRIVACY_SANITIZE=OFF || return 1
  forget_counters "$native"
  ctest --test-dir "$native" -j"$jobs" --output-on-failure
}

run_win64() {
  configure_and_build win64 "$win64" || return 1
  forget_counters "$win64"
  # Each program writes its counters beside its objects, at the Unix path gcc gave them, which the
  # Windows program opens on the current drive: Z:, where Wine shows the Unix root, for every
  # program the tests start.
  # shellcheck source=scripts/wine-session.sh
  source scripts/wine-session.sh
  wine_session /usr/lib/wine/wine64 "$PWD/$win64/wineprefix" || return 1
  session_test_user || return 1
  session_pool || return 1
  # Every entry joins this session, those that show windows on a display of its pool.
  WINE_SESSION=$(session_handover) || return 1
  export WINE_SESSION
  # The PE checks read the executable, whose imports gcov's runtime changes; the packages' entries
  # need the packages of the release build.
  ctest --test-dir "$win64" -LE 'host|packages' -j"$jobs" --output-on-failure --resource-spec-file "$WINE_POOL/resources.json"
}

# measure NAME GCOV GCOVR-ARGUMENT...: gcovr over the counters of the objects in the folders the
# arguments name, for the sources their filters name: its JSON for the HTML report, and the summary
# the table reads.
measure() {
  local name=$1 gcov=$2
  shift 2
  gcovr --root . --gcov-executable "$gcov" -j "$jobs" --exclude-throw-branches --exclude-unreachable-branches \
    --json "$out/$name.json" --json-summary "$out/$name-summary.json" "$@"
}

if [[ ${1:-} != --report ]]; then
  scripts/setup-debian.sh || exit 1
  run_native || failed=1
  run_win64 || failed=1
fi

rm -rf "$out" && mkdir -p "$out" || exit 1
core=(--filter '(base|settings|log|identity)/' --filter 'platform/(?!.*_win\.)' --filter 'app/(?!.*_win\.)')
windows=(--filter 'ui/' --filter 'platform/.*_win\.' --filter 'app/.*_win\.')
# The core as the program builds it, under every native test that runs it (the core's suites and
# the edition tool's). The fault loop runs a second build of the same sources with the fault hooks
# compiled in, whose lines and branches are not the program's: gcov cannot add the two builds'
# branches up, so that build has a table of its own, without a goal.
measure native gcov "${core[@]}" "$native/CMakeFiles/privacy_core.dir" "$native/tools" || exit 1
measure faults gcov "${core[@]}" "$native/tests/CMakeFiles/privacy_core_faults.dir" || exit 1
measure win64 x86_64-w64-mingw32-gcov "${windows[@]}" "$win64/CMakeFiles/privacy_core.dir" "$win64/ui" || exit 1
gcovr --add-tracefile "$out/native.json" --add-tracefile "$out/win64.json" \
  --html-details "$out/index.html" --html-title "Privacy Switch: the core natively, the Windows code under wine64" || exit 1

scripts/coverage_table.py "The core under the native tests ($native)" "$out/native-summary.json" 95 85 || failed=1
scripts/coverage_table.py "The fault loop's own build of the core (no goal)" "$out/faults-summary.json" 0 0
scripts/coverage_table.py "The Windows code under the wine64 tests ($win64)" "$out/win64-summary.json" 90 0 || failed=1
echo "Left unrun on purpose (scripts/coverage-exclusions.txt):"
grep -v '^#' scripts/coverage-exclusions.txt | sed 's/^/  /'
echo "HTML report: $out/index.html"
((failed == 0)) || say "a test failed or a goal was missed (see above)"
exit "$failed"

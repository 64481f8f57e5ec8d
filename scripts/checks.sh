#!/usr/bin/env bash
# The checks stage of scripts/test.sh: the C++ format, shellcheck, clang-tidy and the second
# compiler (clang) over the tree. Every check runs, so that one run names every kind of finding.
# clang-tidy's three units and the second compiler's three trees each end on one long unit: side by
# side, their tails overlap. The background checks' output follows the others', each whole.
# Usage: scripts/checks.sh     (TEST_LOGS: where the background checks' output goes meanwhile)
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
logs=${TEST_LOGS:-build/test-logs}
mkdir -p "$logs"
status=0
scripts/format.sh --check || status=1
scripts/shellcheck.sh >"$logs/checks-shellcheck.out" 2>&1 &
shellcheck=$!
scripts/tidy.sh >"$logs/checks-tidy.out" 2>&1 &
tidy=$!
scripts/compilers.sh || status=1
wait "$shellcheck" || status=1
wait "$tidy" || status=1
cat "$logs/checks-shellcheck.out" "$logs/checks-tidy.out"
exit "$status"

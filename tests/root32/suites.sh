#!/usr/bin/env bash
# Inside the 32-bit root (scripts/root32.sh run, or the VM of scripts/vm.sh): every Wine entry of
# the 32-bit build's CTest list under wine32, in one Wine session, against the PE32 and the 32-bit
# test programs. Runs in the repository's folder, at the same path as on the build machine, so that
# the build tree's CTest files hold. Each entry's output lands in OUT/ctest.log, a failed wait's
# evidence (window captures) in OUT.
# Usage: tests/root32/suites.sh OUT [TIME_SCALE [CTEST_ARGUMENT...]]
#   TIME_SCALE: what every wait's time-out is multiplied by (5 in the emulated VM; default 1).
#   CTEST_ARGUMENTs: the entries to run (default -LE host: every entry but the two labelled host,
#   which read the files on the build machine, where scripts/test.sh runs them).
set -uo pipefail
out=$1
export SESSION_TIME_SCALE=${2:-1}
mkdir -p "$out"
export EVIDENCE_DIR=$out
source scripts/wine-session.sh

start=$SECONDS
session_open /usr/lib/wine/wine "$PWD/build/win32/wineprefix" || exit 1
session_test_user || exit 1
# Every entry joins this session, the test user's server with it.
WINE_SESSION=$(session_handover) || exit 1
export WINE_SESSION
echo "root32: Wine session in $((SECONDS - start)) s ($(nproc) cores)"
selection=("${@:3}")
((${#selection[@]})) || selection=(-LE host)
ctest --test-dir build/win32 -j "$(nproc)" --output-on-failure "${selection[@]}" 2>&1 | tee "$out/ctest.log"
exit "${PIPESTATUS[0]}"

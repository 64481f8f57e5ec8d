#!/usr/bin/env bash
# Inside the 32-bit root (scripts/root32.sh run, or the VM of scripts/vm.sh): every Wine entry of
# the 32-bit build's CTest list under wine32, in one Wine session, against the PE32 and the 32-bit
# test programs. Runs in the repository's folder, at the same path as on the build machine, so that
# the build tree's CTest files hold. Each entry's output lands in OUT/ctest.log, a failed wait's
# evidence (window captures) in OUT.
# Usage: tests/root32/suites.sh [--from DIR | --packages-after MARKER] [--boot-cache DIR] OUT
#          [TIME_SCALE [CTEST_ARGUMENT...]]
#   --from DIR: the folder the VM's host shares (scripts/vm-tests.sh), where what is still being
#   made comes in while the job runs, each as DIR/NAME, or DIR/NAME.none says why it does not: the
#   32-bit tree (its CTest files and programs, at their places under the repository) as build,
#   while the session comes up; the signed packages (build/packages-signed, with
#   build/package-win32/CMakeCache.txt) as packages, while the entries that need none run.
#   --packages-after MARKER: the packages are made in this tree while the list runs, by the
#   stage whose MARKER.passed or MARKER.failed the package entries' fixture waits for.
#   --boot-cache DIR: where the session's prefixes, as first booted, are kept for the next run
#   (session_open_pool's BOOT_CACHE): the VM's, whose boots from scratch take minutes.
#   TIME_SCALE: what every wait's time-out is multiplied by (5 in the emulated VM; default 1).
#   CTEST_ARGUMENTs: the entries to run (default -LE host: every entry but the two labelled host,
#   which read the files on the build machine, where scripts/test.sh runs them).
set -uo pipefail
from=
if [[ ${1:-} == --from ]]; then from=$2; shift 2; fi
if [[ ${1:-} == --packages-after ]]; then export SIGNED_PACKAGES_AFTER=$2; shift 2; fi
boot_cache=
if [[ ${1:-} == --boot-cache ]]; then boot_cache=$2; shift 2; fi
out=$1
export SESSION_TIME_SCALE=${2:-1}
mkdir -p "$out"
export EVIDENCE_DIR=$out
source scripts/wine-session.sh

# The 32-bit tree and the packages may come well after the guest is up: the host hands each over
# when its stage has passed, or says that it will not come, within its own bound
# (scripts/vm-tests.sh); this one only ends a wait on a host that said nothing.
host_bound=2400

# wait_for_host DIR NAME: waits for the host's DIR/NAME, which it hands over in one rename, or for
# DIR/NAME.none, which says why it does not come.
wait_for_host() {
  local start=$SECONDS
  until [[ -d $1/$2 || -f $1/$2.none ]]; do
    ((SECONDS - start < host_bound)) || { echo "$2: no word from the host in $host_bound s"; return 1; }
    sleep 1
  done
  [[ -d $1/$2 ]] || { echo "$2: the host sent none: $(cat "$1/$2.none")"; return 1; }
}

# receive_packages DIR: waits for the host's DIR/packages and copies them beside the tree;
# build/packages-signed appears in one rename, so that its SHA256SUMS is there only once every
# package is.
receive_packages() {
  local from=$1 start=$SECONDS incoming
  wait_for_host "$from" packages || return 1
  mkdir -p build/package-win32 && incoming=$(mktemp -d build/packages-incoming.XXXXXX) || return 1
  cp -r "$from/packages/." "$incoming/" &&
    mv "$incoming/package-win32/CMakeCache.txt" build/package-win32/CMakeCache.txt &&
    mv "$incoming/packages-signed" build/packages-signed || return 1
  rm -rf "$incoming"
  echo "packages: $(du -sh build/packages-signed | cut -f1) came in $((SECONDS - start)) s after the job's start"
}

# receive_build DIR: waits for the host's DIR/build and copies the 32-bit tree into its place.
receive_build() {
  local from=$1 start=$SECONDS
  wait_for_host "$from" build && cp -r "$from/build/." . || return 1
  echo "build: the 32-bit tree came in after a wait of $((SECONDS - start)) s"
}

# Watching before the session boots: the host hands the packages over as soon as they are ready.
# The package entries' fixture (signed_packages) waits for them meanwhile: 400 s times the time
# scale (5 in the VM, so 2,000 s), past the host's own bound on the packages' stage.
receiver=
if [[ -n $from ]]; then
  receive_packages "$from" &
  receiver=$!
  export SIGNED_PACKAGES_WAIT=400
fi

start=$SECONDS
# A display of its own for each entry that shows windows, one per core as the memory allows.
session_open_pool /usr/lib/wine/wine "$PWD/build/win32/wineprefix" "$(session_pool_size)" "$boot_cache" || exit 1
# Every entry joins this session, the test user's server with it.
WINE_SESSION=$(session_handover) || exit 1
export WINE_SESSION
echo "root32: Wine session in $((SECONDS - start)) s ($(nproc) cores)"
if [[ -n $from ]]; then
  receive_build "$from" || exit 1
fi
selection=("${@:3}")
((${#selection[@]})) || selection=(-LE host)
# One run: the entries that need no package start at once, those that need them once their
# fixture has seen the packages come.
start=$SECONDS
ctest --test-dir build/win32 -j "$(nproc)" --output-on-failure --resource-spec-file "$WINE_POOL/resources.json" \
  "${selection[@]}" 2>&1 | tee "$out/ctest.log"
code=${PIPESTATUS[0]}
echo "root32: ctest in $((SECONDS - start)) s"
if [[ -n $receiver ]]; then wait "$receiver" || code=1; fi
exit "$code"

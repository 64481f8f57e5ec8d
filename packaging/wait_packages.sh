#!/usr/bin/env bash
# The package entries' fixture (CTest's signed_packages): waits until the signed packages of
# packaging/test_release.sh are there, their SHA256SUMS written and checking the zips and installers
# it lists. Where the packages are made while the list runs (the emulated VM receives them some
# minutes after its list starts), the entries that need them start once they are in place.
#
# Usage: packaging/wait_packages.sh SIGNED_PACKAGES MOST_SECONDS
#   SIGNED_PACKAGES_AFTER: the marker of the stage that makes them in this tree while the list runs
#     (scripts/test.sh's TEST_LOGS/packages): its .passed says they are all there, its .failed that
#     they will not come. Until then the folder may hold a half-made set, or the last run's.
#   SIGNED_PACKAGES_WAIT: how many seconds to wait (times SESSION_TIME_SCALE, as every wait of the
#     sessions), from 0 to MOST_SECONDS, the most the entry's own bound leaves room for. Default:
#     MOST_SECONDS with a marker, whose stage ends the wait; without one 0, a single look, for a
#     list run where the packages were made before it or where no one makes them, whose package
#     entries then fail at once, saying what they lack.
set -uo pipefail
usage="usage: wait_packages.sh SIGNED_PACKAGES MOST_SECONDS"
folder=${1:?$usage}
most=${2:?$usage}
after=${SIGNED_PACKAGES_AFTER:-}
if [[ -n $after ]]; then wait_for=${SIGNED_PACKAGES_WAIT:-$most}; else wait_for=${SIGNED_PACKAGES_WAIT:-0}; fi
scale=${SESSION_TIME_SCALE:-1}
[[ $scale =~ ^[1-9][0-9]*$ ]] || scale=1
if ! [[ $wait_for =~ ^[0-9]+$ ]] || ((wait_for > most)); then
  echo "FAIL: SIGNED_PACKAGES_WAIT=$wait_for is no number of seconds from 0 to $most, the most this entry's bound leaves room for" >&2
  exit 1
fi
sums=$folder/SHA256SUMS
start=$SECONDS
deadline=$((SECONDS + wait_for * scale))
while :; do
  if [[ -n $after && -f $after.failed ]]; then
    echo "FAIL: no signed packages: their stage failed ($after.failed); its log says why" >&2
    exit 1
  fi
  if [[ ( -z $after || -f $after.passed ) && -f $sums ]] && checked=$(cd "$folder" && sha256sum --check --strict --quiet SHA256SUMS 2>&1); then
    echo "the signed packages are in $folder ($((SECONDS - start)) s waited)"
    exit 0
  fi
  ((SECONDS < deadline)) || break
  sleep 1
done
waited="after $((SECONDS - start)) s (SIGNED_PACKAGES_WAIT=$wait_for s, times SESSION_TIME_SCALE=$scale)"
if [[ -n $after && ! -f $after.passed ]]; then
  echo "FAIL: no signed packages: their stage has not passed $waited (no $after.passed)" >&2
elif [[ -f $sums ]]; then
  echo "FAIL: $sums does not check the packages it lists $waited: $(head -c 2000 <<<"$checked")" >&2
else
  echo "FAIL: no signed packages: no $sums $waited. packaging/test_release.sh $folder makes them" \
    "(scripts/test.sh packages); SIGNED_PACKAGES_WAIT=SECONDS waits for a run that is making them." >&2
fi
exit 1

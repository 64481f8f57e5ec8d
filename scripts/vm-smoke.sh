#!/usr/bin/env bash
# The vm-smoke stage of scripts/test.sh: the PE32 in the emulated VM, its window and FormShow
# (scripts/vm-tests.sh smoke). It keeps that path working, and costs no wall time only where cores
# are left over beside the other stages; so it is left out (exit code 77, the reason on the last
# line) where the 32-bit suites run in the VM anyway (WIN32_SUITES_IN=vm), or on fewer than 6
# cores. Named on the command line (STAGE_EXPLICIT=yes), it always runs.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
left_out=77
if [[ ${STAGE_EXPLICIT:-} != yes ]]; then
  if [[ ${WIN32_SUITES_IN:-} == vm ]]; then
    echo "left out, since the 32-bit suites run in the emulated VM this time"
    exit "$left_out"
  fi
  cores=$(nproc)
  if ((cores < 6)); then
    echo "left out on $cores cores, where it would lengthen the run; scripts/test.sh vm-smoke runs it"
    exit "$left_out"
  fi
fi
VM_OUT=build/vm/smoke exec scripts/vm-tests.sh smoke

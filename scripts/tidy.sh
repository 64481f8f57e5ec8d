#!/usr/bin/env bash
# Runs clang-tidy 14, with the checks in .clang-tidy, over the program's and the tools' sources.
#
#   scripts/tidy.sh [FILE...]   analyses every source (or only the FILEs given, relative to the
#                               repository) for each target that compiles it; prints each finding
#                               once, with the targets that saw it, and exits 1 when there is any,
#                               0 when there is none, 2 when no FILE given is one it analyses
#
# Three targets, each from a configure-only tree of its own under build/tidy/ (no build needed;
# the compile commands and the generated header are all it reads):
#   native   Linux x86_64 (LP64): the portable core, the _posix.cpp files and the tools
#   i686     i686-w64-mingw32 (ILP32), the program users get: the portable core, the _win.cpp
#            files, ui/, the entry and the tools
#   x86_64   x86_64-w64-mingw32 (LLP64): only the Windows sources (_win.cpp, ui/, the entry)
# A portable source is analysed where its target changes what it sees: natively with 64-bit sizes
# and for i686 with 32-bit ones. x86_64 Windows would show it nothing new: its sizes are the native
# ones but for long, which the portable code does not use, and the portable code's one Windows
# branch (kPathSeparator) i686 sees. The Windows sources meet other headers, types and calling
# conventions on each Windows target, so both analyse them. The Windows targets use clang's own
# mingw-w64 target with the same mingw-w64 headers and GCC's libstdc++.
#
# Tests, fuzzers and benchmarks are not analysed: they are no part of what ships, and their
# GoogleTest headers would cost more processor time than the program itself.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tidy=clang-tidy-14
out=build/tidy

# One unit of one target, for the queue below: prints "TARGET<tab>finding" per finding.
if [[ ${1:-} == --one ]]; then
  target=$2 unit=$3
  status=0
  report=$("$tidy" -p "$out/db-$target" "$unit" --quiet \
    --header-filter="^$root/(app|base|identity|log|platform|settings|tools|ui)/" 2>/dev/null) || status=$?
  lines=$(grep -E '^[^ ].*: (warning|error): ' <<<"$report" | sed "s|^$root/||; s|^|$target\t|") || true
  if [[ -z $lines && $status != 0 ]]; then lines="$target	$unit: error: clang-tidy ended with status $status"; fi
  [[ -z $lines ]] || echo "$lines"
  exit 0
fi

command -v "$tidy" >/dev/null || scripts/setup-debian.sh
mkdir -p "$out"

# Configures a tree; a later run only lets CMake check that it is current.
configure() {  # NAME [CMAKE ARGUMENTS...]
  local name=$1
  shift
  cmake -S . -B "$out/$name" -G Ninja -DCMAKE_EXPORT_COMPILE_COMMANDS=ON -DBUILD_TESTING=OFF "$@" \
    >"$out/$name.configure.log" 2>&1 || {
    cat "$out/$name.configure.log" >&2
    return 1
  }
}
configure native -DCMAKE_CXX_COMPILER=g++ -DCMAKE_BUILD_TYPE=Debug &
configure i686 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel &
configure x86_64 -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-x86_64.cmake" -DCMAKE_BUILD_TYPE=MinSizeRel &
for job in $(jobs -p); do wait "$job" || exit 1; done

# Per target the sources it analyses, each once (a file compiled into two libraries too), gathered
# into one unit per target (the files of a target differ only in flags that place code in the
# object file), a source that includes them: most of a clang-tidy run goes on the system's headers
# (libstdc++, <windows.h>), which every check walks in each translation unit, so that a unit of
# forty files costs little more than one file does. A unit per file took 1,140 s of processor time.
python3 scripts/tidy_units.py "$root" "$out" "$@"
if [[ ! -s $out/units ]]; then
  echo "scripts/tidy.sh: none of the files given is a source of the program or its tools" >&2
  exit 2
fi

# Every unit of every target in one queue, one clang-tidy per unit, as many at once as there are cores.
findings=$out/findings.txt
cut -d' ' -f1,2 "$out/units" | xargs -P "$(nproc)" -L 1 "$0" --one >"$findings"

# A finding in a header shows once per unit that includes it and once per target: each once here,
# with the targets that saw it.
if [[ ! -s $findings ]]; then
  echo "ok: no findings in $(awk '{ n += $3 } END { print n }' "$out/units") analyses of sources (native, i686, x86_64)"
  exit 0
fi
sort -t$'\t' -k2 "$findings" | awk -F'\t' '
  $2 != last { if (last != "") print last "  (" targets ")"; last = $2; targets = $1; next }
  index(" " targets " ", " " $1 " ") == 0 { targets = targets " " $1 }
  END { print last "  (" targets ")" }' | sort -t: -k1,1 -k2,2n
echo "$(cut -f2 "$findings" | sort -u | wc -l) findings (scripts/tidy.sh FILE... analyses only those)" >&2
exit 1

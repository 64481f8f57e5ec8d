#!/usr/bin/env bash
# The second compiler: clang 14 compiles the program's own sources with the project's warnings as
# errors (-Wall -Wextra -Werror), in build trees of their own (build/<preset>):
#
#   native-clang  natively, as the native preset but without its sanitizers, which change none of
#                 clang's warnings (the fuzz tree compiles the core with clang and them): the core,
#                 the fault-injecting core, EditionTool (linked), and every test source
#   win64-clang   x86_64-w64-mingw32, against the mingw-w64 headers and GCC's libstdc++ of the win32
#                 thread model, as the win64 preset: PrivacySwitch.exe and EditionTool.exe linked by
#                 the mingw binutils, every test source and the benchmarks' Windows sources
#   win32-clang   i686-w64-mingw32, the same but for the portable test programs (core_tests), whose
#                 sources the native and x86_64 trees compile already
#
# The clang presets compile each target's sources as one unit, so that the Windows, C++ and
# GoogleTest headers are parsed once per target rather than once per source. GoogleTest's own
# sources are not compiled and the test programs not linked: they add no source of the program's.
# --full builds the trees whole instead, every test program linked.
#
# Usage: scripts/compilers.sh [--full] [PRESET...]     (the three presets when none is named)
# Exit status: 0 when every source compiled and linked without a warning; 1 otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }

full=no
presets=()
for arg in "$@"; do
  case $arg in
    --full) full=yes ;;
    -h | --help) usage; exit 0 ;;
    native-clang | win64-clang | win32-clang) presets+=("$arg") ;;
    *) echo "compilers.sh: unknown argument '$arg'" >&2; usage >&2; exit 2 ;;
  esac
done
((${#presets[@]})) || presets=(native-clang win64-clang win32-clang)
jobs=$(nproc)

# What one tree builds: the executables that ship (linked, so that clang's objects are shown to link
# with the mingw binutils and GCC's libraries) and the objects of every other target of the
# program's but GoogleTest's. Ninja names each object after its target (CMakeFiles/<target>.dir/).
selection() {
  local preset=$1 tree=build/$1
  case $preset in
    native-clang) printf '%s\n' EditionTool ;;
    *) printf '%s\n' PrivacySwitch EditionTool ;;
  esac
  # The benchmarks' copy of the entry is app/WinMain_win.cpp again, its function renamed.
  local skip='^googletest/|/bench_program_entry\.dir/'
  if [[ $preset == win32-clang ]]; then
    skip+='|/(core_tests|test_fixtures)\.dir/[^:]*\.obj:'
  fi
  ninja -C "$tree" -t targets all | grep -E '^[^:]+\.(o|obj): ' | grep -Ev "$skip" | cut -d: -f1
}

# GCC pads each read-only COMDAT of libstdc++ (the type names, type infos and vtables of its
# classes, string's npos) to 16 bytes and clang does not: the mingw linker notes each one it keeps
# once. The bytes are the same.
drop_padding_notes() {
  grep -Ev "libstdc\+\+\.a\([^)]*\): duplicate section \`\.rdata\\\$_Z[^']*' has different size$" || true
}

# One tree: configured, then its selection built. -k 0: every failing source is reported, not just
# the first. A warning that -Werror does not make an error (the linker's) fails the tree too.
check_tree() {
  local preset=$1 targets=(all)
  cmake --preset "$preset" >/dev/null || return 1
  [[ $full == yes ]] || mapfile -t targets < <(selection "$preset")
  ninja -C "build/$preset" -j"$jobs" -k 0 "${targets[@]}" 2>&1 | drop_padding_notes
}

# The trees build side by side (each target of a unity build is one long compile, so that a tree
# alone leaves cores idle); each one's output is shown whole, in order, once all have ended.
mkdir -p build/compilers
pids=()
for preset in "${presets[@]}"; do
  check_tree "$preset" > "build/compilers/$preset.log" 2>&1 &
  pids+=($!)
done
failed=()
for i in "${!presets[@]}"; do
  preset=${presets[i]} log=build/compilers/${presets[i]}.log
  status=0
  wait "${pids[i]}" || status=$?
  echo "== $preset"
  grep -v '^\[[0-9]*/[0-9]*\] \|^ninja: Entering directory' "$log" || true
  if ((status)) || grep -qi 'warning' "$log"; then failed+=("$preset"); fi
done

if ((${#failed[@]})); then
  echo "compilers.sh: clang found faults in: ${failed[*]} (logs in build/compilers/)" >&2
  exit 1
fi
echo "compilers.sh: clang 14 compiled every selected source of ${presets[*]} without a warning"

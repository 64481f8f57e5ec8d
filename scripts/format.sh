#!/usr/bin/env bash
# Formats the tree's C++ files with clang-format 14 and the style in .clang-format.
#
#   scripts/format.sh           rewrites every file that differs from the style, in place
#   scripts/format.sh --check   changes nothing; names each file that differs and exits 1
#
# The files: every .cpp and .h that git tracks in the program (app, base, identity, log, platform,
# settings, ui), its tools, tests, fuzzers and benchmarks: all are the project's own code, read and
# changed the same way. The configured templates (*.h.in, *.rc.in) are left out: their @NAME@ holes
# are no C++ until CMake fills them. Exits 2 on a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
case "${1:-}" in
  --check) check=true ;;
  "") ;;
  *)
    echo "usage: scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac

formatter=clang-format-14
command -v "$formatter" >/dev/null || scripts/setup-debian.sh

folders=(app base identity log platform settings ui tools tests bench fuzz)
mapfile -d '' files < <(git ls-files -z -- "${folders[@]/%//*.cpp}" "${folders[@]/%//*.h}")

if ! $check; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$(nproc)" -n 16 "$formatter" -i --style=file
  echo "formatted ${#files[@]} files"
  exit 0
fi

# --dry-run --Werror names each differing line on stderr; only the file names are wanted here.
status=0
output=$(printf '%s\0' "${files[@]}" |
  xargs -0 -P "$(nproc)" -n 16 "$formatter" --dry-run --Werror --style=file 2>&1 >/dev/null) || status=$?
differing=$(sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: error: code should be clang-formatted.*/\1/p' <<<"$output" | sort -u)
if [[ -n $differing ]]; then
  echo "not formatted (scripts/format.sh rewrites them):"
  mapfile -t names <<<"$differing"
  printf '  %s\n' "${names[@]}"
  exit 1
fi
if ((status)); then
  # Not a style difference: the formatter itself failed (a broken .clang-format, say).
  echo "$output" >&2
  exit 1
fi
echo "ok: ${#files[@]} files keep .clang-format"

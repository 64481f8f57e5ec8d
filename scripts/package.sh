#!/usr/bin/env bash
# Makes the release packages, one zip per edition, in build/packages/.
#
# Steps: a native EditionTool (build/package-tool), which lists the editions and writes their
# Data.ini files; the 32-bit program built with it (build/package-win32); cpack over that build.
# Both build trees are this script's own. JOBS sets the build's parallel jobs (default 2).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup-debian.sh
jobs=${JOBS:-2}
tool_tree=build/package-tool
win32_tree=build/package-win32
packages=build/packages

echo "== Native EditionTool"
cmake --preset native -B "$tool_tree" -DPRIVACY_SANITIZE=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$tool_tree" --target EditionTool -j "$jobs"
tool=$root/$tool_tree/tools/EditionTool

echo "== 32-bit program"
cmake --preset win32 -B "$win32_tree" -DBUILD_TESTING=OFF -DPRIVACY_EDITION_TOOL="$tool" >/dev/null
if [[ ! -f $win32_tree/CPackConfig.cmake ]]; then
  echo "package.sh: the win32 build has no packages: is there a PrivacySwitch target yet?" >&2
  exit 1
fi
cmake --build "$win32_tree" -j "$jobs"

echo "== Packages"
rm -rf "$win32_tree/cpack"
cpack --config "$win32_tree/CPackConfig.cmake" -B "$root/$win32_tree/cpack"
mkdir -p "$packages"
rm -f "$packages"/PrivacySwitch-*-win32.zip
cp "$win32_tree"/cpack/PrivacySwitch-*-win32.zip "$packages"/

made=$(find "$packages" -maxdepth 1 -name 'PrivacySwitch-*-win32.zip' | wc -l)
editions=$("$tool" list | wc -l)
if [[ $made -ne $editions ]]; then
  echo "package.sh: made $made packages for $editions editions" >&2
  exit 1
fi
ls -l "$packages"/PrivacySwitch-*-win32.zip

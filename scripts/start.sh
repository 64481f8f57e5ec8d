#!/usr/bin/env bash
# Builds the program and starts it in a Wine desktop with a task bar: the 32-bit program users get,
# under wine32 in the 32-bit root (scripts/root32.sh), where this machine's kernel runs 32-bit
# programs; elsewhere the 64-bit build under wine64. Without a display an Xvfb is started for it.
set -euo pipefail
cd "$(dirname "$0")/.."

# Inside the root (scripts/root32.sh run), with the display lent to it.
if [[ ${1:-} == --in-root ]]; then
  source scripts/wine-session.sh
  session_open /usr/lib/wine/wine "$PWD/build/win32/wineprefix"
  cd build/win32
  "$WINE" explorer /desktop=shell,1024x768 PrivacySwitch.exe
  exit
fi

scripts/setup-debian.sh
if scripts/root32.sh probe; then
  tree=win32
  scripts/root32.sh image
else
  tree=win64
  echo "start.sh: this kernel runs no 32-bit programs, so the 64-bit build stands in, under wine64"
fi
cmake --preset "$tree" >/dev/null
cmake --build --preset "$tree" -j"$(nproc)" --target PrivacySwitch
source scripts/wine-session.sh
if [[ $tree == win32 ]]; then
  cleanup_start
  session_display
  echo "The 32-bit PrivacySwitch.exe starts under wine32 on display $DISPLAY; its run log is build/win32/record.log."
  echo "A screenshot: DISPLAY=$DISPLAY import -window root shot.png (ImageMagick)"
  scripts/root32.sh run --timeout 0 --display scripts/start.sh --in-root
else
  session_open /usr/lib/wine/wine64 "$PWD/build/win64/wineprefix"
  echo "PrivacySwitch.exe starts on display $DISPLAY; its run log is build/win64/record.log."
  echo "A screenshot: DISPLAY=$DISPLAY import -window root shot.png (ImageMagick)"
  cd build/win64
  "$WINE" explorer /desktop=shell,1024x768 PrivacySwitch.exe
fi

#!/usr/bin/env bash
# Builds the program and starts it: the 64-bit build under wine64 (this machine runs no 32-bit
# code), in a Wine desktop with a task bar. Without a display an Xvfb is started for it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup-debian.sh
cmake --preset win64 >/dev/null
cmake --build --preset win64 -j2 --target PrivacySwitch
source scripts/wine-session.sh
wine_session /usr/lib/wine/wine64 "$PWD/build/win64/wineprefix"
echo "PrivacySwitch.exe starts on display $DISPLAY; its run log is build/win64/record.log."
echo "A screenshot: DISPLAY=$DISPLAY import -window root shot.png (ImageMagick)"
cd build/win64
"$WINE" explorer /desktop=shell,1024x768 PrivacySwitch.exe

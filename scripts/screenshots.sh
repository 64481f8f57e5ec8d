#!/usr/bin/env bash
# Takes the README's screenshots: the main window and the About dialog of the 64-bit build in a Wine
# desktop with a task bar, at 96 and at 144 dpi, into docs/. Uses an Xvfb and a Wine prefix of its own.
# Needs a built build/win64 (scripts/start.sh or scripts/test.sh) and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exe=$root/build/win64/PrivacySwitch.exe
[[ -f $exe ]] || { echo "build the win64 preset first" >&2; exit 1; }
command -v import >/dev/null && command -v xdotool >/dev/null || { echo "needs ImageMagick's import (apt-get install imagemagick)" >&2; exit 1; }

WINE64=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" WINEPREFIX=$root/build/screenshots/wineprefix
work=$(mktemp -d)
xvfb_pid=""
cleanup() {
  # The next dpi needs a new desktop: this one ends with its server.
  timeout 20 /usr/lib/wine/wineserver -k 2>/dev/null || true
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for number in $(seq 150 190); do
  [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
  Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$number"
  break
done
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
mkdir -p "$WINEPREFIX"
[[ -f $WINEPREFIX/system.reg ]] || "$WINE64" wineboot -i >/dev/null 2>&1 || true

# Waits until the run log says the main window is shown.
wait_shown() { for _ in $(seq 300); do grep -q "FormShow" "$work/record.log" 2>/dev/null && return 0; sleep 0.2; done; return 1; }

shoot() { # dpi suffix width height
  "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  cp "$exe" "$work/PrivacySwitch.exe"
  printf '[Software]\r\nId=%s31415\r\n' "$(echo 51001000 | tr '0123456789' 'qazwsxedcr')" >"$work/Data.ini"
  rm -f "$work/record.log"
  (cd "$work" && exec "$WINE64" explorer "/desktop=shell,$3x$4" PrivacySwitch.exe) >/dev/null 2>&1 &
  wait_shown
  # The desktop is one X window: nothing in it can be waited for by name, so the pictures settle first.
  sleep 2
  import -window root -crop "$3x$4+0+0" "docs/screenshot$2.png"
  xdotool key Tab Tab Tab Return  # to the About tile, and open it
  sleep 2
  import -window root -crop "$3x$4+0+0" "docs/about$2.png"
  # The next dpi needs a new desktop: this one ends with its server.
  timeout 20 /usr/lib/wine/wineserver -k 2>/dev/null || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
}

shoot 96 "" 800 640
shoot 144 -144dpi 1200 960
"$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 96 /f >/dev/null 2>&1
echo "docs/screenshot.png, docs/about.png, docs/screenshot-144dpi.png, docs/about-144dpi.png"

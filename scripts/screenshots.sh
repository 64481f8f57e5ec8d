#!/usr/bin/env bash
# Takes the README's screenshots: the main window and the About dialog of the 64-bit build in a Wine
# desktop with a task bar, at 96 and at 144 dpi, into docs/. Runs in a Wine session of its own
# (scripts/wine-session.sh) on a prefix of its own, build/screenshots/wineprefix.
# Needs a built build/win64 (scripts/start.sh or scripts/test.sh) and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
exe=$root/build/win64/PrivacySwitch.exe
[[ -f $exe ]] || { echo "build the win64 preset first" >&2; exit 1; }
command -v import >/dev/null && command -v xdotool >/dev/null || { echo "needs ImageMagick's import (apt-get install imagemagick)" >&2; exit 1; }

source scripts/wine-session.sh
wine_session /usr/lib/wine/wine64 "$root/build/screenshots/wineprefix" || exit 1
work=$SESSION_TMP/app
mkdir -p "$work"

set_dpi() { "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }

shoot() { # dpi suffix width height
  set_dpi "$1"
  # The desktop takes its dpi when the server starts: a new server and boot bring in this one (and
  # end the desktop of the dpi before).
  session_boot_prefix || exit 1
  cp "$exe" "$work/PrivacySwitch.exe"
  printf '[Software]\r\nId=%s31415\r\n' "$(echo 51001000 | tr '0123456789' 'qazwsxedcr')" >"$work/Data.ini"
  rm -f "$work/record.log"
  (cd "$work" && exec "$WINE" explorer "/desktop=shell,$3x$4" PrivacySwitch.exe) >/dev/null 2>&1 &
  wait_log "$work" FormShow 60 || exit 1
  # The desktop is one X window: nothing in it can be waited for by name, so the pictures settle first.
  sleep 2
  import -window root -crop "$3x$4+0+0" "docs/screenshot$2.png"
  xdotool key Tab Tab Tab Return  # to the About tile, and open it
  sleep 2
  import -window root -crop "$3x$4+0+0" "docs/about$2.png"
}

shoot 96 "" 800 640
shoot 144 -144dpi 1200 960
set_dpi 96
echo "docs/screenshot.png, docs/about.png, docs/screenshot-144dpi.png, docs/about-144dpi.png"

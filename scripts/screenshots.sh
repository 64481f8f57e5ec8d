#!/usr/bin/env bash
# Takes the README's screenshots: the main window and the About dialog of the 64-bit build in a Wine
# desktop with a task bar (and, at 96 dpi, the task bar alone), at 96 and at 144 dpi, and at 96 dpi
# under the high-contrast black scheme, into docs/ (or OUT_FOLDER). Runs in a Wine session of its
# own (scripts/wine-session.sh) on a prefix of its own, build/screenshots/wineprefix.
# Usage: scripts/screenshots.sh [OUT_FOLDER]
# Needs a built build/win64 (scripts/start.sh or scripts/test.sh) and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=${1:-docs}
mkdir -p "$out"
exe=$root/build/win64/PrivacySwitch.exe
[[ -f $exe ]] || { echo "build the win64 preset first" >&2; exit 1; }
if ! command -v import >/dev/null || ! command -v xdotool >/dev/null; then
  echo "needs ImageMagick's import (apt-get install imagemagick)" >&2
  exit 1
fi

source scripts/wine-session.sh
source tests/e2e/schemes.sh
# A session of its own even inside another one: the desktop's dpi takes a server of its own.
unset WINE_SESSION
session_open /usr/lib/wine/wine64 "$root/build/screenshots/wineprefix" || exit 1
scheme_save || exit 1
work=$(cleanup_folder app)

set_dpi() { "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1; }

shoot() { # dpi suffix width height
  set_dpi "$1"
  # The desktop takes its dpi when the server starts: a new server and boot bring in this one (and
  # end the desktop of the dpi before).
  session_boot_prefix "$WINEPREFIX" || exit 1
  cp "$exe" "$work/PrivacySwitch.exe"
  printf '[Software]\r\nId=%s31415\r\n' "$(echo 51001000 | tr '0123456789' 'qazwsxedcr')" >"$work/Data.ini"
  rm -f "$work/record.log"
  (cd "$work" && exec "$WINE" explorer "/desktop=shell,$3x$4" PrivacySwitch.exe) >/dev/null 2>&1 &
  windows_wait_log "$work" FormShow 60 || exit 1
  # The desktop is one X window: nothing in it can be waited for by name, so the pictures settle first.
  sleep 2
  import -window root -crop "$3x$4+0+0" "$out/screenshot$2.png"
  # The task bar at the desktop's foot, with the program's button, at 96 dpi only.
  if [[ -z $2 ]]; then
    import -window root -crop "$3x48+0+$(($4 - 48))" "$out/taskbar.png"
    mogrify +repage "$out/taskbar.png"  # no page offset of the crop in the file
  fi
  xdotool key Tab Tab Tab Return  # to the About tile, and open it
  sleep 2
  import -window root -crop "$3x$4+0+0" "$out/about$2.png"
}

shoot 96 "" 800 640
shoot 144 -144dpi 1200 960
set_dpi 96
scheme_set high-contrast-black || exit 1
shoot 96 -high-contrast 800 640
scheme_restore
echo "$out: screenshot.png, taskbar.png, about.png, screenshot-144dpi.png, about-144dpi.png," \
  "screenshot-high-contrast.png, about-high-contrast.png"

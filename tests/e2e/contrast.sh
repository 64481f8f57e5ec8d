#!/usr/bin/env bash
# End to end: the real PrivacySwitch.exe started under high-contrast black, high-contrast white and
# a yellow-on-blue scheme, and read back from the windows' pixels: in every text area of both
# windows the text and its background reach a contrast ratio of 4.5 (contrast.py). The prefix's
# own colours are put back at the end.
# Usage: contrast.sh WINE PATH/TO/PrivacySwitch.exe [SCHEME...]
#   SCHEME: those to start under (every one when none is named); the CTest list runs each as an
#   entry of its own (colour_schemes_SCHEME). contrast.sh --list prints their names.
set -uo pipefail
schemes=(high_contrast_black high_contrast_white yellow_on_blue)
if [[ ${1:-} == --list ]]; then
  printf '%s\n' "${schemes[@]}"
  exit 0
fi
usage="usage: contrast.sh WINE PrivacySwitch.exe [SCHEME...] | contrast.sh --list"
WINE=${1:?$usage} EXE=$(realpath "${2:?$usage}")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh"
source "$here/schemes.sh"
selected=()
test_choose selected scheme "${schemes[@]}" -- "${@:3}"
cleanup_start

# The text areas at 96 dpi, in client coordinates, each inside its label's own background: the
# main window's labels stand on the banner picture.
MAIN=(641 529)
ABOUT=(475 231)
YOU_IP="you ip=216,168,256,181"
STATUS_AREA=264,160,360,179
ABOUT_AREAS=("name=48,32,200,54" "version=48,64,200,86" "website=48,96,300,118" "e-mail=48,128,300,150"
  "ok caption=334,166,403,184")

# The captures stay with the evidence when there is a folder for it, as contrast-SCHEME-WINDOW.xwd.
captures=${EVIDENCE_DIR:-$(cleanup_folder captures)}
mkdir -p "$captures"

# shows_contrast WINDOW FILE CLIENT_WIDTH CLIENT_HEIGHT AREA...: captures WINDOW into FILE until
# every area passes (a window just shown may not be painted yet) or the time runs out; prints the
# last measurement.
shows_contrast() {
  local window=$1 file=$2 size=("$3" "$4") name output='' deadline
  shift 4
  name=$(basename "$file" .xwd)
  deadline=$(cleanup_deadline 10)
  while :; do
    windows_capture "$window" "$file" && output=$(python3 "$here/contrast.py" "$file" "${size[@]}" "$@") && break
    ((SECONDS < deadline)) || { fail "$name: ${output:+text below 4.5:1}${output:-no capture}"; break; }
    sleep 0.3
  done
  # Every line of the measurement gets the prefix, which a substitution of the whole text cannot anchor.
  # shellcheck disable=SC2001
  [[ -n $output ]] && sed "s/^/  $name: /" <<<"$output"
}

# status_changed WINDOW FILE BEFORE: captures WINDOW into FILE until its status line differs from BEFORE's.
status_changed() {
  local window=$1 file=$2 before=$3 deadline
  deadline=$(cleanup_deadline 10)
  while ((SECONDS < deadline)); do
    windows_capture "$window" "$file" &&
      ! python3 "$here/contrast.py" --same "$before" "$file" "${MAIN[@]}" "$STATUS_AREA" && return 0
    sleep 0.3
  done
  fail "$(basename "$file" .xwd): the status line did not change after a click on the work tile"
  return 1
}

# give_up PID WHAT: fails, and ends the program so that the next scheme meets none of its windows.
give_up() {
  fail "$2"
  windows_stop "$1"
}

in_scheme() {
  local scheme=$1 folder window about frame pid code
  scheme_set "$scheme" || { fail "$scheme: not set"; return; }
  folder=$(new_app_folder)
  windows_start pid "$folder"
  window=$(windows_wait_for Vantrel) || { give_up "$pid" "$scheme: no window"; return; }
  windows_wait_log "$folder" FormShow
  frame=$(windows_frame "$window" "${MAIN[@]}") || { give_up "$pid" "$scheme: no ${MAIN[0]}x${MAIN[1]} client area"; return; }
  shows_contrast "$window" "$captures/contrast-$scheme-main.xwd" "${MAIN[@]}" "$YOU_IP" "status Hide (work)=$STATUS_AREA"
  windows_click_at "$window" "$frame" 60 30  # the work tile
  status_changed "$window" "$captures/contrast-$scheme-main-public.xwd" "$captures/contrast-$scheme-main.xwd" &&
    shows_contrast "$window" "$captures/contrast-$scheme-main-public.xwd" "${MAIN[@]}" "status Public=264,160,312,179"
  windows_click_at "$window" "$frame" 576 64  # the About tile
  about=$(windows_wait_for About) || { give_up "$pid" "$scheme: no About dialog"; return; }
  shows_contrast "$about" "$captures/contrast-$scheme-about.xwd" "${ABOUT[@]}" "${ABOUT_AREAS[@]}"
  windows_close "$about"
  windows_close "$window"
  windows_wait_exit code "$pid"
  [[ $code == 0 ]] || fail "$scheme: exit code $code"
}

session_open "$WINE" "$(dirname "$EXE")/wineprefix" || exit 1
scheme_save || exit 1
for scheme in "${selected[@]}"; do
  # schemes.sh names them with hyphens.
  scenario "${scheme//_/-}" in_scheme "${scheme//_/-}"
done
finish

# shellcheck shell=bash
# Helpers of the end-to-end scripts: the real PrivacySwitch.exe under Wine on an X display, each
# run in a fresh folder. Sourced after EXE (the program) and WINE (the loader) are set; the Wine
# session (display, prefix, server, the waits) is scripts/wine-session.sh's; the checks (fail,
# scenario, finish) are tests/lib/test-lib.sh's.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-session.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../lib/test-lib.sh"

# A fresh application folder holding a copy of the executable, removed when the script exits.
new_app_folder() {
  local folder
  folder=$(cleanup_folder app) || return 1
  cp "$EXE" "$folder/PrivacySwitch.exe"
  echo "$folder"
}

# The run log's messages, one per line, without date, time and line end.
log_messages() { sed -e 's/\r$//' -e 's/^[^ ]* [^ ]*\( [^ ]*\)\?    //' "$1/record.log"; }

encoded_id() { echo "$1" | tr '0123456789' 'qazwsxedcr'; }

write_data_ini() { printf '[Software]\r\nId=%s%s\r\n' "$(encoded_id "$2")" 31415 >"$1/Data.ini"; }

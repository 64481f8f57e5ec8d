# shellcheck shell=bash
# Helpers of the end-to-end scripts: the real PrivacySwitch.exe under Wine on an X display, each
# run in a fresh folder. Sourced after EXE (the program) and WINE (the loader) are set; the Wine
# session (display, prefix, server, the waits) is scripts/wine-session.sh's.
source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-session.sh"

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# scenario NAME COMMAND...: runs one scenario and reports it by name.
scenario() {
  local name=$1 before=$failures start=$SECONDS
  shift
  "$@"
  if ((failures == before)); then echo "ok: $name ($((SECONDS - start)) s)"; else echo "not ok: $name ($((SECONDS - start)) s)"; fi
}

# A fresh application folder holding a copy of the executable, removed when the script exits.
new_app_folder() {
  local folder
  folder=$(session_folder app) || return 1
  cp "$EXE" "$folder/PrivacySwitch.exe"
  echo "$folder"
}

# The run log's messages, one per line, without date, time and line end.
log_messages() { sed -e 's/\r$//' -e 's/^[^ ]* [^ ]*\( [^ ]*\)\?    //' "$1/record.log"; }

encoded_id() { echo "$1" | tr '0123456789' 'qazwsxedcr'; }

write_data_ini() { printf '[Software]\r\nId=%s%s\r\n' "$(encoded_id "$2")" 31415 >"$1/Data.ini"; }

finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

# Helpers for the end-to-end tests: the real PrivacySwitch.exe under wine64 on an X display, each
# run in a fresh folder. Sourced; expects EXE (the 64-bit build) and a working DISPLAY and WINEPREFIX.
WINE64=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# A Wine prefix of these tests' own, so that no window of another test can answer a search.
use_own_wine_prefix() {
  export WINEPREFIX=$1
  mkdir -p "$WINEPREFIX"
  [[ -f "$WINEPREFIX/system.reg" ]] || "$WINE64" wineboot -i >/dev/null 2>&1
  /usr/lib/wine/wineserver -k 2>/dev/null
  /usr/lib/wine/wineserver -w 2>/dev/null
  true
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# scenario NAME COMMAND...: runs one scenario and reports it by name.
scenario() {
  local name=$1 before=$failures
  shift
  "$@"
  if ((failures == before)); then echo "ok: $name"; else echo "not ok: $name"; fi
}

# A fresh application folder holding a copy of the executable.
new_app_folder() {
  local folder
  folder=$(mktemp -d /tmp/ps-e2e.XXXXXX)
  cp "$EXE" "$folder/PrivacySwitch.exe"
  echo "$folder"
}

# Starts the program in FOLDER in the background; sets PROGRAM_PID.
start_program() {
  local folder=$1
  (cd / && exec "$WINE64" "$folder/PrivacySwitch.exe") >"$folder/wine.out" 2>&1 &
  PROGRAM_PID=$!
}

# Waits until the program ends; sets EXIT_CODE to its exit code, or to "timeout".
wait_exit() {
  local pid=$1 seconds=${2:-30}
  EXIT_CODE=timeout
  for _ in $(seq $((seconds * 10))); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      EXIT_CODE=$?
      # The next start must not meet this run's Wine server while it shuts down: such a start can hang.
      timeout 30 /usr/lib/wine/wineserver -w 2>/dev/null
      return
    fi
    sleep 0.1
  done
  kill "$pid" 2>/dev/null
}

# Waits for a visible top-level window whose name is exactly NAME; echoes its id.
wait_window() {
  local name=$1 seconds=${2:-30} id
  for _ in $(seq $((seconds * 10))); do
    id=$(xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    if [[ -n "$id" ]]; then
      echo "$id"
      return 0
    fi
    sleep 0.1
  done
  return 1
}

# Waits until the run log in FOLDER holds a line ending in MESSAGE.
wait_log() {
  local folder=$1 message=$2 seconds=${3:-30}
  for _ in $(seq $((seconds * 10))); do
    grep -q -- "    ${message}"$'\r'"\$" "$folder/record.log" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}

# The run log's messages, one per line, without date, time and line end.
log_messages() { sed -e 's/\r$//' -e 's/^[^ ]* [^ ]*\( [^ ]*\)\?    //' "$1/record.log"; }

# Closes window W with alt+F4 as a user would; repeated when a window of another program (the
# browser stand-in, say) had the focus at that moment.
close_window() {
  local window=$1
  for _ in 1 2 3 4 5; do
    xdotool windowfocus --sync "$window" key alt+F4 2>/dev/null
    for _ in $(seq 30); do
      xdotool getwindowname "$window" >/dev/null 2>&1 || return 0
      sleep 0.1
    done
  done
}

# A left click at client coordinates X Y of window W.
click_at() {
  local window=$1 x=$2 y=$3
  xdotool mousemove --window "$window" "$x" "$y" click 1
}

# Dismisses the error box W with its only button, centred at the box's bottom edge.
click_error_box_ok() {
  local box=$1 WIDTH HEIGHT X Y SCREEN WINDOW
  eval "$(xdotool getwindowgeometry --shell "$box")"
  sleep 0.5
  click_at "$box" $((WIDTH / 2)) $((HEIGHT - 22))
}

encoded_id() { echo "$1" | tr '0123456789' 'qazwsxedcr'; }

write_data_ini() { printf '[Software]\r\nId=%s%s\r\n' "$(encoded_id "$2")" 31415 >"$1/Data.ini"; }

finish() {
  if ((failures)); then
    echo "$failures check(s) failed"
    exit 1
  fi
  echo "all checks passed"
}

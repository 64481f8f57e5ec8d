# Sourced by the scripts that run Windows programs: wine64 with a prefix of the build's own, and a
# display (an Xvfb of our own when none is set).
WINE64=/usr/lib/wine/wine64
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)/build/win64/wineprefix}"

start_xvfb_if_needed() {
  if [[ -n "${DISPLAY:-}" ]] && xdpyinfo >/dev/null 2>&1; then return; fi
  local number
  for number in $(seq 90 140); do
    [[ -e /tmp/.X11-unix/X$number || -e /tmp/.X$number-lock ]] && continue
    Xvfb ":$number" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    STARTED_XVFB_PID=$!
    export DISPLAY=":$number"
    for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && return; sleep 0.1; done
  done
  echo "could not start Xvfb" >&2
  return 1
}

init_wine_prefix() {
  mkdir -p "$WINEPREFIX"
  [[ -f "$WINEPREFIX/system.reg" ]] || "$WINE64" wineboot -i >/dev/null 2>&1 || true
  /usr/lib/wine/wineserver -w 2>/dev/null || true
}

# Ends the Wine servers of the build's prefixes and an Xvfb this script started, so that nothing
# of the tests outlives them.
stop_wine_and_xvfb() {
  local root prefix
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
  for prefix in "$root"/build/*/wineprefix* /home/psswitch/wineprefix-privacy-switch; do
    if [[ -f $prefix/system.reg ]]; then WINEPREFIX=$prefix timeout 20 /usr/lib/wine/wineserver -k 2>/dev/null || true; fi
  done
  if [[ -n ${STARTED_XVFB_PID:-} ]]; then kill "$STARTED_XVFB_PID" 2>/dev/null || true; fi
}

# shellcheck shell=bash
# One Wine session for the scripts that run Windows programs, used by every suite and test entry:
#
#   source scripts/wine-session.sh
#   session_start                # the session's temporary folder and its end at exit (optional:
#                                # wine_session starts it when a script has not)
#   wine_session WINE PREFIX     # WINE: the loader (/usr/lib/wine/wine64 here, /usr/lib/wine/wine in
#                                # the 32-bit root); PREFIX: the build tree's Wine prefix
#
# It gives a display (an Xvfb of its own when none answers), the prefix (booted when it has no
# registry yet) and one persistent wine server for it, so that no start waits for a server to come
# up or go down. A script run inside another one's session (a suite under scripts/test.sh) uses
# that session; the session's owner ends the server and the Xvfb when it exits. session_start gives
# the script a temporary folder, SESSION_TMP, removed when it exits; session_at_exit adds more to do
# then.
#
# No window manager runs on the session's own Xvfb. Wine treats a captioned window as one that a
# window manager manages, and hiding it waits two seconds for that manager's answer; so where no
# window manager runs, every prefix of the session has the X11 driver's Managed=N (and Managed=Y on
# a desktop that has one). Each top-level window is then an X window of its own that holds Wine's
# frame and caption around the client area: window_frame finds the frame, and click_at takes client
# coordinates.
#
# The helpers below wait on real conditions (a window, a log line, a process end), each with a
# time-out; a wait that runs out fails and leaves its evidence: the windows shown, their captures
# in EVIDENCE_DIR when that is set, and the program's Wine output.
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# What to do at exit, newest first: each entry is its words followed by their count.
SESSION_EXIT=()

session_start() {
  [[ -n ${SESSION_TMP:-} ]] && return 0
  SESSION_TMP=$(mktemp -d /tmp/ps-tests.XXXXXX)
  chmod 755 "$SESSION_TMP"  # the unprivileged test user works in folders inside it
  session_at_exit rm -rf "$SESSION_TMP"
  trap session_exit EXIT
}

# session_at_exit COMMAND [ARGUMENT...]: runs the command when the script exits, before the ones
# added earlier.
session_at_exit() { SESSION_EXIT+=("$@" "$#"); }

session_exit() {
  local end=${#SESSION_EXIT[@]} count
  while ((end > 0)); do
    count=${SESSION_EXIT[end - 1]}
    end=$((end - 1 - count))
    "${SESSION_EXIT[@]:end:count}" 2>/dev/null || true
  done
}

# session_end_process PID: ends a process the session started and reaps it.
session_end_process() { kill "$1" && wait "$1"; }

say_session() { echo "wine-session: $*" >&2; }

# wine_session WINE PREFIX: inside another script's session, its prefix and server serve instead.
wine_session() {
  session_start
  WINE=$1
  WINESERVER=$(dirname "$WINE")/wineserver
  export WINE WINESERVER WINEPREFIX=${WINE_SESSION_PREFIX:-$2}
  session_display || return 1
  [[ ${WINE_SESSION_PREFIX:-} == "$WINEPREFIX" ]] && return 0
  session_boot_prefix || return 1
  export WINE_SESSION_PREFIX=$WINEPREFIX
}

# A display for the session: the one set when it answers, else an Xvfb of our own.
session_display() {
  if [[ -n ${DISPLAY:-} ]] && timeout 10 xdpyinfo >/dev/null 2>&1; then return 0; fi
  local number_file=$SESSION_TMP/display
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  local xvfb=$!
  session_at_exit session_end_process "$xvfb"
  for _ in $(seq 100); do
    [[ -s $number_file ]] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s $number_file ]] || { say_session "Xvfb did not start"; return 1; }
  DISPLAY=:$(head -n 1 "$number_file")
  export DISPLAY
}

# Starts the prefix's persistent wine server (as USER when given) and boots the prefix if it has
# never been booted; the server is ended when this script exits.
session_boot_prefix() {
  local prefix=$WINEPREFIX as=()
  if [[ -n ${1:-} ]]; then prefix=$2 as=(runuser -u "$1" --); fi
  local env=(env WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="$WINEDLLOVERRIDES" DISPLAY="$DISPLAY")
  "${as[@]}" mkdir -p "$prefix"
  # A server left by an interrupted run would keep the old session's state.
  timeout 20 "${as[@]}" "${env[@]}" "$WINESERVER" -k 2>/dev/null || true
  if ! "${as[@]}" "${env[@]}" "$WINESERVER" -p; then say_session "no wine server for $prefix"; return 1; fi
  session_at_exit timeout 20 "${as[@]}" env WINEPREFIX="$prefix" "$WINESERVER" -k
  # Wine's own processes (services, devices) start with the first program and live as long as the
  # server: started here, they hold this file open rather than the output pipe of a test.
  local boot=() start=$SECONDS
  [[ -f $prefix/system.reg ]] || boot=(-i)
  if ! timeout 600 "${as[@]}" "${env[@]}" "$WINE" wineboot "${boot[@]}" </dev/null >"$SESSION_TMP/wineboot.out" 2>&1; then
    say_session "wineboot ${boot[*]} of $prefix failed or hung:"; tail -n 20 "$SESSION_TMP/wineboot.out" >&2
    return 1
  fi
  ((${#boot[@]})) && say_session "booted $prefix in $((SECONDS - start)) s"
  # Wine's windows are managed only where a window manager runs (see the top of this file).
  local managed=N
  session_has_window_manager && managed=Y
  if ! grep -q "^\"Managed\"=\"$managed\"" "$prefix/user.reg" 2>/dev/null &&
    ! "${as[@]}" "${env[@]}" "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$managed" /f \
      >"$SESSION_TMP/managed.out" 2>&1; then
    say_session "could not set Managed=$managed in $prefix:"; cat "$SESSION_TMP/managed.out" >&2
    return 1
  fi
  return 0
}

# A window manager that follows the desktop conventions announces itself on the root window.
session_has_window_manager() {
  timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The unprivileged user the tests that need Unix permissions run as (Wine as root ignores them),
# with a prefix and persistent server of its own for this build tree; sets TEST_USER_PREFIX.
TEST_USER=psswitch
session_test_user() {
  id -u "$TEST_USER" >/dev/null 2>&1 || useradd --create-home "$TEST_USER" || return 1
  local home
  home=$(getent passwd "$TEST_USER" | cut -d: -f6)
  TEST_USER_PREFIX=$home/wineprefix-$(printf '%s' "$WINEPREFIX" | md5sum | cut -c1-12)
  if [[ ${WINE_SESSION_USER_PREFIX:-} != "$TEST_USER_PREFIX" ]]; then
    session_boot_prefix "$TEST_USER" "$TEST_USER_PREFIX" || return 1
    export WINE_SESSION_USER_PREFIX=$TEST_USER_PREFIX
  fi
}

# --- Programs ------------------------------------------------------------------------------------

# Every wait's time-out is multiplied by SESSION_TIME_SCALE (default 1): the 32-bit VM emulates its
# processor in software and is several times slower. A time-out only tells a hang from a slow start.
SESSION_TIME_SCALE=${SESSION_TIME_SCALE:-1}
session_deadline() { echo $((SECONDS + $1 * SESSION_TIME_SCALE)); }

# start_program FOLDER [user]: starts FOLDER/PrivacySwitch.exe in the background (as the test user
# with "user"); its Wine output goes to FOLDER/wine.out. Sets PROGRAM_PID.
# PROGRAM_PID is the result, for the script that sourced this file.
# shellcheck disable=SC2034
start_program() {
  local folder=$1 as=()
  [[ ${2:-} == user ]] && as=(runuser -u "$TEST_USER" -- env DISPLAY="$DISPLAY" WINEPREFIX="$TEST_USER_PREFIX"
    WINEDEBUG="$WINEDEBUG" WINEDLLOVERRIDES="$WINEDLLOVERRIDES")
  (cd / && exec "${as[@]}" "$WINE" "$folder/PrivacySwitch.exe") >"$folder/wine.out" 2>&1 &
  PROGRAM_PID=$!
  PROGRAM_FOLDER=$folder
}

# wait_exit PID [SECONDS]: sets EXIT_CODE to the program's exit code, or "timeout" (and ends it).
# EXIT_CODE is the result, for the script that sourced this file.
# shellcheck disable=SC2034
wait_exit() {
  local pid=$1 seconds=${2:-30}
  local deadline
  deadline=$(session_deadline "$seconds")
  EXIT_CODE=timeout
  while ((SECONDS < deadline)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid"
      EXIT_CODE=$?
      return
    fi
    sleep 0.1
  done
  evidence "the program did not end within $((seconds * SESSION_TIME_SCALE)) s"
  kill "$pid" 2>/dev/null
}

# wait_window NAME [SECONDS]: waits for a visible top-level window named exactly NAME; echoes its id.
wait_window() {
  local name=$1 seconds=${2:-30} id
  local deadline
  deadline=$(session_deadline "$seconds")
  while ((SECONDS < deadline)); do
    id=$(timeout 10 xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  evidence "no window \"$name\" within $((seconds * SESSION_TIME_SCALE)) s"
  return 1
}

# wait_log FOLDER MESSAGE [SECONDS]: waits until FOLDER/record.log holds a line ending in MESSAGE.
wait_log() {
  local folder=$1 message=$2 seconds=${3:-30}
  local deadline
  deadline=$(session_deadline "$seconds")
  while ((SECONDS < deadline)); do
    grep -q -- "    ${message}"$'\r'"\$" "$folder/record.log" 2>/dev/null && return 0
    sleep 0.1
  done
  evidence "no \"$message\" in $folder/record.log within $((seconds * SESSION_TIME_SCALE)) s"
  return 1
}

# window_shown W: W exists and is mapped (a closed dialog that its program keeps is only hidden).
window_shown() { timeout 10 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# send_key_until_gone W KEY [SECONDS]: gives window W the focus, sends KEY once, waits until W is
# gone or hidden.
send_key_until_gone() {
  local window=$1 key=$2 seconds=${3:-20} sent=
  local deadline
  deadline=$(session_deadline "$seconds")
  while ((SECONDS < deadline)); do
    window_shown "$window" || return 0
    if [[ -z $sent ]]; then
      if [[ $(timeout 10 xdotool getwindowfocus 2>/dev/null) == "$window" ]]; then
        timeout 10 xdotool key "$key" && sent=yes
      else
        timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null
        continue
      fi
    fi
    sleep 0.1
  done
  evidence "window $window still there $((seconds * SESSION_TIME_SCALE)) s after ${sent:+it got }$key"
  return 1
}

# close_window W: alt+F4, as a user closes a window.
close_window() { send_key_until_gone "$1" alt+F4; }

# answer_box W: Return to a message box presses its default button.
answer_box() { send_key_until_gone "$1" Return; }

# window_frame W CLIENT_WIDTH CLIENT_HEIGHT: finds Wine's frame around W's client area of that size
# in W's X window: equal borders left, right and below, the caption above. Echoes and remembers
# "LEFT TOP" for click_at; fails when the X window cannot hold that client area in such a frame.
declare -gA SESSION_FRAMES=()
window_frame() {
  local window=$1 width=$2 height=$3 geometry outer_width outer_height side top
  geometry=$(timeout 10 xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
  outer_width=${geometry%x*} outer_height=${geometry#*x}
  [[ -n $geometry ]] || { say_session "no geometry for window $window"; return 1; }
  side=$(((outer_width - width) / 2))
  top=$((outer_height - height - side))
  # No frame at all where a window manager frames the window in an X window of its own.
  if ((outer_width - width != 2 * side || side < 0 || top < side || (top == side && side > 0))); then
    say_session "window $window is ${geometry}: no frame of a ${width}x${height} client area"
    return 1
  fi
  SESSION_FRAMES[$window]="$side $top"
  echo "$side $top"
}

# click_at W X Y: a left click at client coordinates X Y of window W (its frame found first by
# window_frame).
click_at() {
  local frame=${SESSION_FRAMES[$1]:-}
  [[ -n $frame ]] || { say_session "click_at: no frame known for window $1 (window_frame first)"; return 1; }
  timeout 10 xdotool mousemove --window "$1" $(($2 + ${frame% *})) $(($3 + ${frame#* })) click 1
}

# capture_window W FILE: an X window dump of W (one window at a time: a dump of the root shows
# Wine's windows black).
capture_window() { timeout 20 xwd -silent -id "$1" -out "$2"; }

# evidence WHAT: says what a failed wait found: the visible windows, the program's Wine output, and
# in EVIDENCE_DIR a capture of each window.
evidence() {
  local what=$1 window name n=0
  echo "EVIDENCE: $what" >&2
  for window in $(timeout 10 xdotool search --onlyvisible --name '' 2>/dev/null); do
    name=$(timeout 10 xdotool getwindowname "$window" 2>/dev/null)
    echo "  window $window: \"$name\"" >&2
    if [[ -n ${EVIDENCE_DIR:-} ]]; then
      mkdir -p "$EVIDENCE_DIR"
      n=$((n + 1))
      capture_window "$window" "$EVIDENCE_DIR/evidence-$(date +%H%M%S)-$n.xwd" 2>/dev/null
    fi
  done
  if [[ -n ${PROGRAM_FOLDER:-} && -s $PROGRAM_FOLDER/wine.out ]]; then
    echo "  Wine output of $PROGRAM_FOLDER:" >&2
    tail -n 15 "$PROGRAM_FOLDER/wine.out" | sed 's/^/    /' >&2
  fi
}

# A Windows path for a Unix one, as Wine maps the root to Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

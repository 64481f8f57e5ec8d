# shellcheck shell=bash
# Driving the programs of a Wine session (session.sh) and their X windows: start a program, wait
# for its end, a window or a line of its run log, send keys, click, capture.
#
# Results. A function prints what it returns (window=$(windows_wait_for About)); one that must run
# in the script's own shell, because it starts or reaps a process, fills the variable whose name
# the caller gives first (windows_start pid FOLDER, windows_wait_exit code "$pid"). None leaves a
# result in a global.
#
# Every wait is on a real condition, with a time-out (times SESSION_TIME_SCALE); a wait that runs
# out fails and leaves its evidence (evidence_show): the windows shown, their captures in
# EVIDENCE_DIR when that is set, and the Wine output of the programs not yet waited for.

windows_say() { echo "windows: $*" >&2; }

# windows_start PID_NAME FOLDER [user]: starts FOLDER/PrivacySwitch.exe in the background (as the
# test user with "user") and sets the variable PID_NAME to its process id; its Wine output goes to
# FOLDER/wine.out. It is ended when the script ends, unless windows_wait_exit or windows_stop reaped it.
windows_start() {
  # No local variable here: PID_NAME is the caller's, whatever its name.
  if [[ ${3:-} == user ]]; then
    (cd / && exec runuser -u "$TEST_USER" -- env DISPLAY="$DISPLAY" WINEPREFIX="$(session_user_prefix)" \
      WINEDEBUG="$WINEDEBUG" WINEDLLOVERRIDES="$WINEDLLOVERRIDES" "$WINE" "$2/PrivacySwitch.exe") >"$2/wine.out" 2>&1 &
  else
    (cd / && exec "$WINE" "$2/PrivacySwitch.exe") >"$2/wine.out" 2>&1 &
  fi
  cleanup_on_exit "program $!" cleanup_end_process "$!"
  evidence_watch "$!" "$2"
  printf -v "$1" '%s' "$!"
}

# windows_stop PID: ends a program of windows_start and reaps it.
windows_stop() {
  cleanup_end_process "$1"
  cleanup_done "program $1"
  evidence_unwatch "$1"
}

# windows_wait_exit CODE_NAME PID [SECONDS]: waits for process PID (a child of this shell) to end and sets
# the variable CODE_NAME to its exit code; after SECONDS (default 30) to "timeout", and ends it.
windows_wait_exit() {
  # No local variable here: CODE_NAME is the caller's, whatever its name.
  if cleanup_until_gone "$2" "${3:-30}"; then
    wait "$2"
    printf -v "$1" '%s' "$?"
    # Ended by a signal (Wine's server kills a process so): what it and the screen showed last.
    ((${!1} <= 128)) || evidence_show "the program was ended by signal $((${!1} - 128))"
  else
    evidence_show "the program did not end within $((${3:-30} * SESSION_TIME_SCALE)) s"
    evidence_backtraces "$(evidence_image "$2")"
    printf -v "$1" timeout
  fi
  windows_stop "$2"
}

# windows_wait_for NAME [SECONDS]: waits for a visible top-level window named exactly NAME; echoes its id.
windows_wait_for() {
  local name=$1 seconds=${2:-30} id
  local deadline
  deadline=$(cleanup_deadline "$seconds")
  while ((SECONDS < deadline)); do
    id=$(timeout 10 xdotool search --onlyvisible --name "^${name}\$" 2>/dev/null | head -n 1)
    [[ -n $id ]] && { echo "$id"; return 0; }
    sleep 0.1
  done
  evidence_show "no window \"$name\" within $((seconds * SESSION_TIME_SCALE)) s"
  return 1
}

# windows_wait_log FOLDER MESSAGE [SECONDS]: waits until FOLDER/record.log holds a line ending in MESSAGE.
windows_wait_log() {
  local folder=$1 message=$2 seconds=${3:-30}
  local deadline
  deadline=$(cleanup_deadline "$seconds")
  while ((SECONDS < deadline)); do
    grep -q -- "    ${message}"$'\r'"\$" "$folder/record.log" 2>/dev/null && return 0
    sleep 0.1
  done
  evidence_show "no \"$message\" in $folder/record.log within $((seconds * SESSION_TIME_SCALE)) s"
  return 1
}

# windows_shown W: W exists and is mapped (a closed dialog that its program keeps is only hidden).
windows_shown() { timeout 10 xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }

# windows_send_key_until_gone W KEY [SECONDS]: gives window W the focus, sends KEY once, waits until W is
# gone or hidden.
windows_send_key_until_gone() {
  local window=$1 key=$2 seconds=${3:-20} sent=
  local deadline
  deadline=$(cleanup_deadline "$seconds")
  while ((SECONDS < deadline)); do
    windows_shown "$window" || return 0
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
  evidence_show "window $window still there $((seconds * SESSION_TIME_SCALE)) s after ${sent:+it got }$key"
  return 1
}

# windows_close W: alt+F4, as a user closes a window.
windows_close() { windows_send_key_until_gone "$1" alt+F4; }

# windows_answer_box W: Return to a message box presses its default button.
windows_answer_box() { windows_send_key_until_gone "$1" Return; }

# windows_frame W CLIENT_WIDTH CLIENT_HEIGHT: finds Wine's frame around W's client area of that size
# in W's X window: equal borders left, right and below, the caption above. Prints "LEFT TOP", the
# FRAME that windows_click_at takes; fails when the X window cannot hold that client area in such a frame.
windows_frame() {
  local window=$1 width=$2 height=$3 geometry outer_width outer_height side top
  geometry=$(timeout 10 xdotool getwindowgeometry "$window" 2>/dev/null | sed -n 's/.*Geometry: //p')
  outer_width=${geometry%x*} outer_height=${geometry#*x}
  [[ -n $geometry ]] || { windows_say "no geometry for window $window"; return 1; }
  side=$(((outer_width - width) / 2))
  top=$((outer_height - height - side))
  # No frame at all where a window manager frames the window in an X window of its own.
  if ((outer_width - width != 2 * side || side < 0 || top < side || (top == side && side > 0))); then
    windows_say "window $window is ${geometry}: no frame of a ${width}x${height} client area" \
      "($(timeout 10 xdpyinfo 2>/dev/null | sed -n 's/^ *dimensions: *\([0-9x]*\).*/X screen \1/p'))"
    return 1
  fi
  echo "$side $top"
}

# windows_click_at W FRAME X Y: a left click at client coordinates X Y of window W, whose FRAME is what
# windows_frame printed for it.
windows_click_at() {
  [[ $2 =~ ^[0-9]+\ [0-9]+$ ]] || { windows_say "windows_click_at: no frame for window $1 [$2] (windows_frame's output)"; return 1; }
  timeout 10 xdotool mousemove --window "$1" $(($3 + ${2% *})) $(($4 + ${2#* })) click 1
}

# windows_capture W FILE: an X window dump of W (one window at a time: a dump of the root shows
# Wine's windows black).
windows_capture() { timeout 20 xwd -silent -id "$1" -out "$2"; }
# A Windows path for a Unix one, as Wine maps the root to Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

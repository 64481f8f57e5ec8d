# shellcheck shell=bash
# One Wine session for the scripts that run Windows programs, used by every suite and test entry:
#
#   source scripts/wine-session.sh
#   session_start                # the session's temporary folder and its clean-ups at exit (optional:
#                                # wine_session starts it when a script has not)
#   wine_session WINE PREFIX     # WINE: the loader (/usr/lib/wine/wine64 here, /usr/lib/wine/wine in
#                                # the 32-bit root); PREFIX: the build tree's Wine prefix
#
# It gives a display (an Xvfb of its own when none answers), the prefix (booted when it has no
# registry yet) and one persistent wine server for it, so that no start waits for a server to come
# up or go down. WINE, WINESERVER, WINEPREFIX and DISPLAY are exported for Wine and X.
#
# Results. A function prints what it returns (folder=$(session_folder app)); one that must run in
# the script's own shell, because it starts or reaps a process, fills the variable whose name the
# caller gives first (start_program pid FOLDER, wait_exit code "$pid"). None leaves a result in a
# global.
#
# Handing a session over. A script that runs others inside its own session (scripts/test.sh,
# tests/root32/suites.sh) says so on purpose, after its wine_session (and session_test_user):
#
#   WINE_SESSION=$(session_handover) && export WINE_SESSION
#
# WINE_SESSION lists the prefixes whose servers that session runs, separated by colons, its own
# first. A script started with it set joins that session: its first prefix serves in place of the
# one the script asks for (wine_session says so when the two differ), and the owner ends the
# servers. Nothing else makes a script join another's session.
#
# Clean-ups. Each resource (the temporary folder, an Xvfb, a wine server, a program started)
# registers one clean-up under a name of its own (session_on_exit NAME COMMAND...); when the script
# ends, by exit, at its end or on a signal such as SIGTERM, they run newest first. A clean-up is
# registered in the script's own shell: a subshell runs none of them.
#
# No window manager runs on the session's own Xvfb. Wine treats a captioned window as one that a
# window manager manages, and hiding it waits two seconds for that manager's answer; so where no
# window manager runs, every prefix of the session has the X11 driver's Managed=N (and Managed=Y on
# a desktop that has one). Each top-level window is then an X window of its own that holds Wine's
# frame and caption around the client area: window_frame finds the frame, and click_at takes client
# coordinates in it.
#
# The helpers below wait on real conditions (a window, a log line, a process end), each with a
# time-out; a wait that runs out fails and leaves its evidence: the windows shown, their captures
# in EVIDENCE_DIR when that is set, and the Wine output of the programs not yet waited for.
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
# Wine's channels with its errors on, for a program whose error output a failure shows
# (WINEDEBUG=$WINE_ERRORS_ON "$WINE" ...): one that Wine could not run then says why. A variable, not
# a function: a function started in the background would be a shell of its own, not the program.
export WINE_ERRORS_ON=fixme-all

# This file's own state, read by its functions only; set once, should a script source the file again.
if [[ -z ${_session_folder+set} ]]; then
  _session_folder=                         # the temporary folder, once session_start made it
  _session_prefixes=()                     # the prefixes whose servers run in this session
  _session_exit_names=()                   # the clean-ups' names, oldest first
  declare -gA _session_exit_commands=()    # each clean-up's command line, quoted for eval
  declare -gA _session_program_folders=()  # each program started and not yet reaped: its folder
  declare -gA _session_desktop_folders=()  # each prefix whose desktop is held: the holder's folder
fi

say_session() { echo "wine-session: $*" >&2; }

# --- The session's folder and clean-ups ---------------------------------------------------------

session_start() {
  [[ -n $_session_folder ]] && return 0
  _session_folder=$(mktemp -d /tmp/ps-tests.XXXXXX) || return 1
  chmod 755 "$_session_folder"  # the unprivileged test user works in folders inside it
  session_on_exit "temporary folder" rm -rf "$_session_folder"
  trap session_exit EXIT  # bash runs it on a signal that ends it, too
}

# session_folder NAME: prints the path of a fresh folder NAME.XXXXXX in the session's folder, which
# goes when the script ends.
session_folder() {
  [[ -n $_session_folder ]] || { say_session "session_folder: no session (session_start first)"; return 1; }
  mktemp -d "$_session_folder/$1.XXXXXX"
}

# session_on_exit NAME COMMAND [ARGUMENT...]: runs the command when the script ends, before the
# clean-ups registered earlier. A NAME registered again keeps its place and takes the new command.
session_on_exit() {
  local name=$1 command
  shift
  printf -v command '%q ' "$@"
  [[ -n ${_session_exit_commands[$name]+set} ]] || _session_exit_names+=("$name")
  _session_exit_commands[$name]=$command
}

# session_done NAME: drops the clean-up NAME, whose resource has gone.
session_done() {
  local name remaining=()
  [[ -n ${_session_exit_commands[$1]+set} ]] || return 0
  unset "_session_exit_commands[$1]"
  for name in "${_session_exit_names[@]}"; do [[ $name == "$1" ]] || remaining+=("$name"); done
  _session_exit_names=("${remaining[@]}")
}

session_exit() {
  local i name
  for ((i = ${#_session_exit_names[@]} - 1; i >= 0; i--)); do
    name=${_session_exit_names[i]}
    eval "${_session_exit_commands[$name]}" 2>/dev/null || say_session "the clean-up \"$name\" failed"
  done
  _session_exit_names=()
  _session_exit_commands=()
}

# session_end_process PID: ends a process this shell started (SIGTERM, SIGKILL after 10 s) and
# reaps it. A process that has ended, or a number that no longer names a child of this shell, is
# left alone.
session_end_process() {
  [[ $(ps -o ppid= -p "$1" 2>/dev/null) -eq $BASHPID ]] || { wait "$1" 2>/dev/null; return 0; }
  kill "$1" 2>/dev/null
  session_until_gone "$1" 10 || kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

# session_until_gone PID SECONDS: true once process PID has ended, false when it still runs after
# SECONDS (times SESSION_TIME_SCALE).
session_until_gone() {
  local deadline
  deadline=$(session_deadline "$2")
  while ((SECONDS < deadline)); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.1
  done
  ! kill -0 "$1" 2>/dev/null
}

# --- The session ---------------------------------------------------------------------------------

# wine_session WINE PREFIX: the session of PREFIX; the one handed over in WINE_SESSION; or, for a
# CTest entry that CTest gave one of the pool's displays (CTEST_RESOURCE_GROUP_0_DISPLAY), that
# display's Xvfb, prefix and server.
wine_session() {
  session_start || return 1
  export WINE=$1 WINESERVER WINEPREFIX
  WINESERVER=$(dirname "$WINE")/wineserver
  WINEPREFIX=$(realpath -m "$2")
  if [[ -n ${CTEST_RESOURCE_GROUP_0_DISPLAY:-} ]]; then
    session_join_display "$CTEST_RESOURCE_GROUP_0_DISPLAY"
    return
  fi
  if [[ -n ${WINE_SESSION:-} ]]; then
    IFS=: read -r -a _session_prefixes <<<"$WINE_SESSION"
    [[ ${_session_prefixes[0]} == "$WINEPREFIX" ]] ||
      say_session "in the session handed over (WINE_SESSION): its prefix ${_session_prefixes[0]} serves for $WINEPREFIX"
    WINEPREFIX=${_session_prefixes[0]}
    session_display
    return
  fi
  session_lock_prefix "$WINEPREFIX" || return 1
  session_display || return 1
  session_boot_prefix "$WINEPREFIX" || return 1
  _session_prefixes=("$WINEPREFIX")
}

# session_lock_prefix PREFIX: waits until no other script serves PREFIX, and holds it until this
# one ends: two sessions of one prefix would end each other's server. (CTest entries that each
# bring a session of their own, when ctest runs without the pool's resource file, take turns here.)
session_lock_prefix() {
  local lock
  mkdir -p "$(dirname "$1")" && exec {lock}>"$1.lock" || return 1
  if ! flock -w $((600 * SESSION_TIME_SCALE)) "$lock"; then
    say_session "another session has served $1 for $((600 * SESSION_TIME_SCALE)) s (its lock: $1.lock)"
    return 1
  fi
}

# session_handover: prints the value of WINE_SESSION that hands this session to the scripts its
# caller starts.
session_handover() {
  ((${#_session_prefixes[@]})) || { say_session "session_handover: no session (wine_session first)"; return 1; }
  local prefix
  for prefix in "${_session_prefixes[@]}"; do
    [[ $prefix != *:* ]] || { say_session "session_handover: a prefix with a colon cannot be handed over: $prefix"; return 1; }
  done
  (IFS=:; echo "${_session_prefixes[*]}")
}

# session_serves PREFIX: true when PREFIX's server runs in this session.
session_serves() {
  local prefix
  for prefix in "${_session_prefixes[@]}"; do [[ $prefix == "$1" ]] && return 0; done
  return 1
}

# A display for the session: the one set when it answers, else an Xvfb of our own.
session_display() {
  if [[ -n ${DISPLAY:-} ]] && timeout 10 xdpyinfo >/dev/null 2>&1; then return 0; fi
  session_xvfb DISPLAY || return 1
  export DISPLAY
}

# session_xvfb DISPLAY_NAME: starts an Xvfb of the session's, which ends with it, and sets the
# variable DISPLAY_NAME to its display (":N").
session_xvfb() {
  session_start || return 1
  # No local variable but these: DISPLAY_NAME is the caller's, whatever its name.
  local _number_file _xvfb
  _number_file=$(mktemp "$_session_folder/display.XXXXXX") || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$_number_file" >/dev/null 2>&1 &
  _xvfb=$!
  session_on_exit "Xvfb $_xvfb" session_end_process "$_xvfb"
  for _ in $(seq 100); do
    [[ -s $_number_file ]] && break
    kill -0 "$_xvfb" 2>/dev/null || break
    sleep 0.1
  done
  [[ -s $_number_file ]] || { say_session "Xvfb did not start"; return 1; }
  printf -v "$1" ':%s' "$(head -n 1 "$_number_file")"
}

# session_boot_prefix PREFIX [USER]: starts PREFIX's persistent wine server anew (as USER when
# given) and boots the prefix, from scratch when it has never been booted; the server is ended when
# the script ends. A server that a session handed over runs is that session's to restart.
session_boot_prefix() {
  session_start_server "$1" "$DISPLAY" "${2:-}" || return 1
  session_wineboot "$1" "$DISPLAY" "${2:-}" || return 1
  session_hold_desktop "$1" "$DISPLAY" "${2:-}" || return 1
  session_start_desktop "$1" "$DISPLAY" "${2:-}" || return 1
  session_desktop_up "$1" "$DISPLAY"
}

# session_wine_command PREFIX DISPLAY [USER]: prints, NUL-separated, what runs a Wine program of
# PREFIX on DISPLAY (as USER when given): runuser and env.
session_wine_command() {
  [[ -n ${3:-} ]] && printf '%s\0' runuser -u "$3" --
  printf '%s\0' env WINEPREFIX="$1" WINEDEBUG=-all WINEDLLOVERRIDES="$WINEDLLOVERRIDES" DISPLAY="$2"
}

# session_start_server PREFIX DISPLAY [USER]: starts PREFIX's persistent server anew; it is ended
# when the script ends.
session_start_server() {
  local prefix=$1 run=() as=()
  [[ -n ${3:-} ]] && as=(runuser -u "$3" --)
  if session_serves "$prefix" && [[ -z ${_session_exit_commands["wine server $prefix"]+set} ]]; then
    say_session "the server of $prefix is the session's that handed it over (WINE_SESSION): not restarted"
    return 1
  fi
  mapfile -d '' -t run < <(session_wine_command "$@")
  "${run[@]}" mkdir -p "$prefix"
  # A server left by an interrupted run would keep the old session's state.
  timeout 20 "${run[@]}" "$WINESERVER" -k 2>/dev/null || true
  if ! "${run[@]}" "$WINESERVER" -p; then say_session "no wine server for $prefix"; return 1; fi
  session_on_exit "wine server $prefix" session_end_server "$prefix" "${as[@]}"
}

# session_wineboot PREFIX DISPLAY [USER]: boots PREFIX, whose server runs, from scratch when it has
# never been booted, and gives its windows the X11 driver's Managed setting that suits DISPLAY.
# It starts nothing that outlives it but Wine's own processes: the pool runs several at once, each
# in a subshell.
session_wineboot() {
  local prefix=$1 run=() out
  mapfile -d '' -t run < <(session_wine_command "$@")
  out=$(mktemp "$_session_folder/wineboot.XXXXXX") || return 1
  # Wine's own processes (services, devices) start with the first program and live as long as the
  # server: started here, they hold this file open rather than the output pipe of a test.
  local boot=() start=$SECONDS
  [[ -f $prefix/system.reg ]] || boot=(-i)
  if ! timeout $((600 * SESSION_TIME_SCALE)) "${run[@]}" "$WINE" wineboot "${boot[@]}" </dev/null >"$out" 2>&1; then
    say_session "wineboot ${boot[*]} of $prefix failed or hung:"; tail -n 20 "$out" >&2
    return 1
  fi
  ((${#boot[@]})) && say_session "booted $prefix in $((SECONDS - start)) s"
  # Wine's windows are managed only where a window manager runs (see the top of this file).
  local managed=N
  DISPLAY=$2 session_has_window_manager && managed=Y
  if ! grep -q "^\"Managed\"=\"$managed\"" "$prefix/user.reg" 2>/dev/null &&
    ! "${run[@]}" "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$managed" /f \
      >"$out" 2>&1; then
    say_session "could not set Managed=$managed in $prefix:"; cat "$out" >&2
    return 1
  fi
}

# session_hold_desktop PREFIX DISPLAY [USER]: starts what keeps the prefix's desktop up for the
# session, as Windows keeps its desktop; session_start_desktop then starts the desktop, and
# session_desktop_up waits until it is up. (Three steps, so that the pool's desktops come up side
# by side.)
# Wine's desktop process (explorer) ends a second after the last program of the desktop, and a
# program's first window starts it anew and waits at most 10 s for it: where that runs out (a slow
# or loaded processor), the program has no window for its whole life ("Cannot create the window.
# Class does not exist."). Here a console program that never ends (cmd, reading a pipe no one
# writes to) is the desktop's user for the session, and the desktop process is started once and
# waited for: its windows, which it makes once it has made the desktop.
session_hold_desktop() {
  local prefix=$1 deadline folder holder pipe_end run=()
  mapfile -d '' -t run < <(session_wine_command "$@")
  # The boot's own desktop process ends a second after the boot, its last program.
  deadline=$(session_deadline 30)
  while [[ -n $(session_desktop_processes "$prefix") ]]; do
    ((SECONDS < deadline)) || { say_session "the boot's desktop process of $prefix did not end"; return 1; }
    sleep 0.1
  done
  folder=$(session_folder desktop) && mkfifo "$folder/pipe" || return 1
  exec {pipe_end}<>"$folder/pipe"  # read and write: opening it waits for no one, and cmd never reads an end
  "${run[@]}" "$WINE" cmd.exe <&"$pipe_end" >"$folder/cmd.out" 2>&1 &
  holder=$!
  exec {pipe_end}>&-
  session_on_exit "desktop holder $prefix" session_end_process "$holder"
  _session_desktop_folders[$prefix]=$folder
}

# session_start_desktop PREFIX DISPLAY [USER]: once the holder of session_hold_desktop runs, starts
# the prefix's desktop process.
session_start_desktop() {
  local prefix=$1 folder=${_session_desktop_folders[$1]:-} deadline run=()
  [[ -n $folder ]] || { say_session "session_start_desktop: no holder started for $prefix"; return 1; }
  mapfile -d '' -t run < <(session_wine_command "$@")
  # Its banner: it runs, and it is the desktop's user before the desktop process can count its users.
  deadline=$(session_deadline 60)
  until [[ -s $folder/cmd.out ]]; do
    ((SECONDS < deadline)) || { say_session "cmd, which holds the desktop of $prefix, did not start"; return 1; }
    sleep 0.1
  done
  "${run[@]}" "$WINE" explorer.exe /desktop </dev/null >"$folder/explorer.out" 2>&1 &
  session_on_exit "desktop $prefix" session_end_process "$!"
}

# session_desktop_up PREFIX DISPLAY: waits until the desktop that session_hold_desktop started for
# PREFIX shows its windows on DISPLAY.
session_desktop_up() {
  local prefix=$1 folder=${_session_desktop_folders[$1]:-} deadline desktop
  [[ -n $folder ]] || { say_session "session_desktop_up: no desktop started for $prefix"; return 1; }
  deadline=$(session_deadline 60)
  while ((SECONDS < deadline)); do
    for desktop in $(session_desktop_processes "$prefix"); do
      [[ -n $(DISPLAY=$2 timeout 10 xdotool search --pid "$desktop" --classname '^explorer\.exe$' 2>/dev/null) ]] && return 0
    done
    sleep 0.1
  done
  say_session "the desktop of $prefix did not come up within $((60 * SESSION_TIME_SCALE)) s:"
  cat "$folder/cmd.out" "$folder/explorer.out" >&2
  return 1
}

# session_desktop_processes PREFIX: prints the process ids of the prefix's desktop process.
session_desktop_processes() {
  local pid
  for pid in $(pgrep -f 'explorer\.exe /desktop$' 2>/dev/null); do
    # Quiet first: a process that ended since pgrep has no environment to open.
    tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$1" && echo "$pid"
  done
  return 0
}

# session_end_server PREFIX [COMMAND...]: ends PREFIX's wine server (COMMAND: runuser -u USER --).
session_end_server() {
  local prefix=$1
  shift
  timeout 20 "$@" env WINEPREFIX="$prefix" "$WINESERVER" -k
}

# A window manager that follows the desktop conventions announces itself on the root window.
session_has_window_manager() {
  timeout 10 xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

# The unprivileged user the tests that need Unix permissions run as (Wine as root ignores them).
TEST_USER=psswitch

# session_user_prefix: prints the test user's Wine prefix for the session's prefix, one per build
# tree, in the user's home.
session_user_prefix() {
  local home
  home=$(getent passwd "$TEST_USER" | cut -d: -f6)
  [[ -n $home ]] || { say_session "no user $TEST_USER"; return 1; }
  echo "$home/wineprefix-$(printf '%s' "$WINEPREFIX" | md5sum | cut -c1-12)"
}

# session_test_user: makes the test user when missing, and starts the persistent server of its
# prefix (session_user_prefix) unless it runs in this session already.
session_test_user() {
  id -u "$TEST_USER" >/dev/null 2>&1 || useradd --create-home "$TEST_USER" || return 1
  local prefix
  prefix=$(session_user_prefix) || return 1
  session_serves "$prefix" && return 0
  session_boot_prefix "$prefix" "$TEST_USER" || return 1
  _session_prefixes+=("$prefix")
}

# --- The display pool ---------------------------------------------------------------------------
# CTest entries that show windows run side by side, each on a display of its own (shows_windows()
# in CMakeLists.txt): an Xvfb, a copy of the session's booted prefix (and of the test user's), and
# a persistent server and a held desktop for it. No entry sees another's windows, keyboard focus
# or mouse, nor writes another's registry. The session's owner makes the pool once; CTest hands its
# displays out from the resource file, $WINE_POOL/resources.json (ctest --resource-spec-file), and
# an entry finds its own in CTEST_RESOURCE_GROUP_0_DISPLAY ("id:displayN,slots:1").

# session_pool_size: prints how many displays this machine has room for: one per core, as far as
# the free memory allows (an Xvfb, a wine server, a desktop and the entry's programs, 400 MB each,
# beside 2 GB for the rest).
session_pool_size() {
  local cores free_mb size
  cores=$(nproc)
  free_mb=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo)
  size=$(((free_mb - 2048) / 400))
  ((size > cores)) && size=$cores
  ((size < 1)) && size=1
  echo "$size"
}

# session_pool [SIZE]: makes SIZE displays (default: session_pool_size) for the session, which must
# be this script's own (wine_session, then session_test_user when the entries need the test user),
# and exports WINE_POOL, the folder of its resource file. The displays go when the script ends.
session_pool() {
  local size=${1:-$(session_pool_size)} base=$WINEPREFIX user_base="" pool k start=$SECONDS
  [[ -n ${_session_exit_commands["wine server $base"]+set} ]] ||
    { say_session "session_pool: the session of $base is not this script's own"; return 1; }
  session_serves "$(session_user_prefix 2>/dev/null)" && user_base=$(session_user_prefix)
  pool=$(session_folder pool) || return 1
  # The copies are made from the prefixes as their servers saved them: ended here, and started
  # again below with the displays'.
  session_end_server "$base"
  [[ -n $user_base ]] && session_end_server "$user_base" runuser -u "$TEST_USER" --
  local displays=() prefixes=() copies=()
  for ((k = 1; k <= size; k++)); do
    session_xvfb "displays[k]" || return 1
    prefixes[k]=$base.pool/display$k
  done
  rm -rf "$base.pool" && mkdir -p "$base.pool" || return 1
  session_on_exit "pool prefixes $base" rm -rf "$base.pool"
  for ((k = 1; k <= size; k++)); do
    session_prefix_copy "$base" "${prefixes[k]}" &
    copies+=($!)
    if [[ -n $user_base ]]; then
      session_on_exit "pool user prefix $k $base" rm -rf "$(WINEPREFIX=${prefixes[k]} session_user_prefix)"
      WINEPREFIX=${prefixes[k]} session_user_prefix_copy "$user_base" &
      copies+=($!)
    fi
  done
  for k in "${copies[@]}"; do wait "$k" || { say_session "could not copy the prefixes for the pool"; return 1; }; done

  # Every server first, then the boots side by side, then the desktops.
  local servers=("$base" "$DISPLAY" "") boots=() i
  [[ -n $user_base ]] && servers+=("$user_base" "$DISPLAY" "$TEST_USER")
  for ((k = 1; k <= size; k++)); do servers+=("${prefixes[k]}" "${displays[k]}" ""); done
  for ((i = 0; i < ${#servers[@]}; i += 3)); do session_start_server "${servers[@]:i:3}" || return 1; done
  for ((i = 0; i < ${#servers[@]}; i += 3)); do
    session_wineboot "${servers[@]:i:3}" &
    boots+=($!)
  done
  for k in "${boots[@]}"; do wait "$k" || return 1; done
  for ((i = 0; i < ${#servers[@]}; i += 3)); do session_hold_desktop "${servers[@]:i:3}" || return 1; done
  for ((i = 0; i < ${#servers[@]}; i += 3)); do session_start_desktop "${servers[@]:i:3}" || return 1; done
  for ((i = 0; i < ${#servers[@]}; i += 3)); do session_desktop_up "${servers[@]:i:2}" || return 1; done

  local resources=()
  for ((k = 1; k <= size; k++)); do
    printf 'DISPLAY=%s\nWINEPREFIX=%s\n' "${displays[k]}" "${prefixes[k]}" >"$pool/display$k.env"
    resources+=("{\"id\": \"display$k\", \"slots\": 1}")
  done
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"display": [%s]}]}\n' \
    "$(IFS=,; echo "${resources[*]}")" >"$pool/resources.json"
  export WINE_POOL=$pool
  say_session "a pool of $size displays in $((SECONDS - start)) s"
}

# session_user_prefix_copy FROM: copies the test user's prefix FROM to the one that
# session_user_prefix names for WINEPREFIX, as the user owns it.
session_user_prefix_copy() {
  local to
  to=$(session_user_prefix) || return 1
  rm -rf "$to" && session_prefix_copy "$1" "$to"
}

# session_prefix_copy FROM TO: a copy of the booted prefix FROM at TO, owned as FROM is. Wine's own
# DLLs and programs, nearly all of its 700 MB, are shared as hard links, which only a new version of
# Wine rewrites (and then in the prefix booted first); every other file is a copy of its own, which a
# program may rewrite in place.
session_prefix_copy() {
  local from=$1 to=$2
  cp -al "$from" "$to" || return 1
  (cd "$from" && find . -type f ! -path './drive_c/windows/system32/*' ! -path './drive_c/windows/syswow64/*' -print0 |
    xargs -0 -r cp -a --parents --remove-destination -t "$to")
}

# session_join_display GROUP: this entry's display of the pool, as CTest gave it
# (CTEST_RESOURCE_GROUP_0_DISPLAY: "id:displayN,slots:1"): its Xvfb, prefix and server.
session_join_display() {
  local id
  id=$(sed -n 's/^id:\([a-z0-9_]*\),.*/\1/p' <<<"$1")
  if [[ -z ${WINE_POOL:-} || -z $id || ! -f $WINE_POOL/$id.env ]]; then
    say_session "CTest gave this entry the display \"$1\", but no pool has it (WINE_POOL=${WINE_POOL:-}): run ctest in the session that made the pool, with its resource file"
    return 1
  fi
  DISPLAY=$(sed -n 's/^DISPLAY=//p' "$WINE_POOL/$id.env")
  WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$WINE_POOL/$id.env")
  export DISPLAY WINEPREFIX
  _session_prefixes=("$WINEPREFIX")
}

# --- Programs ------------------------------------------------------------------------------------

# Every wait's time-out is multiplied by SESSION_TIME_SCALE (default 1): the 32-bit VM emulates its
# processor in software and is several times slower. A time-out only tells a hang from a slow start.
SESSION_TIME_SCALE=${SESSION_TIME_SCALE:-1}
session_deadline() { echo $((SECONDS + $1 * SESSION_TIME_SCALE)); }

# start_program PID_NAME FOLDER [user]: starts FOLDER/PrivacySwitch.exe in the background (as the
# test user with "user") and sets the variable PID_NAME to its process id; its Wine output goes to
# FOLDER/wine.out. It is ended when the script ends, unless wait_exit or stop_program reaped it.
start_program() {
  # No local variable here: PID_NAME is the caller's, whatever its name.
  if [[ ${3:-} == user ]]; then
    (cd / && exec runuser -u "$TEST_USER" -- env DISPLAY="$DISPLAY" WINEPREFIX="$(session_user_prefix)" \
      WINEDEBUG="$WINEDEBUG" WINEDLLOVERRIDES="$WINEDLLOVERRIDES" "$WINE" "$2/PrivacySwitch.exe") >"$2/wine.out" 2>&1 &
  else
    (cd / && exec "$WINE" "$2/PrivacySwitch.exe") >"$2/wine.out" 2>&1 &
  fi
  session_on_exit "program $!" session_end_process "$!"
  _session_program_folders[$!]=$2
  printf -v "$1" '%s' "$!"
}

# stop_program PID: ends a program of start_program and reaps it.
stop_program() {
  session_end_process "$1"
  session_done "program $1"
  unset "_session_program_folders[$1]"
}

# wait_exit CODE_NAME PID [SECONDS]: waits for process PID (a child of this shell) to end and sets
# the variable CODE_NAME to its exit code; after SECONDS (default 30) to "timeout", and ends it.
wait_exit() {
  # No local variable here: CODE_NAME is the caller's, whatever its name.
  if session_until_gone "$2" "${3:-30}"; then
    wait "$2"
    printf -v "$1" '%s' "$?"
  else
    evidence "the program did not end within $((${3:-30} * SESSION_TIME_SCALE)) s"
    session_backtraces "$(session_image "$2")"
    printf -v "$1" timeout
  fi
  stop_program "$2"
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
# in W's X window: equal borders left, right and below, the caption above. Prints "LEFT TOP", the
# FRAME that click_at takes; fails when the X window cannot hold that client area in such a frame.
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
  echo "$side $top"
}

# click_at W FRAME X Y: a left click at client coordinates X Y of window W, whose FRAME is what
# window_frame printed for it.
click_at() {
  [[ $2 =~ ^[0-9]+\ [0-9]+$ ]] || { say_session "click_at: no frame for window $1 [$2] (window_frame's output)"; return 1; }
  timeout 10 xdotool mousemove --window "$1" $(($3 + ${2% *})) $(($4 + ${2#* })) click 1
}

# capture_window W FILE: an X window dump of W (one window at a time: a dump of the root shows
# Wine's windows black).
capture_window() { timeout 20 xwd -silent -id "$1" -out "$2"; }

# evidence WHAT: says what a failed wait found: the visible windows, the Wine output of the programs
# not yet reaped, and in EVIDENCE_DIR a capture of each window.
evidence() {
  local what=$1 window name n=0 pid folder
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
  for pid in "${!_session_program_folders[@]}"; do
    folder=${_session_program_folders[$pid]}
    [[ -s $folder/wine.out ]] || continue
    echo "  Wine output of $folder:" >&2
    tail -n 15 "$folder/wine.out" | sed 's/^/    /' >&2
  done
}

# session_backtraces IMAGE...: where every thread of the prefix's processes run from IMAGEs
# (PrivacySwitch.exe ...) waits, as Wine's debugger reads it: the evidence of a hang. The debugger
# attaches to each process of the prefix in turn, and lets it run on.
session_backtraces() {
  [[ -n ${1:-} ]] || return 0  # no program of Wine's to read
  echo "  where the threads of $* wait:" >&2
  timeout $((60 * SESSION_TIME_SCALE)) "$WINE" winedbg --command "bt all" </dev/null 2>&1 |
    awk -v images="$*" '
      BEGIN { n = split(images, image, " ") }
      /^Backtracing for thread/ { shown = 0; for (i = 1; i <= n; i++) if (index($0, "\\" image[i] "):")) shown = 1 }
      shown' | sed 's/^/    /' >&2
}

# session_image PID: the file name of the program that Wine process PID runs (Wine makes that
# program's path the process's first argument); nothing for a process that is not one of Wine's.
session_image() {
  local program
  program=$(tr '\0' '\n' 2>/dev/null </proc/"$1"/cmdline | head -n 1)
  program=${program##*[/\\]}
  [[ ${program,,} == *.exe ]] && echo "$program"
}

# A Windows path for a Unix one, as Wine maps the root to Z:.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

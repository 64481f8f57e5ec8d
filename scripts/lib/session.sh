# shellcheck shell=bash
# The Wine session: a display, the build tree's Wine prefix and its persistent wine server, for the
# scripts that run Windows programs (with cleanup.sh, windows.sh and evidence.sh: scripts source
# them together through scripts/wine-session.sh).
#
#   session_open WINE PREFIX     # WINE: the loader (/usr/lib/wine/wine64 here, /usr/lib/wine/wine in
#                                # the 32-bit root); PREFIX: the build tree's Wine prefix
#
# It gives a display (an Xvfb of its own when none answers), the prefix (booted when it has no
# registry yet) and one persistent wine server for it, so that no start waits for a server to come
# up or go down. WINE, WINESERVER, WINEPREFIX and DISPLAY are exported for Wine and X. Each resource
# registers its clean-up (cleanup_on_exit), and goes when the script ends.
#
# Handing a session over. A script that runs others inside its own session (scripts/test.sh,
# tests/root32/suites.sh) says so on purpose, after its session_open (and session_test_user):
#
#   WINE_SESSION=$(session_handover) && export WINE_SESSION
#
# WINE_SESSION lists the prefixes whose servers that session runs, separated by colons, its own
# first. A script started with it set joins that session: its first prefix serves in place of the
# one the script asks for (session_open says so when the two differ), and the owner ends the
# servers. Nothing else makes a script join another's session.
#
# No window manager runs on the session's own Xvfb. Wine treats a captioned window as one that a
# window manager manages, and hiding it waits two seconds for that manager's answer; so where no
# window manager runs, every prefix of the session has the X11 driver's Managed=N (and Managed=Y on
# a desktop that has one). Each top-level window is then an X window of its own that holds Wine's
# frame and caption around the client area (windows_frame, windows_click_at).
#
# Wine's menu builder stays off (winemenubuilder.exe=d). A prefix's boot starts it, and it would
# mirror the installers' shortcuts into this machine's own menus; worse, it runs without a display
# driver. Where it asks for the screen before the desktop process has its driver (a slow or loaded
# processor: every run in a guest of 2 processors beside the builds), Wine records its made-up
# 1024 x 768 monitor for the prefix, and every program of the session sees that screen, not the X
# screen: windows larger than it are held to it.
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# Wine's channels with its errors on, for a program whose error output a failure shows
# (WINEDEBUG=$WINE_ERRORS_ON "$WINE" ...): one that Wine could not run then says why. A variable, not
# a function: a function started in the background would be a shell of its own, not the program.
export WINE_ERRORS_ON=fixme-all

# The unprivileged user the tests that need Unix permissions run as (Wine as root ignores them).
TEST_USER=psswitch

# This file's own state, read by its functions only; set once, should a script source the file again.
if [[ -z ${_session_prefixes+set} ]]; then
  _session_prefixes=()                     # the prefixes whose servers run in this session
  declare -gA _session_desktop_folders=()  # each prefix whose desktop is held: the holder's folder
fi

session_say() { echo "wine-session: $*" >&2; }

# --- The session ---------------------------------------------------------------------------------

# session_open WINE PREFIX: the session of PREFIX; the one handed over in WINE_SESSION; or, for a
# CTest entry that CTest gave one of the pool's displays (CTEST_RESOURCE_GROUP_0_DISPLAY), that
# display's Xvfb, prefix and server.
session_open() {
  cleanup_start || return 1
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
      session_say "in the session handed over (WINE_SESSION): its prefix ${_session_prefixes[0]} serves for $WINEPREFIX"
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
    session_say "another session has served $1 for $((600 * SESSION_TIME_SCALE)) s (its lock: $1.lock)"
    return 1
  fi
}

# session_handover: prints the value of WINE_SESSION that hands this session to the scripts its
# caller starts.
session_handover() {
  ((${#_session_prefixes[@]})) || { session_say "session_handover: no session (session_open first)"; return 1; }
  local prefix
  for prefix in "${_session_prefixes[@]}"; do
    [[ $prefix != *:* ]] || { session_say "session_handover: a prefix with a colon cannot be handed over: $prefix"; return 1; }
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
  cleanup_start || return 1
  # No local variable but these: DISPLAY_NAME is the caller's, whatever its name.
  local _number_file _xvfb
  _number_file=$(cleanup_file display) || return 1
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$_number_file" >/dev/null 2>&1 &
  _xvfb=$!
  cleanup_on_exit "Xvfb $_xvfb" cleanup_end_process "$_xvfb"
  for _ in $(seq 100); do
    [[ -s $_number_file ]] && break
    cleanup_child_runs "$_xvfb" || break
    sleep 0.1
  done
  [[ -s $_number_file ]] || { session_say "Xvfb did not start"; return 1; }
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
  if session_serves "$prefix" && ! cleanup_registered "wine server $prefix"; then
    session_say "the server of $prefix is the session's that handed it over (WINE_SESSION): not restarted"
    return 1
  fi
  mapfile -d '' -t run < <(session_wine_command "$@")
  "${run[@]}" mkdir -p "$prefix"
  # A server left by an interrupted run would keep the old session's state.
  timeout 20 "${run[@]}" "$WINESERVER" -k 2>/dev/null || true
  if ! "${run[@]}" "$WINESERVER" -p; then session_say "no wine server for $prefix"; return 1; fi
  cleanup_on_exit "wine server $prefix" session_end_server "$prefix" "${as[@]}"
}

# session_wineboot PREFIX DISPLAY [USER]: boots PREFIX, whose server runs, from scratch when it has
# never been booted, and gives its windows the X11 driver's Managed setting that suits DISPLAY.
# It starts nothing that outlives it but Wine's own processes: the pool runs several at once, each
# in a subshell.
session_wineboot() {
  local prefix=$1 run=() out
  mapfile -d '' -t run < <(session_wine_command "$@")
  out=$(cleanup_file wineboot) || return 1
  # Wine's own processes (services, devices) start with the first program and live as long as the
  # server: started here, they hold this file open rather than the output pipe of a test.
  local boot=() start=$SECONDS
  [[ -f $prefix/system.reg ]] || boot=(-i)
  # With Wine's errors on: a boot that fails says why, or at least how it ended and when.
  timeout $((600 * SESSION_TIME_SCALE)) "${run[@]}" env WINEDEBUG="$WINE_ERRORS_ON" "$WINE" wineboot "${boot[@]}" \
    </dev/null >"$out" 2>&1
  local code=$?
  if ((code != 0)); then
    session_say "wineboot ${boot[*]} of $prefix ended with $code after $((SECONDS - start)) s (124: it hung):"
    tail -n 20 "$out" >&2
    return 1
  fi
  ((${#boot[@]})) && session_say "booted $prefix in $((SECONDS - start)) s"
  # Wine's windows are managed only where a window manager runs (see the top of this file).
  local managed=N
  DISPLAY=$2 session_has_window_manager && managed=Y
  if ! grep -q "^\"Managed\"=\"$managed\"" "$prefix/user.reg" 2>/dev/null &&
    ! "${run[@]}" "$WINE" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d "$managed" /f \
      >"$out" 2>&1; then
    session_say "could not set Managed=$managed in $prefix:"; cat "$out" >&2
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
  deadline=$(cleanup_deadline 30)
  while [[ -n $(session_desktop_processes "$prefix") ]]; do
    ((SECONDS < deadline)) || { session_say "the boot's desktop process of $prefix did not end"; return 1; }
    sleep 0.1
  done
  folder=$(cleanup_folder desktop) && mkfifo "$folder/pipe" || return 1
  exec {pipe_end}<>"$folder/pipe"  # read and write: opening it waits for no one, and cmd never reads an end
  "${run[@]}" "$WINE" cmd.exe <&"$pipe_end" >"$folder/cmd.out" 2>&1 &
  holder=$!
  exec {pipe_end}>&-
  cleanup_on_exit "desktop holder $prefix" cleanup_end_process "$holder"
  _session_desktop_folders[$prefix]=$folder
}

# session_start_desktop PREFIX DISPLAY [USER]: once the holder of session_hold_desktop runs, starts
# the prefix's desktop process.
session_start_desktop() {
  local prefix=$1 folder=${_session_desktop_folders[$1]:-} deadline run=()
  [[ -n $folder ]] || { session_say "session_start_desktop: no holder started for $prefix"; return 1; }
  mapfile -d '' -t run < <(session_wine_command "$@")
  # Its banner: it runs, and it is the desktop's user before the desktop process can count its users.
  deadline=$(cleanup_deadline 60)
  until [[ -s $folder/cmd.out ]]; do
    ((SECONDS < deadline)) || { session_say "cmd, which holds the desktop of $prefix, did not start"; return 1; }
    sleep 0.1
  done
  "${run[@]}" "$WINE" explorer.exe /desktop </dev/null >"$folder/explorer.out" 2>&1 &
  cleanup_on_exit "desktop $prefix" cleanup_end_process "$!"
}

# session_desktop_up PREFIX DISPLAY: waits until the desktop that session_hold_desktop started for
# PREFIX shows its windows on DISPLAY.
session_desktop_up() {
  local prefix=$1 folder=${_session_desktop_folders[$1]:-} deadline desktop
  [[ -n $folder ]] || { session_say "session_desktop_up: no desktop started for $prefix"; return 1; }
  deadline=$(cleanup_deadline 60)
  while ((SECONDS < deadline)); do
    for desktop in $(session_desktop_processes "$prefix"); do
      [[ -n $(DISPLAY=$2 timeout 10 xdotool search --pid "$desktop" --classname '^explorer\.exe$' 2>/dev/null) ]] && return 0
    done
    sleep 0.1
  done
  session_say "the desktop of $prefix did not come up within $((60 * SESSION_TIME_SCALE)) s:"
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


# session_user_prefix: prints the test user's Wine prefix for the session's prefix, one per build
# tree, in the user's home.
session_user_prefix() {
  local home
  home=$(getent passwd "$TEST_USER" | cut -d: -f6)
  [[ -n $home ]] || { session_say "no user $TEST_USER"; return 1; }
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
# displays out from the resource file, $WINE_POOL/resources.json, which each ctest run is given, and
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

# session_open_pool WINE PREFIX SIZE [BOOT_CACHE]: the session of a script that runs a CTest list
# (the test command's wine64 service, the 32-bit job, the coverage run): PREFIX (as session_open
# has it), the test user's prefix (as session_test_user has it) and a pool of SIZE displays
# (session_pool_size: as many as fit), and exports WINE_POOL, the folder of the pool's resource
# file. Everything goes when the script ends. BOOT_CACHE, a folder, keeps the two prefixes as first
# booted (session_boot_cache_*): a later session whose prefixes were never booted starts from them.
# Each step runs side by side over every prefix, since a boot costs minutes in the emulated VM: a
# prefix never booted is booted from scratch, with the test user's, and its server ended, which
# saves its registry to copy; then each display's copy is made, and every server, boot and desktop
# comes up at once.
session_open_pool() {
  local size=$3 base user_base pool k i start=$SECONDS
  [[ -z ${WINE_SESSION:-} && -z ${CTEST_RESOURCE_GROUP_0_DISPLAY:-} ]] ||
    { session_say "session_open_pool: only a session of its own has a pool (WINE_SESSION is set)"; return 1; }
  cleanup_start || return 1
  export WINE=$1 WINESERVER WINEPREFIX
  WINESERVER=$(dirname "$WINE")/wineserver
  WINEPREFIX=$(realpath -m "$2")
  base=$WINEPREFIX
  session_lock_prefix "$base" || return 1
  session_display || return 1
  id -u "$TEST_USER" >/dev/null 2>&1 || useradd --create-home "$TEST_USER" || return 1
  user_base=$(session_user_prefix) || return 1

  local fresh=() cache=${4:-} key=
  [[ -f $base/system.reg ]] || fresh+=("$base" "$DISPLAY" "")
  [[ -f $user_base/system.reg ]] || fresh+=("$user_base" "$DISPLAY" "$TEST_USER")
  if [[ -n $cache && ${#fresh[@]} -eq 6 ]]; then
    key=$(session_boot_cache_key) || return 1
    session_boot_cache_restore "$cache/$key" "$base" "$user_base" && fresh=()
  fi
  session_boot_side_by_side "${fresh[@]}" || return 1
  # Their servers end, which saves the registries that the copies are made from.
  for ((i = 0; i < ${#fresh[@]}; i += 3)); do
    if [[ -n ${fresh[i + 2]} ]]; then
      session_end_server "${fresh[i]}" runuser -u "${fresh[i + 2]}" --
    else
      session_end_server "${fresh[i]}"
    fi
  done

  local keeper=
  if [[ -n $key && ${#fresh[@]} -eq 6 ]]; then
    session_boot_cache_store "$cache" "$key" "$base" "$user_base" &
    keeper=$!
  fi

  pool=$(cleanup_folder pool) || return 1
  local displays=() prefixes=() copy_jobs=()
  for ((k = 1; k <= size; k++)); do
    session_xvfb "displays[k]" || return 1
    prefixes[k]=$base.pool/display$k
  done
  rm -rf "$base.pool" && mkdir -p "$base.pool" || return 1
  cleanup_on_exit "pool prefixes $base" rm -rf "$base.pool"
  for ((k = 1; k <= size; k++)); do
    session_prefix_copy "$base" "${prefixes[k]}" &
    copy_jobs+=($!)
    cleanup_on_exit "pool user prefix $k $base" rm -rf "$(WINEPREFIX=${prefixes[k]} session_user_prefix)"
    WINEPREFIX=${prefixes[k]} session_user_prefix_copy "$user_base" &
    copy_jobs+=($!)
  done
  for k in "${copy_jobs[@]}"; do wait "$k" || { session_say "could not copy the prefixes for the pool"; return 1; }; done

  # The two prefixes are kept before their servers run again. A cache that could not be kept costs
  # the next run its boot, not this one its verdict.
  [[ -z $keeper ]] || wait "$keeper" || session_say "the booted prefixes were not kept in $cache"
  # Every server first, then the boots side by side, then the desktops.
  local servers=("$base" "$DISPLAY" "" "$user_base" "$DISPLAY" "$TEST_USER")
  for ((k = 1; k <= size; k++)); do servers+=("${prefixes[k]}" "${displays[k]}" ""); done
  session_boot_side_by_side "${servers[@]}" || return 1
  for ((i = 0; i < ${#servers[@]}; i += 3)); do session_hold_desktop "${servers[@]:i:3}" || return 1; done
  for ((i = 0; i < ${#servers[@]}; i += 3)); do session_start_desktop "${servers[@]:i:3}" || return 1; done
  for ((i = 0; i < ${#servers[@]}; i += 3)); do session_desktop_up "${servers[@]:i:2}" || return 1; done
  _session_prefixes=("$base" "$user_base")

  local resources=()
  for ((k = 1; k <= size; k++)); do
    printf 'DISPLAY=%s\nWINEPREFIX=%s\n' "${displays[k]}" "${prefixes[k]}" >"$pool/display$k.env"
    resources+=("{\"id\": \"display$k\", \"slots\": 1}")
  done
  printf '{"version": {"major": 1, "minor": 0}, "local": [{"display": [%s]}]}\n' \
    "$(IFS=,; echo "${resources[*]}")" >"$pool/resources.json"
  export WINE_POOL=$pool
  session_say "the session, the test user's and a pool of $size displays in $((SECONDS - start)) s"
}

# --- The booted prefixes kept ---------------------------------------------------------------
# A prefix's first boot (wineboot -i) makes the same prefix every time for one Wine, this session's
# boot and one test user, and takes the emulated VM minutes. So the pool's owner may keep the two
# prefixes as first booted, as tar files in a folder named after what made them; a later session
# unpacks them in their place. A prefix holds no path of its own (its drives are relative links,
# and its copies on the pool's displays work so already), so another clone's session may use them.

# session_boot_cache_key: prints the name of the kept prefixes that this session would boot: a hash
# of the Wine program and its version, the test user, the DLLs the session keeps off, the code
# that boots them and the code that packs them.
session_boot_cache_key() {
  local version
  version=$("$WINE" --version 2>/dev/null) || { session_say "no Wine version from $WINE"; return 1; }
  { echo "$WINE $version $TEST_USER $WINEDLLOVERRIDES"; declare -f session_wineboot session_wine_command session_boot_cache_tar; } |
    sha256sum | cut -c1-16
}

# session_boot_cache_restore KEPT PREFIX USER_PREFIX: unpacks KEPT's two prefixes, where KEPT holds
# both; fails, leaving neither prefix, where it does not.
session_boot_cache_restore() {
  local kept=$1 prefix=$2 user_prefix=$3 start=$SECONDS
  [[ -f $kept/prefix.tar && -f $kept/prefix.tar.wine && -f $kept/user.tar && -f $kept/user.tar.wine ]] || return 1
  if mkdir -p "$prefix" && session_boot_cache_untar "$kept/prefix.tar" "$prefix" &&
    mkdir -p "$user_prefix" && session_boot_cache_untar "$kept/user.tar" "$user_prefix" "$TEST_USER"; then
    session_say "the prefixes as first booted came from $kept in $((SECONDS - start)) s"
    return 0
  fi
  session_say "the prefixes kept in $kept did not unpack: booting them anew"
  rm -rf "$prefix" "$user_prefix"
  return 1
}

# session_boot_cache_store CACHE KEY PREFIX USER_PREFIX: keeps the two prefixes, just booted and
# their servers ended, as CACHE/KEY, in one rename, so that a session finds them whole or not at
# all; drops what other Wine versions or boots left. Reads the prefixes while they stay as booted:
# the caller starts their servers again only once this has copied them.
session_boot_cache_store() {
  local cache=$1 key=$2 prefix=$3 user_prefix=$4 new start=$SECONDS
  new=$(mktemp -d "$cache/.$key.XXXXXX") || return 1
  # Kept ones of the same name that did not unpack go aside first, in one rename too.
  if session_boot_cache_tar "$prefix" "$new/prefix.tar" && session_boot_cache_tar "$user_prefix" "$new/user.tar" &&
    { [[ ! -d $cache/$key ]] || mv -T "$cache/$key" "$new.old"; } && mv -T "$new" "$cache/$key"; then
    find "$cache" -mindepth 1 -maxdepth 1 ! -name "$key" ! -name ".$key.*" -exec rm -rf {} +
    rm -rf "$new.old"
    session_say "kept the prefixes as first booted in $cache/$key in $((SECONDS - start)) s"
    return 0
  fi
  rm -rf "$new" "$new.old"
  return 1
}

# session_wine_dll_folders: prints the folders of Wine's own DLLs and programs, which a prefix's
# system folders hold copies of.
session_wine_dll_folders() {
  local folder
  for folder in /usr/lib/*/wine/*-windows; do [[ -d $folder ]] && echo "$folder"; done
  return 0
}

# session_boot_cache_tar PREFIX FILE: PREFIX as a tar file, but for the DLLs and programs of its
# system folders that are Wine's own files byte for byte (nearly all its 600 MB), which FILE.wine
# names instead: "FOLDER<tab>WINE_FOLDER<tab>NAME" lines, for session_boot_cache_untar to copy back.
# The pool's copies are made meanwhile: they read the prefix and hard-link its DLLs, which changes
# their link count and so their status time; tar says "file changed as we read it" and ends with 1
# where no byte changed, and no other warning is taken.
session_boot_cache_tar() {
  local prefix=$1 file=$2 folder wine_folder line name errors code=0
  : >"$file.wine" || return 1
  for folder in drive_c/windows/system32 drive_c/windows/syswow64; do
    [[ -d $prefix/$folder ]] || continue
    while IFS= read -r wine_folder; do
      # One diff for the whole folder: "Files PREFIX/FOLDER/NAME and WINE_FOLDER/NAME are identical".
      while IFS= read -r line; do
        [[ $line == "Files $prefix/$folder/"*" are identical" ]] || continue
        name=${line#"Files $prefix/$folder/"}
        name=${name%% and *}
        [[ $line == *" and $wine_folder/$name are identical" ]] && printf '%s\t%s\t%s\n' "$folder" "$wine_folder" "$name"
      done < <(diff -qs "$prefix/$folder" "$wine_folder" 2>/dev/null) >>"$file.wine"
    done < <(session_wine_dll_folders)
  done
  errors=$(cut -f1,3 --output-delimiter=/ "$file.wine" | sed 's|^|./|' |
    tar -C "$prefix" --warning=no-file-changed --no-wildcards --exclude-from=- -cf "$file" . 2>&1) || code=$?
  [[ -z $errors ]] || echo "$errors" >&2
  [[ $code == 0 || ($code == 1 && -z $errors) ]]
}

# session_boot_cache_untar FILE PREFIX [OWNER]: unpacks session_boot_cache_tar's FILE into PREFIX
# (owned by OWNER when given) and puts back the Wine files that FILE.wine names, one cp for each
# pair of folders: hard links to Wine's own, where both lie on one file system, as the pool's copies
# share them (only a new version of Wine rewrites them, and that makes another key); they stay
# Wine's, owned as Wine's folder is, readable by all.
session_boot_cache_untar() {
  local file=$1 prefix=$2 owner=${3:-} folder wine_folder name pair names=()
  local -A pairs=()
  tar -C "$prefix" -xf "$file" || return 1
  [[ -z $owner ]] || chown -R "$owner:" "$prefix" || return 1
  while IFS=$'\t' read -r folder wine_folder name; do
    pairs["$folder"$'\t'"$wine_folder"]+=$wine_folder/$name$'\n'
  done <"$file.wine"
  for pair in "${!pairs[@]}"; do
    mapfile -t names <<<"${pairs[$pair]%$'\n'}"
    cp -l -t "$prefix/${pair%%$'\t'*}" "${names[@]}" 2>/dev/null || cp -f -t "$prefix/${pair%%$'\t'*}" "${names[@]}" || return 1
  done
}

# session_boot_side_by_side PREFIX DISPLAY USER...: starts the server of each prefix (given as
# triples, USER "" for this one), then boots them all at once.
session_boot_side_by_side() {
  local i boots=() boot
  for ((i = 1; i <= $#; i += 3)); do session_start_server "${@:i:3}" || return 1; done
  for ((i = 1; i <= $#; i += 3)); do
    session_wineboot "${@:i:3}" &
    boots+=($!)
  done
  for boot in "${boots[@]}"; do wait "$boot" || return 1; done
}

# session_user_prefix_copy FROM: copies the test user's prefix FROM to the one that
# session_user_prefix names for WINEPREFIX, as the user owns it.
session_user_prefix_copy() {
  local to
  to=$(session_user_prefix) || return 1
  rm -rf "$to" && session_prefix_copy "$1" "$to"
}

# session_prefix_copy FROM TO: a copy of the booted prefix FROM at TO, owned as FROM is. Wine's own
# files, nearly all of its 700 MB, are shared as hard links, which only a new version of Wine
# rewrites (and then in the prefix booted first): its system folders, and its libraries, programs,
# national-language tables and theme elsewhere (winsxs, Program Files: another 65 MB). Every other
# file is a copy of its own, which a program may rewrite in place (the registry, win.ini).
session_prefix_copy() {
  local from=$1 to=$2
  cp -al "$from" "$to" || return 1
  (cd "$from" && find . -type f ! -path './drive_c/windows/system32/*' ! -path './drive_c/windows/syswow64/*' \
    ! -iname '*.dll' ! -iname '*.exe' ! -iname '*.ds' ! -iname '*.nls' ! -iname '*.msstyles' -print0 |
    xargs -0 -r cp -a --parents --remove-destination -t "$to")
}

# session_join_display GROUP: this entry's display of the pool, as CTest gave it
# (CTEST_RESOURCE_GROUP_0_DISPLAY: "id:displayN,slots:1"): its Xvfb, prefix and server.
session_join_display() {
  local id
  id=$(sed -n 's/^id:\([a-z0-9_]*\),.*/\1/p' <<<"$1")
  if [[ -z ${WINE_POOL:-} || -z $id || ! -f $WINE_POOL/$id.env ]]; then
    session_say "CTest gave this entry the display \"$1\", but no pool has it (WINE_POOL=${WINE_POOL:-}): run ctest in the session that made the pool, with its resource file"
    return 1
  fi
  DISPLAY=$(sed -n 's/^DISPLAY=//p' "$WINE_POOL/$id.env")
  WINEPREFIX=$(sed -n 's/^WINEPREFIX=//p' "$WINE_POOL/$id.env")
  export DISPLAY WINEPREFIX
  _session_prefixes=("$WINEPREFIX")
}

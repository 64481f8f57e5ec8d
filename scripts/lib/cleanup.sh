# shellcheck shell=bash
# The clean-up registry: what a script leaves behind goes when it ends, however it ends.
#
#   source scripts/lib/cleanup.sh
#   cleanup_start                         # the script's temporary folder, and the registry run at exit
#   cleanup_on_exit NAME COMMAND...       # runs COMMAND when the script ends, newest first
#   folder=$(cleanup_folder NAME)         # a fresh folder that goes when the script ends
#   cleanup_end_process PID               # ends a child of this shell, and reaps it
#   cleanup_child_runs PID                # true while PID is a child of this shell that runs
#   cleanup_process_fields FIELDS PID     # the fields of /proc/PID/stat after the process's name
#
# Each resource (a temporary folder, an Xvfb, a wine server, a program started) registers one
# clean-up under a name of its own; when the script ends, by exit, at its end or on a signal such
# as SIGTERM, they run newest first. A clean-up is registered in the script's own shell: a subshell
# runs none of them. This is the one EXIT trap of a script: a script that needs its own end to do
# something registers it here.
#
# Every wait's time-out is multiplied by SESSION_TIME_SCALE (default 1): the 32-bit VM emulates its
# processor in software and is several times slower. A time-out only tells a hang from a slow start.
SESSION_TIME_SCALE=${SESSION_TIME_SCALE:-1}

# This file's own state, read by its functions only; set once, should a script source the file again.
if [[ -z ${_cleanup_folder+set} ]]; then
  _cleanup_folder=                       # the temporary folder, once cleanup_start made it
  _cleanup_names=()                      # the clean-ups' names, oldest first
  declare -gA _cleanup_commands=()       # each clean-up's command line, quoted for eval
fi

cleanup_say() { echo "cleanup: $*" >&2; }

# cleanup_start: makes the script's temporary folder (/tmp/ps-tests.XXXXXX, which the unprivileged
# test user may enter) and runs the clean-ups when the script ends. Once per script; again is a no-op.
cleanup_start() {
  [[ -n $_cleanup_folder ]] && return 0
  _cleanup_folder=$(mktemp -d /tmp/ps-tests.XXXXXX) || return 1
  chmod 755 "$_cleanup_folder"  # the unprivileged test user works in folders inside it
  cleanup_on_exit "temporary folder" rm -rf "$_cleanup_folder"
  trap cleanup_exit EXIT  # bash runs it on a signal that ends it, too
}

# cleanup_folder NAME: prints the path of a fresh folder NAME.XXXXXX in the script's temporary
# folder, which goes when the script ends.
cleanup_folder() {
  [[ -n $_cleanup_folder ]] || { cleanup_say "cleanup_folder: no temporary folder (cleanup_start first)"; return 1; }
  mktemp -d "$_cleanup_folder/$1.XXXXXX"
}

# cleanup_file NAME: prints the path of a fresh empty file NAME.XXXXXX in the script's temporary
# folder.
cleanup_file() {
  [[ -n $_cleanup_folder ]] || { cleanup_say "cleanup_file: no temporary folder (cleanup_start first)"; return 1; }
  mktemp "$_cleanup_folder/$1.XXXXXX"
}

# cleanup_on_exit NAME COMMAND [ARGUMENT...]: runs the command when the script ends, before the
# clean-ups registered earlier. A NAME registered again keeps its place and takes the new command.
cleanup_on_exit() {
  local name=$1 command
  shift
  printf -v command '%q ' "$@"
  [[ -n ${_cleanup_commands[$name]+set} ]] || _cleanup_names+=("$name")
  _cleanup_commands[$name]=$command
}

# cleanup_registered NAME: true while the clean-up NAME is registered (its resource is this
# script's own).
cleanup_registered() { [[ -n ${_cleanup_commands[$1]+set} ]]; }

# cleanup_done NAME: drops the clean-up NAME, whose resource has gone.
cleanup_done() {
  local name remaining=()
  cleanup_registered "$1" || return 0
  unset "_cleanup_commands[$1]"
  for name in "${_cleanup_names[@]}"; do [[ $name == "$1" ]] || remaining+=("$name"); done
  _cleanup_names=("${remaining[@]}")
}

# cleanup_exit: runs every clean-up, newest first (the EXIT trap of cleanup_start).
cleanup_exit() {
  local i name
  for ((i = ${#_cleanup_names[@]} - 1; i >= 0; i--)); do
    name=${_cleanup_names[i]}
    eval "${_cleanup_commands[$name]}" 2>/dev/null || cleanup_say "the clean-up \"$name\" failed"
  done
  _cleanup_names=()
  _cleanup_commands=()
}

# cleanup_end_process PID: ends a process this shell started (SIGTERM, SIGKILL after 10 s) and
# reaps it. A process that has ended, or a number that no longer names a child of this shell, is
# left alone.
cleanup_end_process() {
  cleanup_child_runs "$1" || { wait "$1" 2>/dev/null; return 0; }
  kill "$1" 2>/dev/null
  cleanup_until_gone "$1" 10 || kill -KILL "$1" 2>/dev/null
  wait "$1" 2>/dev/null
  return 0
}

# cleanup_until_gone PID SECONDS: true once this shell's child PID has ended, false when it still
# runs after SECONDS (times SESSION_TIME_SCALE).
cleanup_until_gone() {
  local deadline
  deadline=$(cleanup_deadline "$2")
  while ((SECONDS < deadline)); do
    cleanup_child_runs "$1" || return 0
    sleep 0.1
  done
  ! cleanup_child_runs "$1"
}

# cleanup_child_runs PID: true while PID is a child of this shell that has not ended. Not kill -0:
# bash reaps a background child as soon as it ends, and the kernel then gives its id to a later
# process (the ids wrap at pid_max, 32768 here, every half minute or so on a loaded machine), which
# kill -0 would take for the child, and a kill then end. Builtins only: no process per look.
cleanup_child_runs() {
  local fields=()
  cleanup_process_fields fields "$1" || return 1
  [[ ${fields[0]} != Z && ${fields[1]} == "$BASHPID" ]]
}

# cleanup_process_fields FIELDS_NAME PID: sets the array FIELDS_NAME to the fields of
# /proc/PID/stat after the process's name (which may hold blanks): its state, its parent, ... its
# start time at 19. False when no process has the id.
cleanup_process_fields() {
  local -n _cleanup_fields=$1
  local stat
  { read -r stat <"/proc/$2/stat"; } 2>/dev/null || return 1
  read -r -a _cleanup_fields <<<"${stat##*) }"
}

# cleanup_deadline SECONDS: prints the value of SECONDS at which a wait of SECONDS (times
# SESSION_TIME_SCALE) runs out.
cleanup_deadline() { echo $((SECONDS + $1 * SESSION_TIME_SCALE)); }

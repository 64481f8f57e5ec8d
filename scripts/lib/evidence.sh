# shellcheck shell=bash
# A failure's evidence: what a wait that ran out found (the windows shown, their captures, the Wine
# output of the programs not yet reaped) and, for a hang, where the threads of a Wine program wait.

# This file's own state, read by its functions only; set once, should a script source the file again.
if [[ -z ${_evidence_outputs+set} ]]; then
  declare -gA _evidence_outputs=()  # each program started and not yet reaped: its folder
fi

# evidence_watch PID FOLDER: the evidence includes FOLDER/wine.out, the Wine output of program PID,
# until evidence_unwatch PID.
evidence_watch() { _evidence_outputs[$1]=$2; }
evidence_unwatch() { unset "_evidence_outputs[$1]"; }

# evidence_show WHAT: says what a failed wait found: the visible windows, the Wine output of the programs
# not yet reaped, and in EVIDENCE_DIR a capture of each window.
evidence_show() {
  local what=$1 window name n=0 pid folder
  echo "EVIDENCE: $what" >&2
  for window in $(timeout 10 xdotool search --onlyvisible --name '' 2>/dev/null); do
    name=$(timeout 10 xdotool getwindowname "$window" 2>/dev/null)
    echo "  window $window: \"$name\"" >&2
    if [[ -n ${EVIDENCE_DIR:-} ]]; then
      mkdir -p "$EVIDENCE_DIR"
      n=$((n + 1))
      windows_capture "$window" "$EVIDENCE_DIR/evidence-$(date +%H%M%S)-$n.xwd" 2>/dev/null
    fi
  done
  for pid in "${!_evidence_outputs[@]}"; do
    folder=${_evidence_outputs[$pid]}
    [[ -s $folder/wine.out ]] || continue
    echo "  Wine output of $folder:" >&2
    tail -n 15 "$folder/wine.out" | sed 's/^/    /' >&2
  done
}

# evidence_backtraces IMAGE...: where every thread of the prefix's processes run from IMAGEs
# (PrivacySwitch.exe ...) waits, as Wine's debugger reads it: the evidence of a hang. The debugger
# attaches to each process of the prefix in turn, and lets it run on.
evidence_backtraces() {
  [[ -n ${1:-} ]] || return 0  # no program of Wine's to read
  echo "  where the threads of $* wait:" >&2
  timeout $((60 * SESSION_TIME_SCALE)) "$WINE" winedbg --command "bt all" </dev/null 2>&1 |
    awk -v images="$*" '
      BEGIN { n = split(images, image, " ") }
      /^Backtracing for thread/ { shown = 0; for (i = 1; i <= n; i++) if (index($0, "\\" image[i] "):")) shown = 1 }
      shown' | sed 's/^/    /' >&2
}

# evidence_image PID: the file name of the program that Wine process PID runs (Wine makes that
# program's path the process's first argument); nothing for a process that is not one of Wine's.
evidence_image() {
  local program
  program=$(tr '\0' '\n' 2>/dev/null </proc/"$1"/cmdline | head -n 1)
  program=${program##*[/\\]}
  [[ ${program,,} == *.exe ]] && echo "$program"
}

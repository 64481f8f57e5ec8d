#!/usr/bin/env bash
# The Wine session's own bookkeeping (scripts/wine-session.sh and the library it sources,
# scripts/lib/), with a stand-in for Wine's loader and server: each script below sources the
# session, and the checks read what it left behind.
#   - The clean-ups (cleanup.sh) run newest first, once each, however the script ends: at its end,
#     by exit, after a failed wait, on SIGTERM or SIGHUP; a program started and never waited for
#     goes too. A script that sources cleanup.sh alone gets the same.
#   - windows_wait_exit fills the caller's variable with the exit code, or "timeout" and ends the program;
#     a program ended by a signal leaves its evidence.
#   - A session handed over (WINE_SESSION) serves in place of the prefix a script asks for, says so,
#     starts no server and lets no script restart the one it shares.
#   - An entry given a display of the pool (CTEST_RESOURCE_GROUP_0_DISPLAY) takes that display's
#     Xvfb and prefix, and one given a display that no pool has fails, saying why.
#   - A display's copy of a prefix shares Wine's own files and keeps its own registry and win.ini.
#   - The booted prefixes kept (session_boot_cache_*) unpack to the same files, those that are
#     Wine's own copied back from Wine; kept ones that cannot unpack leave no prefix and are replaced.
# Usage: wine_session_test.sh
set -uo pipefail
# wait_for FILE: up to 20 s for FILE to exist (a process's sign that it got ready).
wait_for() {
  for _ in $(seq 200); do [[ -e $1 ]] && return 0; sleep 0.1; done
  return 1
}
session=$(realpath "$(dirname "$0")/../../scripts/wine-session.sh")
cleanups=$(realpath "$(dirname "$0")/../../scripts/lib/cleanup.sh")
# shellcheck source=scripts/lib/cleanup.sh
source "$cleanups"
source "$(dirname "$0")/../lib/test-lib.sh"
cleanup_start || exit 1
work=$(cleanup_folder session-test) || exit 1

# The stand-in loader runs a "program" as a shell script; the stand-in server notes each call.
mkdir "$work/wine"
printf '#!/bin/sh\nexec sh "$@"\n' >"$work/wine/wine"
printf '#!/bin/sh\necho "$*" >>"%s/server.calls"\n' "$work" >"$work/wine/wineserver"
chmod +x "$work/wine/wine" "$work/wine/wineserver"

# script NAME BODY [LIBRARY]: a script that sources the session (or LIBRARY), starts it with a
# stand-in loader and runs BODY; its clean-ups note their names in NAME.cleaned, and its temporary
# folder is in NAME.folder. BODY may call wait_for.
script() {
  cat >"$work/$1.sh" <<EOF
source "${3:-$session}"
WINE=$work/wine/wine
cleanup_start
note() { echo "\$1" >>"$work/$1.cleaned"; }
$(declare -f wait_for)
cleanup_on_exit first note first
cleanup_on_exit second note second
cleanup_on_exit third note third
cleanup_folder probe >"$work/$1.folder"
$2
EOF
}


# A program that outlives the script unless its clean-up ends it: its pid lands in FOLDER/pid, and
# its start (start_time) in FOLDER/started. The expansions are the program's own:
# shellcheck disable=SC2016
printf 'read -r stat </proc/$$/stat; set -- ${stat##*) }; shift 19; echo "$1" >"$(dirname "$0")/started"\necho $$ >"$(dirname "$0")/pid"\nexec sleep 300\n' >"$work/sleeper"

# start_time PID: when process PID started (in clock ticks after boot); nothing when none runs. With
# its id, it names one process: an id alone may name a later one.
start_time() {
  local fields=()
  cleanup_process_fields fields "$1" && echo "${fields[19]}"
  return 0
}

# --- Every end runs every clean-up, newest first --------------------------------------------------
# NAME|HOW IT ENDS|SIGNAL sent once it is ready ("" for none)|its exit code
ends=(
  "end|true||0"
  "exit|exit 3||3"
  "failed wait|if ! windows_wait_log \"$work\" Never 1; then exit 1; fi||1"
  "sigterm|echo \$\$ >\"$work/sigterm.ready\"; while :; do sleep 0.1; done|TERM|143"
  "sighup|echo \$\$ >\"$work/sighup.ready\"; while :; do sleep 0.1; done|HUP|129"
)
for row in "${ends[@]}"; do
  IFS='|' read -r name how signal expected <<<"$row"
  # A program of its own that the script never waits for.
  mkdir "$work/$name.app"
  cp "$work/sleeper" "$work/$name.app/PrivacySwitch.exe"
  script "$name" "windows_start pid \"$work/$name.app\"
wait_for \"$work/$name.app/pid\"
$how"
  # The script's exit code through a file: the signal ends the script, not the job this shell waits for.
  (bash "$work/$name.sh" 2>"$work/$name.err"; echo $? >"$work/$name.code") 2>/dev/null &
  job=$!
  if [[ -n $signal ]]; then
    if wait_for "$work/$name.ready"; then
      kill -"$signal" "$(cat "$work/$name.ready")"
    else
      fail "$name: the script did not get ready"
    fi
  fi
  # Bounded: every script here ends by itself, or on the signal, at once.
  for _ in $(seq 200); do cleanup_child_runs "$job" || break; sleep 0.1; done
  cleanup_child_runs "$job" && { fail "$name: the script still runs after 20 s"; pkill -KILL -P "$job"; }
  wait "$job"
  code=$(cat "$work/$name.code" 2>/dev/null)
  [[ $code == "$expected" ]] || fail "$name: exit code $code, not $expected"
  cleaned=$(tr '\n' ' ' <"$work/$name.cleaned" 2>/dev/null)
  [[ $cleaned == "third second first " ]] || fail "$name: the clean-ups ran as [$cleaned], not [third second first ]"
  folder=$(cat "$work/$name.folder")
  [[ -n $folder && ! -e $(dirname "$folder") ]] || fail "$name: the session's folder $(dirname "$folder") is left"
  program=$(cat "$work/$name.app/pid" 2>/dev/null)
  if [[ -z $program ]]; then
    fail "$name: the program did not start"
  elif [[ $(start_time "$program") == "$(cat "$work/$name.app/started")" ]]; then
    fail "$name: the program $program outlived the script"
    kill "$program"
  fi
done

# --- A script that sources the clean-ups alone --------------------------------------------------
script alone "exit 3" "$cleanups"
bash "$work/alone.sh" 2>"$work/alone.err"
code=$?
cleaned=$(tr '\n' ' ' <"$work/alone.cleaned" 2>/dev/null)
[[ $code == 3 && $cleaned == "third second first " ]] ||
  fail "cleanup.sh alone: exit code $code and the clean-ups [$cleaned], not 3 and [third second first ]"
folder=$(cat "$work/alone.folder")
[[ -n $folder && ! -e $(dirname "$folder") ]] || fail "cleanup.sh alone: the temporary folder $(dirname "$folder") is left"

# --- windows_wait_exit: the exit code, or "timeout" and the program ended ------------------------
mkdir "$work/exits" "$work/killed"
printf 'exit 7\n' >"$work/exits/PrivacySwitch.exe"
# The expansion is the program's own:
# shellcheck disable=SC2016
printf 'echo last words >&2\nkill -KILL $$\n' >"$work/killed/PrivacySwitch.exe"
mkdir "$work/hangs"
cp "$work/sleeper" "$work/hangs/PrivacySwitch.exe"
script waits "windows_start pid \"$work/exits\"
windows_wait_exit code \"\$pid\" 10
echo \"exits: \$code\"
windows_start pid \"$work/killed\"
windows_wait_exit code \"\$pid\" 10
echo \"killed: \$code\"
windows_start pid \"$work/hangs\"
wait_for \"$work/hangs/pid\"
windows_wait_exit code \"\$pid\" 1
echo \"hangs: \$code\"
cleanup_child_runs \"\$(cat \"$work/hangs/pid\")\" && echo 'hangs: still running'"
outcome=$(bash "$work/waits.sh" 2>"$work/waits.err")
[[ $outcome == $'exits: 7\nkilled: 137\nhangs: timeout' ]] ||
  fail "windows_wait_exit gave [$outcome], not [exits: 7, killed: 137, hangs: timeout]"
# A program ended by a signal leaves its evidence: its last output.
if ! grep -q 'EVIDENCE: the program was ended by signal 9' "$work/waits.err" || ! grep -q 'last words' "$work/waits.err"; then
  fail "a program ended by a signal left no evidence: [$(cat "$work/waits.err")]"
fi

# --- A child's process id given to another process ----------------------------------------------
# Bash reaps a background child as soon as it ends, and the kernel gives its id to a later process
# (the ids wrap at pid_max, 32768 here, every half minute or so on a loaded machine): the clean-ups
# take that process for no child of theirs, neither waiting for it nor ending it. Shown in a PID
# namespace of its own, where the script hands the id on itself (ns_last_pid) and nothing else runs.
# (Its first process is a shell of its own, so that the process left behind is no child of the script.)
cat >"$work/reused.sh" <<EOF
source "$cleanups"
cleanup_start
sleep 0.1 &
child=\$!
wait "\$child"
# A process that is no child of this shell, under the child's id.
( echo \$((child - 1)) >/proc/sys/kernel/ns_last_pid; sleep 30 >/dev/null 2>&1 & )
read -r _ _ _ parent _ <"/proc/\$child/stat" || { echo "no process took the id"; exit 1; }
[[ \$parent != "\$BASHPID" ]] || { echo "the id went to a child"; exit 1; }
start=\$SECONDS
cleanup_until_gone "\$child" 3 && echo "gone after \$((SECONDS - start)) s" || echo "still there after 3 s"
cleanup_end_process "\$child"
[[ -e /proc/\$child ]] && echo "the other process runs on" || echo "the other process was ended"
EOF
# The namespace's first shell runs the script; its $1 is its own:
# shellcheck disable=SC2016
outcome=$(timeout 60 unshare --pid --fork --mount-proc bash -c 'bash "$1"; exit $?' reused "$work/reused.sh" 2>&1)
[[ $outcome == $'gone after 0 s\nthe other process runs on' ]] ||
  fail "a child's id given to another process: [${outcome//$'\n'/ | }]"

# --- A session handed over ------------------------------------------------------------------------
# The display is the one a session would use anyway; its Xvfb, when it starts one, is cleaned up.
script handed "WINE_SESSION=/outer/wineprefix:/home/user/wineprefix-outer
session_open \"$work/wine/wine\" \"$work/inner/wineprefix\" || exit 1
echo \"prefix: \$WINEPREFIX\"
echo \"hands over: \$(session_handover)\"
session_boot_prefix /outer/wineprefix && echo 'restarted the outer server'
session_serves /home/user/wineprefix-outer && echo 'serves the user prefix'"
outcome=$(bash "$work/handed.sh" 2>"$work/handed.err")
expected=$'prefix: /outer/wineprefix\nhands over: /outer/wineprefix:/home/user/wineprefix-outer\nserves the user prefix'
[[ $outcome == "$expected" ]] || fail "a session handed over gave [$outcome], not [$expected]"
grep -q "its prefix /outer/wineprefix serves for $work/inner/wineprefix" "$work/handed.err" ||
  fail "the prefix handed over served unseen: [$(cat "$work/handed.err")]"
[[ ! -e $work/server.calls ]] || fail "a script that joined a session called the wine server: $(cat "$work/server.calls")"
[[ ! -e $work/inner ]] || fail "a script that joined a session made its own prefix"

# --- A display of the pool, as CTest hands it to an entry ------------------------------------------
# The entry takes that display's Xvfb and prefix, whatever prefix it asks for, and starts no server;
# a display that no pool has fails at once, saying why.
mkdir "$work/pool"
for k in 1 2; do printf 'DISPLAY=:%d\nWINEPREFIX=/pool/display%d\n' $((40 + k)) "$k" >"$work/pool/display$k.env"; done
# NAME|WINE_POOL|CTEST_RESOURCE_GROUP_0_DISPLAY|what the script prints|what its errors say
displays=(
  "display 2|$work/pool|id:display2,slots:1|display :42, prefix /pool/display2, hands over /pool/display2|"
  "no pool||id:display1,slots:1|no session|but no pool has it"
  "a display the pool lacks|$work/pool|id:display7,slots:1|no session|but no pool has it"
)
for row in "${displays[@]}"; do
  IFS='|' read -r name pool group expected error <<<"$row"
  script "${name// /-}" "WINE_POOL=$pool CTEST_RESOURCE_GROUP_0_DISPLAY=$group
session_open \"$work/wine/wine\" \"$work/inner/wineprefix\" || { echo 'no session'; exit 1; }
echo \"display \$DISPLAY, prefix \$WINEPREFIX, hands over \$(session_handover)\""
  outcome=$(bash "$work/${name// /-}.sh" 2>"$work/pool.err")
  [[ $outcome == "$expected" ]] || fail "$name: gave [$outcome], not [$expected]"
  [[ -z $error ]] || grep -q "$error" "$work/pool.err" || fail "$name: its errors [$(cat "$work/pool.err")] lack [$error]"
done
[[ ! -e $work/server.calls ]] || fail "an entry on a display of the pool called the wine server: $(cat "$work/server.calls")"

# --- The booted prefixes kept ------------------------------------------------------------------------
# A prefix whose system folder holds one of Wine's DLLs byte for byte, one DLL of its own of the same
# name as another of Wine's, and a program Wine lacks; Wine's folder stands in for /usr/lib's.
kept=$work/kept
mkdir -p "$kept/wine-dlls" "$kept/cache" "$kept/booted/drive_c/windows/system32" "$kept/booted-user"
printf 'wine kernel' >"$kept/wine-dlls/kernel32.dll"
printf 'wine user' >"$kept/wine-dlls/user32.dll"
cp "$kept/wine-dlls/kernel32.dll" "$kept/booted/drive_c/windows/system32/"
printf 'patched user' >"$kept/booted/drive_c/windows/system32/user32.dll"
printf 'own' >"$kept/booted/drive_c/windows/system32/own.exe"
printf '[Software]\n' >"$kept/booted/user.reg"
printf '[User]\n' >"$kept/booted-user/user.reg"
mkdir -p "$kept/booted-user/drive_c/windows/system32"
cp "$kept/wine-dlls/kernel32.dll" "$kept/booted-user/drive_c/windows/system32/"
ln -s ../drive_c "$kept/booted/c-drive"
# The test user's prefix is given to its user (nobody here) before Wine's files go back into it.
script kept "TEST_USER=nobody
session_wine_dll_folders() { echo '$kept/wine-dlls'; }
session_boot_cache_store '$kept/cache' key '$kept/booted' '$kept/booted-user' || { echo 'not kept'; exit 1; }
session_boot_cache_restore '$kept/cache/key' '$kept/restored' '$kept/restored-user' || { echo 'not restored'; exit 1; }
# Kept ones without the list of Wine's files cannot unpack: the session boots anew, and keeps its own.
rm '$kept/cache/key/user.tar.wine'
! session_boot_cache_restore '$kept/cache/key' '$kept/again' '$kept/again-user' || { echo 'restored half'; exit 1; }
[[ ! -e '$kept/again' ]] || { echo 'left a prefix'; exit 1; }
session_boot_cache_store '$kept/cache' key '$kept/booted' '$kept/booted-user' || { echo 'not replaced'; exit 1; }
session_boot_cache_restore '$kept/cache/key' '$kept/again' '$kept/again-user' || { echo 'not restored after'; exit 1; }
echo kept"
outcome=$(bash "$work/kept.sh" 2>"$work/kept.err")
[[ $outcome == kept ]] || fail "the prefixes kept: [$outcome] [$(cat "$work/kept.err")]"
for pair in booted:restored booted-user:restored-user booted:again; do
  diff -r --no-dereference "$kept/${pair%%:*}" "$kept/${pair#*:}" >"$work/kept.diff" ||
    fail "the prefix ${pair#*:} is not the one kept: $(cat "$work/kept.diff")"
done
[[ $(stat -c %U "$kept/restored-user/user.reg") == nobody ]] || fail "the test user's prefix is not its user's"
[[ $(stat -c %U "$kept/wine-dlls/kernel32.dll") == root ]] ||
  fail "restoring the test user's prefix gave Wine's own kernel32.dll to $(stat -c %U "$kept/wine-dlls/kernel32.dll")"
[[ $(cut -f3 "$kept/cache/key/prefix.tar.wine") == kernel32.dll ]] ||
  fail "the kept prefix names [$(cut -f3 "$kept/cache/key/prefix.tar.wine")] as Wine's, not kernel32.dll alone"
tar -tf "$kept/cache/key/prefix.tar" | grep -q kernel32 && fail "the kept prefix holds a copy of Wine's kernel32.dll"

# --- A display's copy of a prefix -----------------------------------------------------------------
# Wine's libraries and tables are shared; what a program rewrites in place is the copy's own.
copied=$work/copied
mkdir -p "$copied/from/drive_c/windows/system32" "$copied/from/drive_c/windows/winsxs/x86_gdiplus"
for file in drive_c/windows/system32/kernel32.dll drive_c/windows/winsxs/x86_gdiplus/gdiplus.dll drive_c/windows/notepad.exe \
  system.reg drive_c/windows/win.ini; do
  printf 'booted' >"$copied/from/$file"
done
script copied "session_prefix_copy '$copied/from' '$copied/to' || { echo 'no copy'; exit 1; }; echo copied"
outcome=$(bash "$work/copied.sh" 2>"$work/copied.err")
[[ $outcome == copied ]] || fail "the prefix copy: [$outcome] [$(cat "$work/copied.err")]"
for file in drive_c/windows/system32/kernel32.dll drive_c/windows/winsxs/x86_gdiplus/gdiplus.dll drive_c/windows/notepad.exe; do
  [[ $copied/from/$file -ef $copied/to/$file ]] || fail "the copy holds $file apart from the booted prefix's"
done
for file in system.reg drive_c/windows/win.ini; do
  printf 'rewritten' >"$copied/to/$file"
  [[ $(cat "$copied/from/$file") == booted ]] || fail "a write to the copy's $file reached the booted prefix's"
done

finish "every clean-up at every end, the waits' results, the hand-over, the pool's displays, the prefixes kept, a display's copy"

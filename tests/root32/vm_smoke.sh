#!/usr/bin/env bash
# The emulated VM's smoke job (scripts/test.sh vm-smoke): the PE32 under wine32 shows its main
# window and logs "FormShow"; its About tile opens the About dialog. Both windows are captured into
# OUT, with the run log. Runs in the repository's folder inside the VM, like tests/root32/suites.sh.
# Usage: tests/root32/vm_smoke.sh OUT
set -uo pipefail
out=$1
mkdir -p "$out"
export EVIDENCE_DIR=$out
# The processor is emulated: every wait may take several times as long as on the build machine.
export SESSION_TIME_SCALE=5
source scripts/wine-session.sh

start=$SECONDS
declare pid code  # the program's, filled by windows_start and windows_wait_exit
session_open /usr/lib/wine/wine /root/wineprefix || exit 1
echo "vm-smoke: Wine session in $((SECONDS - start)) s"
folder=$(cleanup_folder look) || exit 1
cp build/win32/PrivacySwitch.exe "$folder/"
windows_start pid "$folder"
window=$(windows_wait_for Vantrel) || exit 1
windows_wait_log "$folder" FormShow || exit 1
windows_capture "$window" "$out/main.xwd"
frame=$(windows_frame "$window" 641 529) || exit 1
windows_click_at "$window" "$frame" 576 64
about=$(windows_wait_for About) || exit 1
windows_capture "$about" "$out/about.xwd"
windows_close "$about" && windows_close "$window" || exit 1
windows_wait_exit code "$pid"
cp "$folder/record.log" "$out/record.log"
grep -E 'Memory|OS Version' "$folder/record.log" | tr -d '\r'
[[ $code == 0 ]] || { echo "vm-smoke: the program ended with exit code $code"; exit 1; }
echo "vm-smoke: the PE32 showed its window, logged FormShow, opened About and ended with 0"

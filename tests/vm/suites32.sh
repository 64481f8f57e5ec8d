#!/usr/bin/env bash
# Inside the 32-bit VM (scripts/vm.sh): the PE32 build's suites under wine32, in one Wine session,
# each with its output in out/SUITE.log, and captures of the main window and the About dialog.
# The job folder holds the files scripts/vm-tests.sh hands over, at their paths in the repository.
# Usage: suites32.sh PACKAGES_FOLDER TREE [SUITE...]   (TREE: build/win32; SUITEs: only those)
set -uo pipefail
cd /job
packages=$1
tree=$2
only=" ${*:3} "
export EVIDENCE_DIR=/job/out
# The processor is emulated: every wait may take several times as long as on the host.
export SESSION_TIME_SCALE=${SESSION_TIME_SCALE:-5}
source scripts/wine-session.sh

# The two Wine prefixes (root's and the test user's) are booted once per image and kept beside it:
# a job that brings them unpacks them; one that does not boots them and sends them back in
# out/prefixes.tar.gz. The copies of Wine's own DLLs in them become links to the installed ones.
kept_prefixes=build/vm/image/prefixes.tar.gz
wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows

pack_prefixes() {
  timeout 20 "$WINESERVER" -k
  timeout 20 runuser -u "$TEST_USER" -- env WINEPREFIX="$TEST_USER_PREFIX" "$WINESERVER" -k
  # Wine copies its DLLs verbatim: a file of the same name and size is that file (comparing some
  # 600 MB byte by byte, or a process per file, costs minutes on the emulated processor).
  python3 - "$wine_dlls" /root/wineprefix "$TEST_USER_PREFIX" <<'PYTHON' || return 1
import os, sys
installed = {entry.name: entry.stat().st_size for entry in os.scandir(sys.argv[1]) if entry.is_file()}
for prefix in sys.argv[2:]:
    for folder, _, names in os.walk(os.path.join(prefix, "drive_c", "windows")):
        for name in names:
            path = os.path.join(folder, name)
            if not os.path.islink(path) and installed.get(name) == os.path.getsize(path):
                os.unlink(path)
                os.symlink(os.path.join(sys.argv[1], name), path)
PYTHON
  tar -C / --numeric-owner -czf out/prefixes.tar.gz root/wineprefix "${TEST_USER_PREFIX#/}" || return 1
  # The servers again, for the suites.
  session_boot_prefix && session_boot_prefix "$TEST_USER" "$TEST_USER_PREFIX"
}

boot_start=$SECONDS
if [[ -f $kept_prefixes ]]; then
  id -u "$TEST_USER" >/dev/null 2>&1 || useradd --create-home "$TEST_USER" || exit 1
  tar -C / --numeric-owner -xzf "$kept_prefixes" || exit 1
fi
wine_session /usr/lib/wine/wine /root/wineprefix || exit 1
session_test_user || exit 1
if [[ -f $kept_prefixes ]]; then
  echo "guest: Wine session (two kept prefixes) in $((SECONDS - boot_start)) s"
else
  echo "guest: Wine session (two prefixes booted) in $((SECONDS - boot_start)) s"
  pack_start=$SECONDS
  pack_prefixes || exit 1
  echo "guest: prefixes kept for the next runs: $(du -h out/prefixes.tar.gz | cut -f1) in $((SECONDS - pack_start)) s"
fi

failed=()
suite() {
  local name=$1 start=$SECONDS code
  shift
  [[ $only == "  " || $only == *" $name "* ]] || return 0
  "$@" >"out/$name.log" 2>&1
  code=$?
  printf 'guest: %-26s %s (%d s)\n' "$name" "$( ((code == 0)) && echo passed || echo "FAILED with exit code $code")" \
    $((SECONDS - start))
  if ((code != 0)); then
    failed+=("$name")
    tail -n 30 "out/$name.log" | sed 's/^/    /'
  fi
}

# What a user sees: the main window, then the About dialog its tile opens.
look() {
  local folder=$SESSION_TMP/look window about
  mkdir "$folder"
  cp "$tree/PrivacySwitch.exe" "$folder/"
  start_program "$folder"
  window=$(wait_window Vantrel) || return 1
  wait_log "$folder" FormShow || return 1
  capture_window "$window" out/main.xwd
  window_frame "$window" 641 529 || return 1
  click_at "$window" 576 64
  about=$(wait_window About) || return 1
  capture_window "$about" out/about.xwd
  close_window "$about" && close_window "$window" || return 1
  wait_exit "$PROGRAM_PID"
  cp "$folder/record.log" out/look-record.log
  grep -E 'Memory|OS Version' "$folder/record.log" | tr -d '\r'
  [[ $EXIT_CODE == 0 ]]
}

suite core_tests "$WINE" "$tree/tests/core_tests.exe"
suite core_tests_german_locale env LC_ALL=de_DE.UTF-8 EXPECT_DATE_SEPARATOR=. \
  "$WINE" "$tree/tests/core_tests.exe" --gtest_filter='LogLine.*'
suite ui_tests "$WINE" "$tree/tests/ui_tests.exe"
suite dll_search_tests "$WINE" "$tree/tests/dll_search_tests.exe"
suite edition_tool bash tools/EditionTool/test_edition_tool.sh "$WINE" "$tree/tools/EditionTool.exe"
suite look look
suite end_to_end bash tests/e2e/e2e.sh "$WINE" "$tree/PrivacySwitch.exe"
suite hostile_inputs bash tests/e2e/hostile.sh "$WINE" "$tree/PrivacySwitch.exe" "$tree/tests/HoldFile.exe"
suite concurrent_log bash tests/concurrency/concurrent_log.sh "$WINE" "$tree/tests/LogWriter.exe"
suite colour_schemes bash tests/e2e/contrast.sh "$WINE" "$tree/PrivacySwitch.exe"
suite release_packages bash packaging/test_packages.sh "$packages" "$WINE"

if ((${#failed[@]})); then
  echo "guest: failed: ${failed[*]}"
  exit 1
fi
echo "guest: every suite passed"

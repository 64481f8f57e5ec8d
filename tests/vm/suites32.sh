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
# out/prefixes.tar.gz. In the archive, Wine's verbatim copies of its own DLLs (a file of the same
# name and size as the installed one) are links to the installed files, which saves some 600 MB;
# unpacked, they are hard links to them, ordinary files to Wine as the copies were. The booted
# prefixes themselves are left as they are.
kept_prefixes=build/vm/image/prefixes.tar.gz
wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows

pack_prefixes() {
  # The servers write the registry out when they end; they start again for the suites.
  timeout 20 "$WINESERVER" -k
  timeout 20 runuser -u "$TEST_USER" -- env WINEPREFIX="$TEST_USER_PREFIX" "$WINESERVER" -k
  # One process: comparing some 600 MB byte by byte, or a process per file, costs minutes here.
  local packed=0
  python3 - "$wine_dlls" out/prefixes.tar.gz /root/wineprefix "$TEST_USER_PREFIX" <<'PYTHON' || packed=$?
import os, sys, tarfile
dlls, archive, prefixes = sys.argv[1], sys.argv[2], sys.argv[3:]
installed = {entry.name: entry.stat().st_size for entry in os.scandir(dlls) if entry.is_file()}
with tarfile.open(archive, "w:gz", compresslevel=1) as tar:
    for prefix in prefixes:
        for folder, subfolders, names in os.walk(prefix):
            # Links to folders (dosdevices) are listed among the folders, which the walk does not enter.
            linked = [name for name in subfolders if os.path.islink(os.path.join(folder, name))]
            for path in [folder] + [os.path.join(folder, name) for name in names + linked]:
                info = tar.gettarinfo(path, arcname=path.lstrip("/"))
                name = os.path.basename(path)
                if info.isfile() and installed.get(name) == info.size and "drive_c/windows" in path:
                    info.type, info.linkname, info.size = tarfile.SYMTYPE, os.path.join(dlls, name), 0
                    tar.addfile(info)
                elif info.isfile():
                    with open(path, "rb") as data:
                        tar.addfile(info, data)
                else:
                    tar.addfile(info)
PYTHON
  # The archive is a cache: without it the next run boots the prefixes again.
  ((packed == 0)) || { rm -f out/prefixes.tar.gz; echo "guest: the prefixes could not be kept (exit code $packed)"; }
  session_boot_prefix && session_boot_prefix "$TEST_USER" "$TEST_USER_PREFIX"
}

unpack_prefixes() {
  python3 - "$wine_dlls" "$kept_prefixes" <<'PYTHON'
import os, sys, tarfile
dlls, archive = sys.argv[1], sys.argv[2]
with tarfile.open(archive, "r:gz") as tar:
    for member in tar:
        target = "/" + member.name
        if member.issym() and member.linkname.startswith(dlls + "/"):
            os.link(member.linkname, target)
        else:
            tar.extract(member, "/", numeric_owner=True)
PYTHON
}

boot_start=$SECONDS
if [[ -f $kept_prefixes ]]; then
  id -u "$TEST_USER" >/dev/null 2>&1 || useradd --create-home "$TEST_USER" || exit 1
  unpack_prefixes || exit 1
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

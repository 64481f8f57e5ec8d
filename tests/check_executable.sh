#!/usr/bin/env bash
# Reads the PE headers of a built PrivacySwitch.exe: the machine, the GUI subsystem and the Windows
# version it is built for, large-address awareness, ASLR and DEP, the size limit, that it imports
# only DLLs that Windows itself ships, and the program's icon in its resources.
# Usage: check_executable.sh EXE win32|win64 OBJDUMP
set -uo pipefail
exe=$1 kind=$2 objdump=$3
source "$(dirname "${BASH_SOURCE[0]}")/lib/test-lib.sh"

headers=$("$objdump" -p "$exe") || { echo "cannot read $exe" >&2; exit 1; }
format=$("$objdump" -f "$exe" | sed -n 's/.*file format //p')

case $kind in
  win32) [[ $format == pei-i386 ]] || fail "format $format, not PE32 for Intel 80386" ;;
  win64) [[ $format == pei-x86-64 ]] || fail "format $format, not PE32+ for x86-64" ;;
esac
grep -qE '^Subsystem[[:space:]]+00000002' <<<"$headers" || fail "not the Windows GUI subsystem"

# Built for Windows 7, the oldest system it runs on (it calls GetTickCount64): below subsystem 6.0,
# Windows would fold the padded border into this program's frame metrics and its own frame arithmetic
# would no longer match the frame drawn.
for field in OSystem Subsystem; do
  version="$(awk "/^Major${field}Version/ {print \$2}" <<<"$headers").$(awk "/^Minor${field}Version/ {print \$2}" <<<"$headers")"
  [[ $version == 6.1 ]] || fail "${field/OSystem/operating system} version $version, not 6.1 (Windows 7)"
done

# Large-address-aware: GlobalMemoryStatus caps the figures it gives a 32-bit program that is not at
# 2 GB, and the run log would report less memory than the PC has.
file_characteristics=$(awk '/^Characteristics/ {print $2}' <<<"$headers")
((file_characteristics & 0x20)) || fail "LARGE_ADDRESS_AWARE is not set (Characteristics $file_characteristics)"

characteristics=$((16#$(awk '/^DllCharacteristics/ {print $2}' <<<"$headers")))
((characteristics & 0x40)) || fail "DYNAMIC_BASE (ASLR) is not set"
((characteristics & 0x100)) || fail "NX_COMPAT (DEP) is not set"
if [[ $kind == win64 ]]; then ((characteristics & 0x20)) || fail "HIGH_ENTROPY_VA is not set"; fi

# Every DLL an import names must be one Windows ships; nothing may need a DLL placed beside the .exe.
system_dlls=" kernel32.dll user32.dll gdi32.dll shell32.dll msvcrt.dll advapi32.dll comctl32.dll "
while read -r dll; do
  [[ $system_dlls == *" ${dll,,} "* ]] || fail "imports $dll, which Windows does not ship"
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")

# The program's icon is the first icon group, which Explorer, the shortcuts and the uninstall entry
# show: id 1, with a 32 bpp frame at every size Windows asks for at 100 to 200 % and a 256 px PNG.
want_icon="16x16@32:bmp 20x20@32:bmp 24x24@32:bmp 32x32@32:bmp 40x40@32:bmp 48x48@32:bmp 64x64@32:bmp 256x256@32:png"
icon_groups=$(python3 "$(dirname "${BASH_SOURCE[0]}")/lib/pe_icons.py" "$exe") || fail "cannot read the resources of $exe"
first_group=$(head -n 1 <<<"$icon_groups")
[[ $first_group == "1 $want_icon" ]] || fail "first icon group is \"${first_group:-none}\", not \"1 $want_icon\""

size=$(stat -c %s "$exe")
((size < 1048576)) || fail "$exe is $size bytes, not under 1 MB"

finish "$(printf 'ok: %s is %s, GUI, DllCharacteristics 0x%x, %d bytes, icon group %s, imports: %s' "$exe" "$format" \
  "$characteristics" "$size" "${first_group%% *}" "$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '\n' ' ')")"

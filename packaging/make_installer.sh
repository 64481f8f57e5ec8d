#!/usr/bin/env bash
# Makes one edition's installer with NSIS, from the folder of the files its zip holds.
#
# Usage: packaging/make_installer.sh EDITION_NSH FILES OUTPUT.exe UNINSTALLER_COPY [TARGET]
#   EDITION_NSH       the edition's settings, written by packaging/CMakeLists.txt
#   FILES             the edition's files, its executable signed when signing
#   UNINSTALLER_COPY  receives a copy of the uninstaller as it is packed (for the tests)
#   TARGET            NSIS's stub: x86-unicode (default), or amd64-unicode for a 64-bit program
# Signing: with PRIVACY_SIGN_PKCS12 set (see scripts/sign.sh), makensis has the uninstaller signed
# after it makes it and before it packs it, and then the installer is signed. Without it both stay
# unsigned, as the zips' executables do. Warnings fail the build.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
(($# == 4 || $# == 5)) || { echo "usage: make_installer.sh EDITION_NSH FILES OUTPUT.exe UNINSTALLER_COPY [TARGET]" >&2; exit 64; }
edition=$(realpath "$1") files=$(realpath "$2") output=$(realpath -m "$3") copy=$(realpath -m "$4")
target=${5:-x86-unicode}

options=(-V2 -WX -NOCD "-DEDITION_DEFINES=$edition" "-DFILES=$files" "-DOUTPUT=$output"
  "-DUNINSTALLER_COPY=$copy" "-DTARGET=$target")
# The signing script reads the certificate and its password from the environment, as here.
[[ -n ${PRIVACY_SIGN_PKCS12:-} ]] && options+=("-DSIGN_COMMAND=\"$root/scripts/sign.sh\"")
mkdir -p "$(dirname "$output")" "$(dirname "$copy")"
rm -f "$output" "$copy"
makensis "${options[@]}" "$root/packaging/installer/Installer.nsi" >/dev/null
if [[ -n ${PRIVACY_SIGN_PKCS12:-} ]]; then
  "$root/scripts/sign.sh" "$output"
fi

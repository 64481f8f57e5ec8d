#!/usr/bin/env bash
# Makes the release packages in OUTPUT (build/packages): per edition a zip and a per-user installer,
# their SHA256SUMS, and the winget and Scoop manifests (winget/, scoop/).
#
# Usage: scripts/package.sh [-DSETTING=VALUE...] [OUTPUT]
#   SETTINGs go to the 32-bit build and stay in its cache: WebsiteUrl, SupportEmail, Publisher,
#   ReleaseBaseUrl (where the packages are uploaded; the manifests' download addresses).
# Steps: a native EditionTool (build/package-tool), which lists the editions and writes their
# Data.ini files; the 32-bit program built with it (build/package-win32); each edition installed
# into a folder of its own, its executables signed, then zipped, and the installer made from the
# same folder (packaging/make_installer.sh); then the manifests, which name the files' SHA-256.
# Both build trees are this script's.
#
# Signing: with PRIVACY_SIGN_PKCS12 set, every executable is signed before it is zipped (see
# scripts/sign.sh for the password and the time-stamp server); without it the packages are unsigned.
#
# The same commit gives the same bytes wherever and whenever it is built: the executables carry no
# link time stamp and no build path, the Data.ini files' noise digits follow from the commit's time
# (SOURCE_DATE_EPOCH), and every zip entry gets that time, a fixed order and fixed attributes. PRIVACY_COMMIT and SOURCE_DATE_EPOCH name the commit and its
# time where this tree is no git checkout. JOBS sets the build's parallel jobs (default: every core).
set -euo pipefail
export LC_ALL=C TZ=UTC   # zip stores local times, and the order of names must not depend on a locale

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
scripts/setup-debian.sh
jobs=${JOBS:-$(nproc)}
tool_tree=build/package-tool
win32_tree=build/package-win32
settings=()
output=build/packages
for argument in "$@"; do
  if [[ $argument == -D* ]]; then settings+=("$argument"); else output=$argument; fi
done
packages=$(mkdir -p "$output" && cd "$output" && pwd)

if [[ -z ${PRIVACY_COMMIT:-} ]]; then
  PRIVACY_COMMIT=$(git rev-parse HEAD)
  git diff --quiet HEAD || PRIVACY_COMMIT+=" with changes not yet committed"
fi
export SOURCE_DATE_EPOCH=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
commit_date=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y-%m-%d)

echo "== Native EditionTool"
cmake --preset native -B "$tool_tree" -DPRIVACY_SANITIZE=OFF -DBUILD_TESTING=OFF >/dev/null
cmake --build "$tool_tree" --target EditionTool -j "$jobs"
tool=$root/$tool_tree/tools/EditionTool

echo "== 32-bit program"
cmake --preset win32 -B "$win32_tree" -DBUILD_TESTING=OFF -DPRIVACY_EDITION_TOOL="$tool" \
  -DPRIVACY_COMMIT="$PRIVACY_COMMIT" -DPRIVACY_COMMIT_DATE="$commit_date" \
  -DPRIVACY_SOURCE_DATE_EPOCH="$SOURCE_DATE_EPOCH" "${settings[@]}" >/dev/null
cmake --build "$win32_tree" -j "$jobs"

signing=0
if [[ -n ${PRIVACY_SIGN_PKCS12:-} ]]; then
  signing=1
else
  echo "package.sh: PRIVACY_SIGN_PKCS12 is not set: the packages are unsigned"
fi

echo "== Packages"
stage=$root/$win32_tree/stage
rm -rf "$stage"
uninstallers=$root/$win32_tree/uninstallers
rm -rf "$uninstallers" "$packages/winget" "$packages/scoop"
rm -f "$packages"/PrivacySwitch-*-win32.zip "$packages"/PrivacySwitch-*-setup.exe "$packages/SHA256SUMS"
while read -r component zip installer; do
  dir=$stage/$component
  cmake --install "$win32_tree" --component "$component" --prefix "$dir" >/dev/null
  mapfile -t files < <(cd "$dir" && find . -type f -printf '%P\n' | sort)
  if ((signing)); then
    for file in "${files[@]}"; do
      [[ $file == *.exe ]] && scripts/sign.sh "$dir/$file"
    done
  fi
  # Fixed attributes and dates; -X leaves out the owner and the extra time fields, -D the folders.
  (cd "$dir" && chmod 644 "${files[@]}" && touch -h -d "@$SOURCE_DATE_EPOCH" "${files[@]}" &&
    zip -q -X -D -9 "$packages/$zip" "${files[@]}")
done <"$win32_tree/packages.txt"

# Each installer holds the same files as its zip, signed executable and dates included. One
# makensis per edition at once: each uses one core.
echo "== Installers"
building=()
while read -r component zip installer; do
  packaging/make_installer.sh "$win32_tree/packaging/editions/$component/Edition.nsh" "$stage/$component" \
    "$packages/$installer" "$uninstallers/$component/uninstall.exe" >"$stage/$component.installer.log" 2>&1 &
  building+=("$!:$component")
done <"$win32_tree/packages.txt"
failed=0
for job in "${building[@]}"; do
  wait "${job%%:*}" && continue
  echo "package.sh: the installer of ${job#*:} failed:" >&2
  cat "$stage/${job#*:}.installer.log" >&2
  failed=1
done
((failed == 0)) || exit 1
(cd "$packages" && sha256sum PrivacySwitch-*-win32.zip PrivacySwitch-*-setup.exe >SHA256SUMS)
/usr/bin/python3 packaging/write_manifests.py "$win32_tree/release.json" "$packages"

editions=$("$tool" list | wc -l)
for kind in win32.zip setup.exe; do
  made=$(find "$packages" -maxdepth 1 -name "PrivacySwitch-*-$kind" | wc -l)
  if [[ $made -ne $editions ]]; then
    echo "package.sh: made $made *-$kind for $editions editions" >&2
    exit 1
  fi
done
ls -l "$packages"/PrivacySwitch-*-win32.zip "$packages"/PrivacySwitch-*-setup.exe "$packages/SHA256SUMS"
echo "Manifests: $packages/winget, $packages/scoop"

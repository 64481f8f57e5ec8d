#!/usr/bin/env bash
# Tests what a vendor publishes: the packages' checksums, their bytes built twice, their signatures,
# and the package managers' manifests.
#
# Usage: packaging/test_release.sh SIGNED_FOLDER
#   1. scripts/package.sh makes the unsigned zips and installers in build/packages; SHA256SUMS must
#      check them, and the winget and Scoop manifests must pass their schemas
#      (packaging/check_manifests.py) and name the files with their hashes.
#   2. A copy of the source tree in another folder makes them again, in build trees of its own and
#      beside the first build: every zip, installer, uninstaller and manifest must be the same bytes.
#   3. Both trees sign with a throw-away self-signed certificate made here (one gets its password by
#      variable, the other by file, and another ReleaseBaseUrl, which its manifests must name): each
#      signature verifies, that of every installer and of the uninstaller it packs too; the two
#      signed programs and uninstallers are the same bytes once their signatures are removed (the
#      installers differ by the signing times inside them); the signed program passes the
#      executable checks; and one changed byte makes the verification fail.
# SIGNED_FOLDER receives the signed packages; a signed copy of build/win64/PrivacySwitch.exe, for
# packaging/test_packages.sh to start under wine64; and for packaging/test_installer.sh the signed
# uninstallers as packed (uninstallers/EDITION/uninstall.exe), an installer of an older version to
# upgrade from (upgrade-from/), and the same three of the 64-bit program in win64/.
set -uo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
signed_out=${1:?usage: test_release.sh SIGNED_FOLDER}
win64_program=$root/build/win64/PrivacySwitch.exe
objdump32=i686-w64-mingw32-objdump
objdump64=x86_64-w64-mingw32-objdump

source "$root/scripts/lib/cleanup.sh"
source "$root/tests/lib/test-lib.sh"
cleanup_start || exit 1
work=$(cleanup_folder release) || exit 1
# die WHAT: a failure after which no later check could pass (no build, no packages, no certificate):
# the script ends at once.
die() {
  fail "$*"
  finish
}

[[ -f $win64_program ]] || die "$win64_program is missing; build the win64 preset first"

# Both builds name the same commit and time, as two checkouts of one commit would.
cd "$root" || exit 1
PRIVACY_COMMIT=$(git rev-parse HEAD)
git diff --quiet HEAD || PRIVACY_COMMIT+=" with changes not yet committed"
SOURCE_DATE_EPOCH=$(git log -1 --format=%ct)
export PRIVACY_COMMIT SOURCE_DATE_EPOCH
unset PRIVACY_SIGN_PKCS12 PRIVACY_SIGN_PASSWORD PRIVACY_SIGN_PASSWORD_FILE PRIVACY_SIGN_TIMESTAMP_URL

# The second build, from a copy of the source tree in another folder, with build trees of its own:
# it runs beside the first, so that the two compare without costing twice the time.
copy=$work/elsewhere/privacy-switch
mkdir -p "$copy"
git ls-files -z --cached --others --exclude-standard |
  while IFS= read -r -d '' file; do [[ -e $file ]] && printf '%s\0' "$file"; done |
  xargs -0 cp --parents -t "$copy"
"$copy/scripts/package.sh" >"$work/package-b.out" 2>&1 &
copy_build=$!
# The copy's build runs beside this script's: it goes first when this one ends early.
cleanup_on_exit "the copy's build" cleanup_end_process "$copy_build"

# Where the manifests say the packages are uploaded: the package tree's setting.
release_base_url() { sed -n 's/^ReleaseBaseUrl:STRING=//p' "$1/build/package-win32/CMakeCache.txt"; }
check_manifests() { /usr/bin/python3 packaging/check_manifests.py "$1" packaging/schemas "$2" >"$work/manifests.out" 2>&1; }

# --- 1. The unsigned packages, their checksums and their manifests -------------------------------
packages=$root/build/packages
scripts/package.sh >"$work/package-a.out" 2>&1 || die "scripts/package.sh failed: $(tail -n 20 "$work/package-a.out")"
[[ $(grep -c 'unsigned' "$work/package-a.out") -eq 1 ]] ||
  fail "an unsigned build does not say so in one line: $(grep unsigned "$work/package-a.out")"

zips=() installers=()
while IFS= read -r zip; do zips+=("$zip"); done < <(cd "$packages" && ls PrivacySwitch-*-win32.zip)
while IFS= read -r installer; do installers+=("$installer"); done < <(cd "$packages" && ls PrivacySwitch-*-setup.exe)
((${#zips[@]} > 0)) || die "no packages in $packages"
((${#installers[@]} == ${#zips[@]})) || fail "${#installers[@]} installers for ${#zips[@]} zips: ${installers[*]}"
listed=$(awk '{print $2}' "$packages/SHA256SUMS" | tr '\n' ' ')
[[ $listed == "$(printf '%s ' "${zips[@]}" "${installers[@]}")" ]] ||
  fail "SHA256SUMS lists $listed, the folder holds ${zips[*]} ${installers[*]}"
(cd "$packages" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"
# A package changed after the sums were made must not pass.
mkdir "$work/tampered"
cp "$packages"/SHA256SUMS "$packages"/PrivacySwitch-*-win32.zip "$work/tampered/"
printf 'x' >>"$work/tampered/${zips[0]}"
(cd "$work/tampered" && sha256sum --check --strict --quiet SHA256SUMS >/dev/null 2>&1) &&
  fail "sha256sum -c passes a package with a byte appended"

base_url=$(release_base_url "$root")
version=$(sed -n 's/^project(PrivacySwitch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
check_manifests "$packages" "$base_url" || fail "the manifests do not check: $(cat "$work/manifests.out")"
# A manifest that lacks a required field, and one that names another hash, must not pass.
cp -r "$packages/winget" "$packages/scoop" "$work/tampered/"
cp "$packages/SHA256SUMS" "$work/tampered/SHA256SUMS"
locale_file=$(find "$work/tampered/winget" -name '*.locale.en-US.yaml' | sort | head -n 1)
scoop_file=$(find "$work/tampered/scoop" -name '*.json' | sort | head -n 1)
sed -i '/^License:/d' "$locale_file"
sed -i 's/"hash": "[0-9a-f]/"hash": "x/' "$scoop_file"
# And one whose autoupdate would download the same release for ever.
scoop_fixed=$(find "$work/tampered/scoop" -name '*.json' | sort | sed -n 2p)
sed -i "s/-\\\$version-/-$version-/" "$scoop_fixed"
if check_manifests "$work/tampered" "$base_url"; then
  fail "check_manifests.py passes a manifest without License, one with another hash and one with a fixed autoupdate"
else
  grep -q "$(basename "$scoop_fixed").*autoupdate's url" "$work/manifests.out" ||
    fail "check_manifests.py does not name the fixed autoupdate url: $(cat "$work/manifests.out")"
  grep -q "$(basename "$locale_file").*'License' is a required property" "$work/manifests.out" ||
    fail "check_manifests.py does not name the missing License: $(cat "$work/manifests.out")"
  grep -q "$(basename "$scoop_file").*hash" "$work/manifests.out" ||
    fail "check_manifests.py does not name the wrong hash: $(cat "$work/manifests.out")"
fi

unzip -p "$packages/${zips[0]}" ReadMe.txt | tr -d '\r' | grep -qxF "  Version $version, built from commit $PRIVACY_COMMIT" ||
  fail "ReadMe.txt does not name the commit $PRIVACY_COMMIT"

# --- 2. The same packages from another folder, built by other processes ----------------------------
wait "$copy_build" || { cleanup_done "the copy's build"; die "the second build failed: $(tail -n 20 "$work/package-b.out")"; }
cleanup_done "the copy's build"
cmp -s "$packages/SHA256SUMS" "$copy/build/packages/SHA256SUMS" || fail "SHA256SUMS differs between the two builds"
for zip in "${zips[@]}"; do
  cmp -s "$packages/$zip" "$copy/build/packages/$zip" && continue
  fail "$zip differs between the two builds"
  for file in $(unzip -Z1 "$packages/$zip"); do
    cmp -s <(unzip -p "$packages/$zip" "$file") <(unzip -p "$copy/build/packages/$zip" "$file") ||
      echo "  $file differs: $(cmp -l <(unzip -p "$packages/$zip" "$file") <(unzip -p "$copy/build/packages/$zip" "$file") | head -n 3 | tr '\n' ' ')" >&2
  done
done
for installer in "${installers[@]}"; do
  cmp -s "$packages/$installer" "$copy/build/packages/$installer" ||
    fail "$installer differs between the two builds: $(cmp -l "$packages/$installer" "$copy/build/packages/$installer" | wc -l) bytes"
done
diff -r "$root/build/package-win32/uninstallers" "$copy/build/package-win32/uninstallers" >/dev/null ||
  fail "the uninstallers differ between the two builds"
diff -r "$packages/winget" "$copy/build/packages/winget" >/dev/null || fail "the winget manifests differ between the two builds"
diff -r "$packages/scoop" "$copy/build/packages/scoop" >/dev/null || fail "the Scoop manifests differ between the two builds"

# --- 3. Signing ------------------------------------------------------------------------------------
cert=$work/cert
mkdir "$cert"
password=throw-away-$RANDOM$RANDOM
openssl req -x509 -newkey rsa:2048 -sha256 -days 2 -nodes -subj "/CN=Privacy Switch test signer" \
  -keyout "$cert/key.pem" -out "$cert/cert.pem" 2>/dev/null || die "openssl could not make a certificate"
openssl pkcs12 -export -inkey "$cert/key.pem" -in "$cert/cert.pem" -out "$cert/signer.p12" \
  -passout "pass:$password" || die "openssl could not make the PKCS#12 file"
printf '%s\n' "$password" >"$cert/password"

mkdir -p "$signed_out"
# A download folder of its own per release, named after the version, as vendors lay them out.
other_base_url=https://downloads.example.org/privacy-switch/$version/
PRIVACY_SIGN_PKCS12=$cert/signer.p12 PRIVACY_SIGN_PASSWORD_FILE=$cert/password \
  "$copy/scripts/package.sh" -DReleaseBaseUrl="$other_base_url" "$work/signed-b" >"$work/signed-b.out" 2>&1 &
copy_build=$!
cleanup_on_exit "the copy's build" cleanup_end_process "$copy_build"
PRIVACY_SIGN_PKCS12=$cert/signer.p12 PRIVACY_SIGN_PASSWORD=$password \
  scripts/package.sh "$signed_out" >"$work/signed-a.out" 2>&1 || die "signed packages failed: $(tail -n 20 "$work/signed-a.out")"
wait "$copy_build" || { cleanup_done "the copy's build"; die "signed packages from the copy failed: $(tail -n 20 "$work/signed-b.out")"; }
cleanup_done "the copy's build"
grep -q unsigned "$work/signed-a.out" "$work/signed-b.out" && fail "a signed build says it is unsigned"
(cd "$signed_out" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum -c fails on the signed packages"
check_manifests "$signed_out" "$base_url" || fail "the signed packages' manifests do not check: $(cat "$work/manifests.out")"
check_manifests "$work/signed-b" "$other_base_url" ||
  fail "the manifests made with -DReleaseBaseUrl=$other_base_url do not check: $(cat "$work/manifests.out")"
# Scoop follows such releases in the folder above: checkver reads its listing, and autoupdate puts
# the version in the folder's name as in the zip's.
scoop_b=$(find "$work/signed-b/scoop" -name '*.json' | sort | head -n 1)
/usr/bin/python3 - "$scoop_b" "${other_base_url%"$version/"}" <<'PY' || fail "$scoop_b does not follow the versioned folders: $(cat "$scoop_b")"
import json, sys
manifest, parent = json.load(open(sys.argv[1], encoding="utf-8")), sys.argv[2]
sys.exit(not (manifest["checkver"]["url"] == parent and manifest["autoupdate"]["url"].startswith(parent + "$version/")))
PY

verify() { osslsigncode verify -CAfile "$cert/cert.pem" -in "$1" >"$work/verify.out" 2>&1; }
for zip in "${zips[@]}"; do
  for tree in a b; do
    from=$signed_out
    [[ $tree == b ]] && from=$work/signed-b
    rm -rf "$work/unpacked-$tree" && mkdir "$work/unpacked-$tree"
    unzip -q "$from/$zip" -d "$work/unpacked-$tree" || { fail "$zip ($tree) does not unpack"; continue 2; }
    verify "$work/unpacked-$tree/PrivacySwitch.exe" ||
      fail "$zip ($tree): the signature does not verify: $(tail -n 3 "$work/verify.out")"
    rm -f "$work/unsigned-$tree.exe"
    osslsigncode remove-signature -in "$work/unpacked-$tree/PrivacySwitch.exe" -out "$work/unsigned-$tree.exe" >/dev/null ||
      fail "$zip ($tree): the signature cannot be removed"
  done
  cmp -s "$work/unsigned-a.exe" "$work/unsigned-b.exe" || fail "$zip: the signed programs differ without their signatures"
  for file in Data.ini Version.ini ReadMe.txt; do
    cmp -s <(unzip -p "$packages/$zip" "$file") "$work/unpacked-a/$file" || fail "$zip: the signed package's $file differs"
  done
done

# Each installer and the uninstaller it packs, signed in both trees.
uninstallers_a=$root/build/package-win32/uninstallers uninstallers_b=$copy/build/package-win32/uninstallers
for installer in "${installers[@]}"; do
  edition=${installer#PrivacySwitch-*-} edition=${edition%-setup.exe}
  for file in "$signed_out/$installer" "$work/signed-b/$installer" "$uninstallers_a/$edition/uninstall.exe" \
    "$uninstallers_b/$edition/uninstall.exe"; do
    verify "$file" || fail "${file#"$work"/}: the signature does not verify: $(tail -n 3 "$work/verify.out")"
  done
  for tree in a b; do
    from=$uninstallers_a
    [[ $tree == b ]] && from=$uninstallers_b
    rm -f "$work/uninstaller-$tree.exe"
    osslsigncode remove-signature -in "$from/$edition/uninstall.exe" -out "$work/uninstaller-$tree.exe" >/dev/null ||
      fail "$edition ($tree): the uninstaller's signature cannot be removed"
  done
  cmp -s "$work/uninstaller-a.exe" "$work/uninstaller-b.exe" || fail "$edition: the signed uninstallers differ without their signatures"
done
mkdir -p "$signed_out/uninstallers"
cp -r "$uninstallers_a"/. "$signed_out/uninstallers/"

signed32=$work/unpacked-a/PrivacySwitch.exe
bash tests/check_executable.sh "$signed32" win32 "$objdump32" >/dev/null || fail "the signed 32-bit program fails the executable checks"
# One changed byte in the middle of the program, after signing.
cp "$signed32" "$work/changed.exe"
middle=$(($(stat -c %s "$work/changed.exe") / 2))
byte=$(od -An -tu1 -j"$middle" -N1 "$work/changed.exe" | tr -d ' ')
printf '%b' "\\0$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$work/changed.exe" bs=1 seek="$middle" conv=notrunc status=none
cmp -s "$signed32" "$work/changed.exe" && die "the byte was not changed"
verify "$work/changed.exe" && fail "a program changed after signing still verifies"
# The same in the data an installer unpacks, past its stub.
cp "$signed_out/${installers[0]}" "$work/changed-setup.exe"
offset=$(($(stat -c %s "$work/changed-setup.exe") * 3 / 4))
byte=$(od -An -tu1 -j"$offset" -N1 "$work/changed-setup.exe" | tr -d ' ')
printf '%b' "\\0$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$work/changed-setup.exe" bs=1 seek="$offset" conv=notrunc status=none
verify "$work/changed-setup.exe" && fail "an installer changed after signing still verifies"

# The 64-bit build of the same sources, signed the same way, is what the package test starts.
cp "$win64_program" "$signed_out/PrivacySwitch-win64.exe"
PRIVACY_SIGN_PKCS12=$cert/signer.p12 PRIVACY_SIGN_PASSWORD=$password scripts/sign.sh "$signed_out/PrivacySwitch-win64.exe" ||
  fail "scripts/sign.sh cannot sign the 64-bit program"
verify "$signed_out/PrivacySwitch-win64.exe" || fail "the signed 64-bit program does not verify"
bash tests/check_executable.sh "$signed_out/PrivacySwitch-win64.exe" win64 "$objdump64" >/dev/null ||
  fail "the signed 64-bit program fails the executable checks"

# --- What the installers' test installs besides the signed packages --------------------------------
stage=$root/build/package-win32/stage
editions_nsh=$root/build/package-win32/packaging/editions
# older_installer FOLDER TARGET FILES: version 0.9.0 of Quenlar Pro's installer from FILES (NSIS's
# stub TARGET), for the installers' test to upgrade from: FOLDER/upgrade-from/.
older_installer() {
  local older=$work/older-$2
  rm -rf "$older" "$1/upgrade-from"
  mkdir -p "$older" "$1/upgrade-from"
  cp -r "$3" "$older/files"
  printf '\r\n[Software]\r\nVersion=0.9.0\r\n' >"$older/files/Version.ini"
  sed 's/^!define PRODUCT_VERSION .*/!define PRODUCT_VERSION "0.9.0"/' "$editions_nsh/QuenlarPro/Edition.nsh" >"$older/Edition.nsh"
  packaging/make_installer.sh "$older/Edition.nsh" "$older/files" "$1/upgrade-from/PrivacySwitch-0.9.0-QuenlarPro-setup.exe" \
    "$older/uninstall.exe" "$2"
}
# Each makensis uses one core: they run side by side, each one's output in $work/LABEL.log.
building=()
in_background() {
  local label=$1
  shift
  "$@" >"$work/$label.log" 2>&1 &
  building+=("$!:$label")
}
in_background older-32 older_installer "$signed_out" x86-unicode "$stage/QuenlarPro"
# The same installers around the signed 64-bit program, NSIS's 64-bit stub, for the test under wine64.
win64_installers=$signed_out/win64
rm -rf "$win64_installers"
while read -r component zip installer; do
  files=$work/win64-files/$component
  mkdir -p "$files" && cp "$stage/$component"/* "$files/" && cp "$signed_out/PrivacySwitch-win64.exe" "$files/PrivacySwitch.exe"
  PRIVACY_SIGN_PKCS12=$cert/signer.p12 PRIVACY_SIGN_PASSWORD=$password in_background "win64-$component" \
    packaging/make_installer.sh "$editions_nsh/$component/Edition.nsh" "$files" "$win64_installers/$installer" \
    "$win64_installers/uninstallers/$component/uninstall.exe" amd64-unicode
done <"$root/build/package-win32/packages.txt"
in_background older-64 older_installer "$win64_installers" amd64-unicode "$work/win64-files/QuenlarPro"
for job in "${building[@]}"; do
  wait "${job%%:*}" || fail "the installer ${job#*:} cannot be made: $(tail -n 5 "$work/${job#*:}.log")"
done

finish "$(printf 'Release: %d zips and %d installers reproduced byte for byte, SHA256SUMS checked, signatures verified, manifests checked' \
  "${#zips[@]}" "${#installers[@]}")"

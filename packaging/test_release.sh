#!/usr/bin/env bash
# Tests what a vendor publishes: the packages' checksums, their bytes built twice, and their signatures.
#
# Usage: packaging/test_release.sh SIGNED_FOLDER
#   1. scripts/package.sh makes the unsigned packages in build/packages; SHA256SUMS must check them.
#   2. A copy of the source tree in another folder makes them again, in build trees of its own and
#      beside the first build: every zip must be the same bytes.
#   3. Both trees sign with a throw-away self-signed certificate made here (one gets its password by
#      variable, the other by file): each signature verifies, the two signed programs are the same
#      bytes once their signatures are removed, the signed program passes the executable checks, and
#      one changed byte makes the verification fail.
# SIGNED_FOLDER receives the signed packages and a signed copy of build/win64/PrivacySwitch.exe, for
# packaging/test_packages.sh to start under wine64.
set -uo pipefail
export LC_ALL=C

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
signed_out=${1:?usage: test_release.sh SIGNED_FOLDER}
win64_program=$root/build/win64/PrivacySwitch.exe
objdump32=i686-w64-mingw32-objdump
objdump64=x86_64-w64-mingw32-objdump

work=$(mktemp -d)
copy_build=
# The copy's build runs beside this script's: it goes first when this one ends early.
trap '[[ -n $copy_build ]] && kill "$copy_build" 2>/dev/null && wait "$copy_build"; rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
die() {
  echo "FAIL: $*" >&2
  exit 1
}

[[ -f $win64_program ]] || die "$win64_program is missing; build the win64 preset first"

# Both builds name the same commit and time, as two checkouts of one commit would.
cd "$root"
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

# --- 1. The unsigned packages and their checksums ------------------------------------------------
packages=$root/build/packages
scripts/package.sh >"$work/package-a.out" 2>&1 || die "scripts/package.sh failed: $(tail -n 20 "$work/package-a.out")"
[[ $(grep -c 'unsigned' "$work/package-a.out") -eq 1 ]] ||
  fail "an unsigned build does not say so in one line: $(grep unsigned "$work/package-a.out")"

zips=()
while IFS= read -r zip; do zips+=("$zip"); done < <(cd "$packages" && ls PrivacySwitch-*-win32.zip)
((${#zips[@]} > 0)) || die "no packages in $packages"
listed=$(awk '{print $2}' "$packages/SHA256SUMS" | tr '\n' ' ')
[[ $listed == "$(printf '%s ' "${zips[@]}")" ]] || fail "SHA256SUMS lists $listed, the folder holds ${zips[*]}"
(cd "$packages" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum -c SHA256SUMS fails"
# A package changed after the sums were made must not pass.
mkdir "$work/tampered"
cp "$packages"/SHA256SUMS "$packages"/PrivacySwitch-*-win32.zip "$work/tampered/"
printf 'x' >>"$work/tampered/${zips[0]}"
(cd "$work/tampered" && sha256sum --check --strict --quiet SHA256SUMS >/dev/null 2>&1) &&
  fail "sha256sum -c passes a package with a byte appended"

version=$(sed -n 's/^project(PrivacySwitch VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
unzip -p "$packages/${zips[0]}" ReadMe.txt | tr -d '\r' | grep -qxF "  Version $version, built from commit $PRIVACY_COMMIT" ||
  fail "ReadMe.txt does not name the commit $PRIVACY_COMMIT"

# --- 2. The same packages from another folder, built by other processes ----------------------------
wait "$copy_build" || { copy_build=; die "the second build failed: $(tail -n 20 "$work/package-b.out")"; }
copy_build=
cmp -s "$packages/SHA256SUMS" "$copy/build/packages/SHA256SUMS" || fail "SHA256SUMS differs between the two builds"
for zip in "${zips[@]}"; do
  cmp -s "$packages/$zip" "$copy/build/packages/$zip" && continue
  fail "$zip differs between the two builds"
  for file in $(unzip -Z1 "$packages/$zip"); do
    cmp -s <(unzip -p "$packages/$zip" "$file") <(unzip -p "$copy/build/packages/$zip" "$file") ||
      echo "  $file differs: $(cmp -l <(unzip -p "$packages/$zip" "$file") <(unzip -p "$copy/build/packages/$zip" "$file") | head -n 3 | tr '\n' ' ')" >&2
  done
done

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
PRIVACY_SIGN_PKCS12=$cert/signer.p12 PRIVACY_SIGN_PASSWORD_FILE=$cert/password \
  "$copy/scripts/package.sh" "$work/signed-b" >"$work/signed-b.out" 2>&1 &
copy_build=$!
PRIVACY_SIGN_PKCS12=$cert/signer.p12 PRIVACY_SIGN_PASSWORD=$password \
  scripts/package.sh "$signed_out" >"$work/signed-a.out" 2>&1 || die "signed packages failed: $(tail -n 20 "$work/signed-a.out")"
wait "$copy_build" || { copy_build=; die "signed packages from the copy failed: $(tail -n 20 "$work/signed-b.out")"; }
copy_build=
grep -q unsigned "$work/signed-a.out" "$work/signed-b.out" && fail "a signed build says it is unsigned"
(cd "$signed_out" && sha256sum --check --strict --quiet SHA256SUMS) || fail "sha256sum -c fails on the signed packages"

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

signed32=$work/unpacked-a/PrivacySwitch.exe
bash tests/check_executable.sh "$signed32" win32 "$objdump32" >/dev/null || fail "the signed 32-bit program fails the executable checks"
# One changed byte in the middle of the program, after signing.
cp "$signed32" "$work/changed.exe"
middle=$(($(stat -c %s "$work/changed.exe") / 2))
byte=$(od -An -tu1 -j"$middle" -N1 "$work/changed.exe" | tr -d ' ')
printf "\\$(printf '%03o' $(((byte + 1) % 256)))" | dd of="$work/changed.exe" bs=1 seek="$middle" conv=notrunc status=none
cmp -s "$signed32" "$work/changed.exe" && die "the byte was not changed"
verify "$work/changed.exe" && fail "a program changed after signing still verifies"

# The 64-bit build of the same sources, signed the same way, is what the package test starts.
cp "$win64_program" "$signed_out/PrivacySwitch-win64.exe"
PRIVACY_SIGN_PKCS12=$cert/signer.p12 PRIVACY_SIGN_PASSWORD=$password scripts/sign.sh "$signed_out/PrivacySwitch-win64.exe" ||
  fail "scripts/sign.sh cannot sign the 64-bit program"
verify "$signed_out/PrivacySwitch-win64.exe" || fail "the signed 64-bit program does not verify"
bash tests/check_executable.sh "$signed_out/PrivacySwitch-win64.exe" win64 "$objdump64" >/dev/null ||
  fail "the signed 64-bit program fails the executable checks"

if ((failures)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
printf 'Release: %d packages reproduced byte for byte, SHA256SUMS checked, signatures verified\n' "${#zips[@]}"

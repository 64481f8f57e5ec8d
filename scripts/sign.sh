#!/usr/bin/env bash
# Signs Windows executables in place with Authenticode (osslsigncode, SHA-256).
#
# Usage: scripts/sign.sh FILE.exe...
# The certificate never appears on a command line, where other users could read it:
#   PRIVACY_SIGN_PKCS12         the PKCS#12 file (.p12/.pfx) with the key and its certificate chain
#   PRIVACY_SIGN_PASSWORD       its password, or
#   PRIVACY_SIGN_PASSWORD_FILE  a file whose first line is the password
#   PRIVACY_SIGN_TIMESTAMP_URL  optional: an RFC 3161 time-stamp server, so that the signature stays
#                               valid after the certificate expires
# Exit 2 when PRIVACY_SIGN_PKCS12 is not set, so that a caller can choose to ship unsigned.
set -euo pipefail

if [[ -z ${PRIVACY_SIGN_PKCS12:-} ]]; then
  echo "sign.sh: PRIVACY_SIGN_PKCS12 is not set" >&2
  exit 2
fi
[[ -r $PRIVACY_SIGN_PKCS12 ]] || { echo "sign.sh: cannot read $PRIVACY_SIGN_PKCS12" >&2; exit 1; }
(($# > 0)) || { echo "usage: scripts/sign.sh FILE.exe..." >&2; exit 1; }

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
url=$(sed -n 's/^set(WebsiteUrl "\([^"]*\)".*/\1/p' "$root/CMakeLists.txt")

sign_one() {
  local file=$1 signed=$1.signing
  local options=(sign -pkcs12 "$PRIVACY_SIGN_PKCS12" -h sha256 -n "Privacy Switch" -i "$url")
  [[ -n ${PRIVACY_SIGN_TIMESTAMP_URL:-} ]] && options+=(-ts "$PRIVACY_SIGN_TIMESTAMP_URL")
  rm -f "$signed"
  # The password reaches osslsigncode through a file or a pipe (/dev/fd), never through its arguments.
  if [[ -n ${PRIVACY_SIGN_PASSWORD_FILE:-} ]]; then
    osslsigncode "${options[@]}" -readpass "$PRIVACY_SIGN_PASSWORD_FILE" -in "$file" -out "$signed" >/dev/null || return 1
  else
    osslsigncode "${options[@]}" -readpass <(printf '%s\n' "${PRIVACY_SIGN_PASSWORD:-}") \
      -in "$file" -out "$signed" >/dev/null || return 1
  fi
  mv "$signed" "$file"
}

for file in "$@"; do
  if ! sign_one "$file"; then
    rm -f "$file.signing"
    echo "sign.sh: could not sign $file" >&2
    exit 1
  fi
done

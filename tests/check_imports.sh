#!/usr/bin/env bash
# Compares the functions a built executable imports with the allowlist kept in the tree: an import
# the list does not name fails, until someone adds it there on purpose, with its DLL's reason.
# Usage: check_imports.sh EXE OBJDUMP ALLOWLIST     (check_imports.sh EXE OBJDUMP lists the imports)
set -uo pipefail
exe=$1 objdump=$2 allowlist=${3:-}

# "DLL function" per import, from the import tables that objdump prints.
imports=$("$objdump" -p "$exe" | awk '
  /^[[:space:]]*DLL Name:/ { dll = $3; next }
  dll != "" && /^\t[0-9a-f]+\t/ { print dll, $NF; next }
  dll != "" && /^[[:space:]]*$/ { dll = "" }') || { echo "cannot read $exe" >&2; exit 1; }
[[ -n $imports ]] || { echo "no imports read from $exe" >&2; exit 1; }
if [[ -z $allowlist ]]; then
  sort -f <<<"$imports"
  exit 0
fi

# The allowlist: "DLL: reason" at the start of a line, then its functions on indented lines.
allowed=$(awk '
  /^[[:space:]]*(#|$)/ { next }
  /^[^[:space:]]/ {
    if (index($0, ":") == 0 || $0 ~ /:[[:space:]]*$/) { print "BAD " NR; exit }
    dll = tolower(substr($0, 1, index($0, ":") - 1)); next
  }
  { for (i = 1; i <= NF; i++) print dll, $i }' "$allowlist")
if [[ $allowed == *BAD* ]]; then
  echo "FAIL: $allowlist line ${allowed##*BAD }: a DLL line is \"NAME.dll: reason\"" >&2
  exit 1
fi

failures=0
while read -r dll function; do
  if ! grep -qxF "${dll,,} $function" <<<"$allowed"; then
    echo "FAIL: $exe imports $dll $function, which $allowlist does not list" >&2
    failures=$((failures + 1))
  fi
done <<<"$imports"
((failures == 0)) || exit 1
printf 'ok: %s imports %d functions from %s, all listed in %s\n' "$exe" "$(wc -l <<<"$imports")" \
  "$(awk '{print $1}' <<<"$imports" | sort -uf | paste -sd ' ')" "$(basename "$allowlist")"

#!/usr/bin/env bash
# Tests EditionTool as a program, through its command line, output and exit codes.
#
# Usage: test_edition_tool.sh TOOL_COMMAND...
#   e.g. test_edition_tool.sh build/native/tools/EditionTool
#        test_edition_tool.sh /usr/lib/wine/wine64 build/win64/tools/EditionTool.exe
# When the command runs a .exe (under Wine), folders are handed over as Windows paths (Wine maps
# Z:\ to the Unix root, so /tmp/x becomes Z:\tmp\x) and only the cases that meet the file system
# run: the table of editions, refusals and usage errors is the same code natively, where it runs
# in full at a fraction of a Wine start each.
set -u

if [[ $# -eq 0 ]]; then
  echo "usage: $0 TOOL_COMMAND..." >&2
  exit 64
fi
tool=("$@")
last=${tool[$#-1]}
windows=0
[[ ${last,,} == *.exe ]] && windows=1

# The editions the program is to know; kept here on its own so that the tool is checked against them.
expected_editions=(
  "0|Vantrel"
  "51001000|Quenlar Pro"
  "51001001|Quenlar"
  "51001002|Orlith"
  "51001003|Mivora"
  "51001004|Tesselin"
)

# Natively only the clean-ups, under Wine the whole session.
if ((windows)); then
  # Wine hands arguments outside ASCII over intact only under a UTF-8 locale; the Windows locale is
  # then en-US, whose ANSI code page is 1252.
  export LANG=C.UTF-8
  unset LC_ALL
  source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/wine-session.sh"
  session_open "${tool[0]}" "$(dirname "$(realpath "$last")")/../wineprefix" || exit 1
else
  source "$(dirname "${BASH_SOURCE[0]}")/../../scripts/lib/cleanup.sh"
  cleanup_start || exit 1
fi
source "$(dirname "${BASH_SOURCE[0]}")/../../tests/lib/test-lib.sh"
work=$(cleanup_folder edition-tool) || exit 1

# The path as the tool takes it.
tool_path() {
  if [[ $windows -eq 1 ]]; then
    local p=$1
    printf 'Z:%s' "${p//\//\\}"
  else
    printf '%s' "$1"
  fi
}

# Runs the tool; leaves its standard output in $out, standard error in $err (CR removed), exit code in $rc.
run_tool() {
  out=$("${tool[@]}" "$@" 2>"$work/stderr" | tr -d '\r'; exit "${PIPESTATUS[0]}")
  rc=$?
  err=$(tr -d '\r' <"$work/stderr")
}

# expect_rc CODE WHAT: checks the last run's exit code.
expect_rc() {
  [[ $rc -eq $1 ]] || fail "$2: exit code $rc, expected $1 (stdout: $out) (stderr: $err)"
}

new_folder() {
  mktemp -d "$work/folder.XXXXXX"
}

# --- The table -------------------------------------------------------------------------------
table_rows=("${expected_editions[@]}")
((windows)) && table_rows=("51001000|Quenlar Pro")  # one edition through the file system
if ((!windows)); then
run_tool list
expect_rc 0 "list"
listed=$(awk '{ id = $1; $1 = ""; sub(/^ +/, ""); print id "|" $0 }' <<<"$out")
wanted=$(printf '%s\n' "${expected_editions[@]}")
[[ $listed == "$wanted" ]] || fail "list printed:"$'\n'"$out"$'\n'"expected (identifier|name):"$'\n'"$wanted"
fi

# --- Every edition written into a fresh folder is read back with its name -----------------------
for row in "${table_rows[@]}"; do
  id=${row%%|*}
  name=${row#*|}
  folder=$(new_folder)
  run_tool write "$(tool_path "$folder")" "$id"
  expect_rc 0 "write $id"
  [[ -f $folder/Data.ini ]] || fail "write $id made no Data.ini"
  run_tool read "$(tool_path "$folder")"
  expect_rc 0 "read after write $id"
  [[ $out == *"selects $id ($name)"* ]] || fail "read after write $id printed: $out"
done

# --- Folders named outside ASCII: in the ANSI code page, outside it, Cyrillic, CJK, beyond UTF-16's
# first plane. Each is written and read, and a missing one is named in the error.
unicode_folders=("Zürich" "Łukasz Dvořák" "Программы" "工具 ツール" "𝄞 Noten")
for name in "${unicode_folders[@]}"; do
  folder="$(new_folder)/$name"
  mkdir "$folder"
  run_tool write "$(tool_path "$folder")" 51001003
  expect_rc 0 "write into $name"
  [[ -f $folder/Data.ini ]] || fail "write into $name made no Data.ini there"
  run_tool read "$(tool_path "$folder")"
  expect_rc 0 "read of $name"
  [[ $out == *"selects 51001003 (Mivora)"* ]] || fail "read of $name printed: $out"
  run_tool read "$(tool_path "$folder-missing")"
  expect_rc 1 "read of a missing $name"
  [[ $err == *"$(tool_path "$folder-missing")"* ]] || fail "read of a missing $name said: $err"
done

# --- A folder without Data.ini selects the default edition, and says why -------------------------
folder=$(new_folder)
run_tool read "$(tool_path "$folder")"
expect_rc 0 "read without Data.ini"
[[ $out == *"does not exist"* && $out == *"selects 0 (Vantrel)"* ]] || fail "read without Data.ini printed: $out"

# --- Rewriting keeps the vendor's other lines and selects the new edition ----------------------------
folder=$(new_folder)
printf '[Vendor]\r\nNote=keep me\r\n' >"$folder/Data.ini"
run_tool write "$(tool_path "$folder")" 51001000
run_tool write "$(tool_path "$folder")" 51001004
expect_rc 0 "second write"
run_tool read "$(tool_path "$folder")"
[[ $out == *"selects 51001004 (Tesselin)"* ]] || fail "read after rewrite printed: $out"
grep -q '^Note=keep me' "$folder/Data.ini" || fail "rewrite lost the file's other lines"

if ((!windows)); then
# --- Refusals: nothing is written, an existing Data.ini stays as it was ----------------------------
# Each case: arguments after the folder | expected exit code.
refusals=(
  "51001005|2"            # eight digits, but no edition has it
  "-1|2"                  # not listed
  "123 --force|2"         # forced, but would read back as another number
  "123456789 --force|2"   # the same for nine digits
)
for case in "${refusals[@]}"; do
  read -r -a args <<<"${case%|*}"
  code=${case##*|}
  folder=$(new_folder)
  run_tool write "$(tool_path "$folder")" "${args[@]}"
  expect_rc "$code" "write ${args[*]}"
  [[ -n $err ]] || fail "write ${args[*]} was refused without a message"
  [[ ! -e $folder/Data.ini ]] || fail "write ${args[*]} was refused but made a Data.ini"

  run_tool write "$(tool_path "$folder")" 51001002
  run_tool write "$(tool_path "$folder")" "${args[@]}"
  run_tool read "$(tool_path "$folder")"
  [[ $out == *"selects 51001002 (Orlith)"* ]] || fail "refused write ${args[*]} changed Data.ini: $out"
done

# --- --force writes an unlisted eight-digit identifier, which then reads as unlisted --------------------
folder=$(new_folder)
run_tool write "$(tool_path "$folder")" 51001005 --force
expect_rc 0 "write 51001005 --force"
run_tool read "$(tool_path "$folder")"
expect_rc 2 "read of an unlisted identifier"
[[ $out == *"selects 51001005,"* && $out == *"no edition lists"* ]] || fail "read of unlisted printed: $out"

fi

# --- Errors: a missing folder, a Data.ini that cannot be written ------------------------------------
missing="$work/no such folder"
for command in "write|51001000" "read|"; do
  run_tool "${command%%|*}" "$(tool_path "$missing")" ${command#*|}
  expect_rc 1 "${command%%|*} into a missing folder"
  [[ $err == *"$(tool_path "$missing")"* ]] || fail "${command%%|*} into a missing folder said: $err"
done

folder=$(new_folder)
mkdir "$folder/Data.ini"  # a folder where the file should be: the write cannot create it
run_tool write "$(tool_path "$folder")" 51001000
expect_rc 1 "write over a folder named Data.ini"
[[ $err == *Data.ini* ]] || fail "a failed write did not name the file: $err"

# --- Usage errors and help ----------------------------------------------------------------------
if ((!windows)); then
folder=$(new_folder)
F=$(tool_path "$folder")
usage_errors=(
  ""
  "frobnicate"
  "write"
  "write $F"
  "write $F abc"
  "write $F 5100100x"
  "write $F 99999999999"
  "write $F 51001000 --bogus"
  "write $F 51001000 extra"
  "list extra"
  "read"
  "read $F $F"
)
for case in "${usage_errors[@]}"; do
  read -r -a args <<<"$case"
  run_tool "${args[@]}"
  expect_rc 64 "'$case'"
  [[ -n $err ]] || fail "'$case' gave no message"
done
[[ ! -e $folder/Data.ini ]] || fail "a usage error wrote Data.ini"

for case in "--help" "list --help" "write --help" "read $F --help" "-h"; do
  read -r -a args <<<"$case"
  run_tool "${args[@]}"
  expect_rc 0 "'$case'"
  [[ $out == Usage:* && $out == *"64"* ]] || fail "'$case' printed no usage with exit codes: $out"
done
fi

# --- Output that cannot be written fails the run: a full disk must not pass for a listing -------------
if ((!windows)) && [[ -w /dev/full ]]; then
folder=$(new_folder)
for case in "list" "read $(tool_path "$folder")" "--help"; do
  read -r -a args <<<"$case"
  "${tool[@]}" "${args[@]}" >/dev/full 2>"$work/stderr"
  rc=$? out="(to /dev/full)" err=$(tr -d '\r' <"$work/stderr")
  expect_rc 1 "'$case' into a full device"
  [[ $err == *"standard output"* ]] || fail "'$case' into a full device said: $err"
done
fi

finish "EditionTool: all checks passed"

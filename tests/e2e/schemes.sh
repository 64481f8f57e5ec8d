# shellcheck shell=bash
# Colour schemes for the scripts that run the program: the system colours in the prefix's
# HKCU\Control Panel\Colors, which Wine reads when a program starts. Sourced after WINE is set
# (scripts/wine-session.sh); the prefix is shared by every suite of a run, so scheme_save keeps
# its colours and puts them back when the script exits.
#
#   scheme_save              # once, before the first scheme_set
#   scheme_set NAME          # the colours for the programs started from now on

# Each scheme as "Value=red green blue" entries of Control Panel\Colors, one a line.
scheme_colours() {
  case $1 in
    high-contrast-black)
      printf '%s\n' "Window=0 0 0" "WindowText=255 255 255" "ButtonFace=0 0 0" "ButtonText=255 255 255" \
        "ButtonShadow=128 128 128" "ButtonHilight=255 255 255" "Hilight=0 128 255" "HilightText=255 255 255" ;;
    high-contrast-white)
      printf '%s\n' "Window=255 255 255" "WindowText=0 0 0" "ButtonFace=255 255 255" "ButtonText=0 0 0" \
        "ButtonShadow=128 128 128" "ButtonHilight=0 0 0" "Hilight=0 0 128" "HilightText=255 255 255" ;;
    yellow-on-blue)
      printf '%s\n' "Window=0 0 128" "WindowText=255 255 0" "ButtonFace=0 0 128" "ButtonText=255 255 0" \
        "ButtonShadow=0 0 64" "ButtonHilight=255 255 0" "Hilight=255 255 0" "HilightText=0 0 128" ;;
    *) return 1 ;;
  esac
}

SCHEME_SAVED=

scheme_save() {
  SCHEME_SAVED=$(cleanup_folder colours)/colours-before.reg || return 1
  "$WINE" reg export 'HKCU\Control Panel\Colors' "$(windows_path "$SCHEME_SAVED")" /y >/dev/null 2>&1 ||
    { echo "schemes: cannot export the prefix's colours" >&2; return 1; }
  cleanup_on_exit "colour scheme" scheme_restore
}

scheme_restore() {
  [[ -s $SCHEME_SAVED ]] || return 0
  "$WINE" reg import "$(windows_path "$SCHEME_SAVED")" >/dev/null 2>&1
}

# One import for all of a scheme's values: each reg call starts a Wine process.
scheme_set() {
  local entries file name colour
  entries=$(scheme_colours "$1") || { echo "schemes: no scheme $1" >&2; return 1; }
  file=$(cleanup_folder scheme)/scheme.reg || return 1
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Control Panel\\Colors]\r\n'
    while IFS='=' read -r name colour; do printf '"%s"="%s"\r\n' "$name" "$colour"; done <<<"$entries"
  } >"$file"
  # Colours set at run time (SetSysColors) stay in a volatile key of the session's server and win
  # over these at every later start: the scheme in the registry is the one that counts here.
  "$WINE" reg delete 'HKCU\Software\Wine\Temporary System Parameters\Control Panel\Colors' /f >/dev/null 2>&1
  "$WINE" reg import "$(windows_path "$file")" >/dev/null 2>&1 || { echo "schemes: cannot set $1" >&2; return 1; }
}

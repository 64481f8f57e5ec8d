#!/usr/bin/env bash
# Runs one Windows program in a build tree's Wine session (scripts/wine-session.sh) and passes its
# exit code on: the test entries of the Windows builds run their programs through it.
# Usage: wine-run.sh WINE PREFIX PROGRAM [ARGUMENT...]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"
session_open "$1" "$2" || exit 1
shift 2
"$WINE" "$@"

# shellcheck shell=bash
# The Wine session's library, for the scripts that run Windows programs: every suite and test entry
# sources this one file, which sources the four of scripts/lib/:
#
#   cleanup.sh   the clean-up registry: the script's temporary folder, what runs when it ends, the
#                ends of its processes (cleanup_*)
#   session.sh   the Wine session: display, prefix, server, the hand-over, the test user, the
#                display pool (session_*)
#   windows.sh   the programs and their X windows: start, wait, keys, clicks, captures (windows_*)
#   evidence.sh  what a failed wait found, and where a hung program's threads wait (evidence_*)
#
#   source scripts/wine-session.sh
#   session_open WINE PREFIX
#
# A script that runs no Windows program but needs its clean-ups sources scripts/lib/cleanup.sh alone.
# (The emulated VM gets this file with scripts/lib beside it.)
_wine_session_lib=$(dirname "${BASH_SOURCE[0]}")/lib
# shellcheck source=scripts/lib/cleanup.sh
source "$_wine_session_lib/cleanup.sh"
# shellcheck source=scripts/lib/session.sh
source "$_wine_session_lib/session.sh"
# shellcheck source=scripts/lib/windows.sh
source "$_wine_session_lib/windows.sh"
# shellcheck source=scripts/lib/evidence.sh
source "$_wine_session_lib/evidence.sh"
unset _wine_session_lib

#!/usr/bin/env bash
# The Wine session of the test command's wine64 stages, as a service: boots the 64-bit build tree's
# session with the test user and the display pool, writes READY_FILE (NAME=VALUE lines that hand
# the session to the stages after it: WINE_SESSION and WINE_POOL) and serves until it is ended,
# when its clean-ups end the servers and displays.
# Usage: scripts/session-serve.sh READY_FILE
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
ready=${1:?usage: session-serve.sh READY_FILE}
source scripts/wine-session.sh
start=$SECONDS
wine_session /usr/lib/wine/wine64 "$PWD/build/win64/wineprefix" || exit 1
session_test_user || exit 1
session_pool || exit 1
handover=$(session_handover) || exit 1
printf 'WINE_SESSION=%s\nWINE_POOL=%s\n' "$handover" "$WINE_POOL" >"$ready.new" && mv "$ready.new" "$ready" || exit 1
echo "wine64 session ready in $((SECONDS - start)) s: $handover, $(grep -c '"id"' "$WINE_POOL/resources.json" 2>/dev/null || echo 0) display(s)"
# Serves until the runner ends it: SIGTERM ends the wait, and the clean-ups run on the way out.
sleep infinity &
session_on_exit "serving" session_end_process "$!"
wait "$!"

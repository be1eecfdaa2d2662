#!/usr/bin/env bash
# Builds, makes the sample game directory, starts the local test server (testpeer's sample road,
# its port written into the game's server.ini) and starts quickstart in the game directory beside
# the client, so the clients it starts log in to the local server. The server ends with
# quickstart. Needs a display.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: tools/run-quickstart.sh
Builds online and quickstart, makes a sample game directory with both in it, starts the local
test server and runs quickstart there. In its window: type the account player1, the password
sample, line 1 and character 1, press 增加帳號 (add), tick the row (this saves qvconfig.ini) and
press 啟動 (start); each client started takes the next ticked account and logs in by itself.
Environment: BUILD_DIR (default build), GAME_DIR (default sample-game), QV_SKIP_BUILD=1.
USAGE
  exit 0
fi
cd "$(dirname "$0")/.."
source tools/common/testpeer.sh
prepare_companion_game run-quickstart quickstart
cp "$BUILD_DIR/online" "$BUILD_DIR/quickstart" "$game_dir/"
status=0
(cd "$game_dir" && ./quickstart) || status=$?
exit "$status"

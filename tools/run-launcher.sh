#!/usr/bin/env bash
# Builds, makes the sample game directory, starts the local test servers (testpeer's sample road
# for the client, its port written into the game's server.ini, and testpeer's account server
# for the launcher, its port written into launcher.ini) and starts the launcher in the game
# directory beside the client. Its start button starts the client, which logs in to the local
# server. The servers end with the launcher. Needs a display.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: tools/run-launcher.sh
Builds online and launcher, makes a sample game directory with both in it, starts the local
test servers and runs the launcher there. Press 開始遊戲 (start game) to start the client: the
launcher unpacks gx.zip when there is one, starts online and hides into the notification area
(or iconifies where the desktop has none). Log in with the account player1 and the password
sample. The account button opens sign-up and password change against the local account
server (it knows player1 / sample; its transcript is accounts.transcript in the game directory).
Environment: BUILD_DIR (default build), GAME_DIR (default sample-game), QV_SKIP_BUILD=1.
USAGE
  exit 0
fi
cd "$(dirname "$0")/.."
source tools/common/testpeer.sh
prepare_companion_game run-launcher launcher

# The account server the launcher checks at start-up.
"$BUILD_DIR/tools/testpeer/testpeer" --account-server --transcript "$game_dir/accounts.transcript" \
  >"$game_dir/accounts.port" 2>"$game_dir/accounts.log" &
accounts_pid=$!
stop_accounts() {
  kill "$accounts_pid" 2>/dev/null || true
  wait "$accounts_pid" 2>/dev/null || true
  stop_peer
}
trap stop_accounts EXIT
account_port=
for _ in $(seq 1 100); do
  account_port=$(head -n1 "$game_dir/accounts.port" 2>/dev/null || true)
  [ -n "$account_port" ] && break
  kill -0 "$accounts_pid" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$account_port" ]; then
  echo "run-launcher: the account server did not start (see $game_dir/accounts.log)" >&2
  exit 1
fi
printf 'server_address=127.0.0.1\nserver_port=%s\n' "$account_port" >"$game_dir/launcher.ini"
cp "$BUILD_DIR/online" "$BUILD_DIR/launcher" "$game_dir/"
status=0
(cd "$game_dir" && ./launcher) || status=$?
exit "$status"

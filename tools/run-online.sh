#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client in a sample game directory.
# Without a display the client runs headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
# Only what starting the client needs: the program and, when there is one, the sample-game maker.
targets=(online)
help=$(cmake --build "$BUILD_DIR" --target help 2>/dev/null || true)
if grep -q '^samplegame:' <<<"$help"; then
  targets+=(samplegame)
fi
if grep -q '^testpeer:' <<<"$help"; then
  targets+=(testpeer)
fi
cmake --build "$BUILD_DIR" --target "${targets[@]}"
game_dir=${GAME_DIR:-sample-game}
mkdir -p "$game_dir"
if [ -x "$BUILD_DIR/tools/samplegame/samplegame" ]; then
  "$BUILD_DIR/tools/samplegame/samplegame" "$game_dir"
fi
args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless)
  # Nobody can close a window that is not there: the headless client ends after two seconds
  # of frames in its first scene.
  export QV_TEST_FRAMES=${QV_TEST_FRAMES:-120}
fi
# The local test server the sample server.ini names (account player1, password sample), for
# as long as the client runs; QV_NO_TESTPEER=1 leaves it out.
peer=$BUILD_DIR/tools/testpeer/testpeer
if [ -x "$peer" ] && [ -z "${QV_NO_TESTPEER:-}" ]; then
  "$peer" >"$game_dir/testpeer.port" 2>"$game_dir/testpeer.log" &
  peer_pid=$!
  trap 'kill "$peer_pid" 2>/dev/null || true' EXIT
fi
# The client takes its own directory as the game directory.
cp "$BUILD_DIR/online" "$game_dir/online"
cd "$game_dir" && ./online "${args[@]}" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds, starts the local test server (testpeer's sample road) on a
# free port, makes a sample game directory whose server.ini names that port, and starts the
# client in it. Without a display the client runs headless and ends after some frames. The
# test server ends with the client. QV_NO_TESTPEER=1 leaves the server out; GAME_DIR names the
# game directory (default sample-game).
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: tools/run-online.sh [CLIENT ARGUMENTS...]
Builds the client, starts the local test server, makes a sample game directory and runs the
client in it (headless without a display). Environment: BUILD_DIR (default build),
GAME_DIR (default sample-game), QV_SKIP_BUILD=1 (use what BUILD_DIR holds),
QV_NO_TESTPEER=1 (no local server).
USAGE
  exit 0
fi
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
# QV_SKIP_BUILD=1 runs what BUILD_DIR already holds (the window test runs this script so).
if [ -z "${QV_SKIP_BUILD:-}" ]; then
  bash tools/setup/install-deps.sh
  # The same configure line as run-tests.sh: cmake/QvBuild.cmake picks ccache itself, so both
  # commands share one build tree and neither compiles the other's objects again.
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
  # Only what the road needs: the program, the sample-game maker and the test server.
  targets=(online)
  help=$(cmake --build "$BUILD_DIR" --target help 2>/dev/null || true)
  for t in samplegame testpeer; do
    if grep -q "^$t:" <<<"$help"; then
      targets+=("$t")
    fi
  done
  cmake --build "$BUILD_DIR" --target "${targets[@]}"
fi
game_dir=${GAME_DIR:-sample-game}
mkdir -p "$game_dir"

maker_args=()
peer=$BUILD_DIR/tools/testpeer/testpeer
source tools/common/testpeer.sh
if [ -x "$peer" ] && [ -z "${QV_NO_TESTPEER:-}" ]; then
  start_testpeer run-online "$game_dir" "$peer"
  maker_args+=(--port "$port")
  echo "run-online: test server on 127.0.0.1:$port (transcript: $game_dir/testpeer.transcript)"
fi
if [ -x "$BUILD_DIR/tools/samplegame/samplegame" ]; then
  "$BUILD_DIR/tools/samplegame/samplegame" "${maker_args[@]}" "$game_dir"
fi
args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless)
  # Nobody can close a window that is not there: the headless client ends after two seconds
  # of frames in its first scene.
  export QV_TEST_FRAMES=${QV_TEST_FRAMES:-120}
fi
# The client takes its own directory as the game directory.
cp "$BUILD_DIR/online" "$game_dir/online"
status=0
(cd "$game_dir" && ./online "${args[@]}" "$@") || status=$?
exit "$status"

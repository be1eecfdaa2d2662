#!/usr/bin/env bash
# Sourced by the run scripts: starts the local test server (testpeer's sample road) beside a
# game directory and stops it when the script ends.
#   start_testpeer SCRIPT_NAME GAME_DIR PEER_PROGRAM
# sets `port` to the free port the server picked (it prints it on its first line) and keeps the
# server's transcript and log beside the game for a look after the run.
#   prepare_companion_game SCRIPT_NAME COMPANION
# is the common start of the companion programs' run scripts: builds online and the companion
# (unless QV_SKIP_BUILD is set), checks for a display, writes the sample game into `game_dir`
# (GAME_DIR, default sample-game) and starts the test server for it.
if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
    echo "usage: source tools/common/testpeer.sh; start_testpeer SCRIPT_NAME GAME_DIR TESTPEER_PROGRAM"
    echo "Starts testpeer's sample road beside a game directory (its port in \$port) and stops it on exit."
    exit 0
  fi
  echo "testpeer.sh is sourced by the run scripts (see --help)" >&2
  exit 2
fi
peer_pid=
stop_peer() {
  if [ -n "$peer_pid" ]; then
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
  fi
}
trap stop_peer EXIT
start_testpeer() {
  local name=$1 dir=$2 program=$3
  rm -f "$dir/testpeer.port" "$dir/testpeer.transcript"
  "$program" --scenario - --transcript "$dir/testpeer.transcript" >"$dir/testpeer.port" \
    2>"$dir/testpeer.log" &
  peer_pid=$!
  port=
  for _ in $(seq 1 100); do
    port=$(head -n1 "$dir/testpeer.port" 2>/dev/null || true)
    [ -n "$port" ] && break
    kill -0 "$peer_pid" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$port" ]; then
    echo "$name: the test server did not start (see $dir/testpeer.log)" >&2
    exit 1
  fi
}

prepare_companion_game() {
  local name=$1 companion=$2
  BUILD_DIR=${BUILD_DIR:-build}
  if [ -z "${QV_SKIP_BUILD:-}" ]; then
    bash tools/setup/install-deps.sh
    cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build "$BUILD_DIR" --target online "$companion" samplegame testpeer
  fi
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "$name: $companion needs a display" >&2
    exit 1
  fi
  game_dir=${GAME_DIR:-sample-game}
  mkdir -p "$game_dir"
  start_testpeer "$name" "$game_dir" "$BUILD_DIR/tools/testpeer/testpeer"
  "$BUILD_DIR/tools/samplegame/samplegame" --port "$port" "$game_dir"
}

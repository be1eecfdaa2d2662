#!/usr/bin/env bash
# Installs what is missing, builds, and starts the client in a sample game directory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build
game_dir=${GAME_DIR:-sample-game}
mkdir -p "$game_dir"
if [ -x build/tools/samplegame/samplegame ]; then
  build/tools/samplegame/samplegame "$game_dir"
fi
args=()
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  args+=(--headless)
fi
cp build/online "$game_dir/online"
cd "$game_dir" && exec ./online "${args[@]}" "$@"

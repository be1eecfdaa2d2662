#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# QV_RUN_TESTS_STEP=build or =test does only that half (CI times them apart).
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  cat <<'USAGE'
usage: tools/run-tests.sh [CMAKE CONFIGURE ARGUMENTS...]
Installs what is missing, configures and builds everything in BUILD_DIR (default build) and
runs every test. QV_RUN_TESTS_STEP=build or =test does only that half.
USAGE
  exit 0
fi
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build}
step=${QV_RUN_TESTS_STEP:-all}
if [ "$step" != test ]; then
  bash tools/setup/install-deps.sh
  # A tree CI configured without the test programs gets them back (arguments given here win).
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_TEST_PROGRAMS=ON "$@"
  cmake --build "$BUILD_DIR"
fi
if [ "$step" != build ]; then
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$(nproc)"
fi

#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Does nothing when they are all present already.
set -euo pipefail
if [ "${1:-}" = "--help" ] || [ "${1:-}" = "-h" ]; then
  echo "usage: tools/setup/install-deps.sh"
  echo "Installs (with apt-get, through sudo when not root) the Debian packages the project needs."
  exit 0
fi

PACKAGES=(
  build-essential cmake ninja-build pkg-config git ccache mold
  clang-14 libclang-rt-14-dev
  zlib1g-dev libdeflate-dev libminizip-dev libjpeg62-turbo-dev libpng-dev
  libogg-dev libvorbis-dev vorbis-tools
  libtinyxml-dev libsdl2-dev libfreetype-dev fonts-arphic-uming
  libgtest-dev libgmock-dev libbenchmark-dev liblua5.4-dev
  libssl-dev libx11-dev qt6-base-dev
  xvfb xdotool x11-utils xfonts-base unzip
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs what the driver needs, builds it and starts it.
# VELMORA_SKIP_INSTALL=1 skips the package step on a machine already set up.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libhidapi-dev libx11-dev libxtst-dev)

if [ "${VELMORA_SKIP_INSTALL:-0}" != 1 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${PACKAGES[@]}"
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
cmake --build build -j "$(nproc)"

echo "Velmora's window and device link are not built yet: this build has the"
echo "configuration and macro core only (./test.sh runs its tests)."

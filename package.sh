#!/usr/bin/env bash
# Builds the Debian package velmora_<version>_amd64.deb into this folder,
# from the build folder given (build/ by default; configured here without
# the tests when it does not exist yet). Installs the packages the build
# needs first; VELMORA_SKIP_INSTALL=1 skips that on a machine already set up.
set -euo pipefail
cd "$(dirname "$0")"
build=${1:-build}

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libhidapi-dev libx11-dev libxtst-dev libevdev-dev libglib2.0-dev libwayland-dev
  dpkg-dev file)

if [ "${VELMORA_SKIP_INSTALL:-0}" != 1 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${PACKAGES[@]}"
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF
fi
cmake --build "$build" -j "$(nproc)" --target velmora velmora-sim velmora_install_files
rm -f "$build"/velmora_*.deb
(cd "$build" && cpack -G DEB)
deb=$(cd "$build" && ls velmora_*_amd64.deb)
rm -f velmora_*_amd64.deb
cp "$build/$deb" .
echo "package.sh: built $deb; install it with: sudo apt install ./$deb" >&2

#!/usr/bin/env bash
# Installs what the build and the tests need, builds everything, runs every
# test, then builds again with AddressSanitizer and UBSan and runs the unit
# tests and the window's tests (offscreen) under them, builds
# the core (no Qt: Qt itself is not built for it) with ThreadSanitizer, and
# runs them, and last runs each fuzz target for a short smoke (./fuzz.sh 30);
# any failure, sanitizer report or fuzzer finding fails the script. In
# between it builds the Debian package (package.sh), inspects it (dpkg-deb,
# lintian), installs it with apt and checks the installed driver.
# VELMORA_SKIP_INSTALL=1 skips the package steps that change the machine
# (apt-get install of the build's packages and of the driver's own package)
# on a machine already set up.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libhidapi-dev libx11-dev libxext-dev libxtst-dev libevdev-dev libxkbcommon-dev libxkbregistry-dev xkb-data nlohmann-json3-dev x11-xserver-utils kwin-wayland libglib2.0-dev gsettings-desktop-schemas qt6-wayland weston xvfb xauth x11-utils dbus-daemon libglib2.0-bin trayer openbox
  fonts-arphic-uming fonts-wqy-zenhei clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils appstream lintian
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)

# The kernel tests boot Debian's own kernel in QEMU (tools/run-in-kernel.sh);
# none of the packages' recommendations (firmware, SeaBIOS images, ...) is
# needed for that.
KERNEL_PACKAGES=(qemu-system-x86 linux-image-amd64 busybox-static xz-utils cpio gzip sway seatd wev xkb-data)

if [ "${VELMORA_SKIP_INSTALL:-0}" != 1 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${PACKAGES[@]}"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${KERNEL_PACKAGES[@]}"
fi

jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"

# The package: built from the build above, inspected, installed as a user
# would (apt resolves its dependencies), and the installed driver checked.
VELMORA_SKIP_INSTALL=1 ./package.sh build
deb=$(ls velmora_*_amd64.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# Errors fail the run; the warnings and notes are printed for the record.
lintian --allow-root --fail-on error --display-info "$deb"
if [ "${VELMORA_SKIP_INSTALL:-0}" != 1 ]; then
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "./$deb"
  velmora --version
  tools/with-xvfb tests/install/check_install.sh --system
fi

export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
  -DVELMORA_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|gui'

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
  -DVELMORA_SANITIZE=thread -DVELMORA_CORE_ONLY=ON
cmake --build build-tsan -j "$jobs"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L unit

./fuzz.sh "${VELMORA_FUZZ_SECONDS:-30}"

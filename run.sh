#!/usr/bin/env bash
# Installs what the driver needs, builds it and starts it: velmora when the
# mouse is connected, velmora-sim (the driver on a simulated mouse, which
# prints every report it receives) otherwise. Without a display the program
# runs on a virtual X server (Xvfb).
# VELMORA_SKIP_INSTALL=1 skips the package step on a machine already set up.
#
# The program's standard output is its own (velmora-sim's report lines);
# everything this script and the build say goes to standard error.
set -euo pipefail
cd "$(dirname "$0")"

PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libhidapi-dev libx11-dev libxtst-dev libevdev-dev libglib2.0-dev
  qt6-wayland xvfb xauth fonts-arphic-uming fonts-wqy-zenhei qt6-tools-dev qt6-l10n-tools qt6-translations-l10n)

say() { echo "run.sh: $*" >&2; }

if [ "${VELMORA_SKIP_INSTALL:-0}" != 1 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q >&2
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "${PACKAGES[@]}" >&2
fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >&2
cmake --build build -j "$(nproc)" --target velmora velmora-sim >&2

# The mouse (USB 18f8:0f99) as the kernel lists its HID interfaces: devices
# named BUS:VENDOR:PRODUCT.N, and hidraw nodes whose HID_ID says the same.
mouse_connected() {
  local path name
  for path in /sys/bus/hid/devices/*; do
    [ -e "$path" ] || continue
    name=${path##*/}
    name=${name^^}
    [[ $name == *:18F8:0F99.* ]] && return 0
  done
  for path in /sys/class/hidraw/*/device/uevent; do
    [ -r "$path" ] || continue
    grep -qiE '^HID_ID=[0-9a-f]+:0*18F8:0*0F99$' "$path" && return 0
  done
  return 1
}

if mouse_connected; then
  program=build/velmora/velmora
  say "ZarvokRT-537 connected: starting velmora"
else
  program=build/velmora/velmora-sim
  say "no ZarvokRT-537 connected: starting velmora-sim, the driver on a simulated mouse"
  say "  it prints every report the mouse receives; type press N, release N (N = 1..6), unplug or close"
fi

if [ -z "${DISPLAY:-}" ]; then
  say "no display (DISPLAY is not set): running under Xvfb, a virtual X server; the window is not visible"
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$program"
fi
exec "$program"

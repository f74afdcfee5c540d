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
#
# Each stage's wall time is printed at the end (also when a stage fails), so
# that a CI log shows where the time went.
set -euo pipefail
cd "$(dirname "$0")"

# Every package of the run, installed in one step without recommendations:
# the run needs none of them (firmware, SeaBIOS images, desktop themes, ...)
# but the X fonts, which Xvfb cannot start without and which xvfb only
# recommends. systemd, udev, logind's PAM module and the user bus are what
# the plug test's guest boots into (the host's own files, over QEMU).
# GNOME Shell with its AppIndicator extension, KWin and kded5 are the real
# desktops of the desktop tests. libwayland-dev builds the wlroots focus
# source; sway with foot terminals (also GNOME Shell's Wayland clients) runs
# its test.
PACKAGES=(g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  qt6-base-dev libhidapi-dev libx11-dev libxext-dev libxtst-dev libevdev-dev libglib2.0-dev gsettings-desktop-schemas
  libxkbcommon-dev libxkbregistry-dev xkb-data nlohmann-json3-dev x11-xserver-utils
  qt6-wayland weston xvfb xfonts-base xauth x11-utils dbus-daemon libglib2.0-bin trayer openbox kwin-wayland dunst
  fonts-arphic-uming fonts-wqy-zenhei clang libclang-rt-14-dev
  dpkg-dev file desktop-file-utils appstream lintian
  qt6-tools-dev qt6-l10n-tools qt6-translations-l10n
  qemu-system-x86 linux-image-amd64 busybox-static xz-utils cpio gzip sway seatd wev libwayland-dev foot
  systemd systemd-sysv udev dbus-user-session libpam-systemd
  gnome-shell gnome-shell-extension-appindicator kded5 plasma-workspace plasma-desktop qtwayland5 wmctrl)

# Stage timing: stage_begin NAME ... stage_end around each step; the table
# is printed when the script ends, whichever way it ends.
stage_names=()
stage_seconds=()
stage_current=""
stage_started=0
run_started=$EPOCHREALTIME
elapsed_since() { awk -v a="$1" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }'; }
stage_begin() {
  stage_current=$1
  stage_started=$EPOCHREALTIME
  echo "== stage: $stage_current" >&2
}
stage_end() {
  stage_names+=("$stage_current")
  stage_seconds+=("$(elapsed_since "$stage_started")")
  stage_current=""
}
print_stages() {
  local rc=$? i
  {
    echo
    echo "== stage times (wall, seconds)"
    for i in "${!stage_names[@]}"; do
      printf '%8s  %s\n' "${stage_seconds[$i]}" "${stage_names[$i]}"
    done
    [ -z "$stage_current" ] || printf '%8s  %s (failed)\n' "$(elapsed_since "$stage_started")" "$stage_current"
    printf '%8s  total\n' "$(elapsed_since "$run_started")"
  } >&2
  return $rc
}
trap print_stages EXIT

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ "${VELMORA_SKIP_INSTALL:-0}" != 1 ]; then
  stage_begin "install packages"
  apt_options=(-y -q --no-install-recommends)
  apt_env=(DEBIAN_FRONTEND=noninteractive)
  if [ "${CI:-}" = true ]; then
    # A CI machine is thrown away after the run: dpkg need not sync each
    # file it unpacks, nor index manual pages, and the kernel image (booted
    # by QEMU with the tests' own initrd) needs no initramfs of its own.
    echo 'man-db man-db/auto-update boolean false' | $SUDO debconf-set-selections
    apt_options+=(-o Dpkg::Options::=--force-unsafe-io)
    apt_env+=(INITRD=No)
  fi
  $SUDO apt-get update -q
  $SUDO env "${apt_env[@]}" apt-get install "${apt_options[@]}" "${PACKAGES[@]}"
  stage_end
fi

jobs=$(nproc)

stage_begin "build (RelWithDebInfo)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELMORA_WERROR=ON
cmake --build build -j "$jobs"
stage_end

stage_begin "tests (all labels)"
ctest --test-dir build --output-on-failure -j "$jobs"
stage_end

# The package: built from the build above, inspected, installed as a user
# would (apt resolves its dependencies), and the installed driver checked.
stage_begin "package (build, lintian)"
VELMORA_SKIP_INSTALL=1 ./package.sh build
deb=$(ls velmora_*_amd64.deb)
dpkg-deb --info "$deb"
dpkg-deb --contents "$deb"
# Errors fail the run; the warnings and notes are printed for the record.
lintian --allow-root --fail-on error --display-info "$deb"
stage_end
if [ "${VELMORA_SKIP_INSTALL:-0}" != 1 ]; then
  stage_begin "package (install, check)"
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q "./$deb"
  velmora --version
  tools/with-xvfb tests/install/check_install.sh --system
  stage_end
fi

# The sanitizer builds build only what their tests run.
export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
stage_begin "build (ASan+UBSan)"
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
  -DVELMORA_SANITIZE=address,undefined
cmake --build build-asan -j "$jobs" --target velmora_tests_unit velmora_tests_gui
stage_end
stage_begin "tests (ASan+UBSan: unit, gui)"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -L 'unit|gui'
stage_end

export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
stage_begin "build (TSan, core)"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVELMORA_WERROR=ON \
  -DVELMORA_SANITIZE=thread -DVELMORA_CORE_ONLY=ON
cmake --build build-tsan -j "$jobs" --target velmora_tests_unit
stage_end
stage_begin "tests (TSan: unit)"
ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L unit
stage_end

stage_begin "fuzz (build)"
./fuzz.sh build
stage_end
stage_begin "fuzz (${VELMORA_FUZZ_SECONDS:-30} s each)"
./fuzz.sh "${VELMORA_FUZZ_SECONDS:-30}"
stage_end

#!/bin/bash
# start-sway.sh <out-folder>: inside the booted guest, as root, starts a real
# Wayland desktop whose input comes from the kernel's devices: udevd (libinput
# finds devices through udev), seatd, sway with its headless output and
# libinput, and wev, a Wayland client printing every key it receives (with a
# CLOCK_MONOTONIC stamp) to <out-folder>/wev.log. Writes the desktop's
# variables to <out-folder>/env and exits 0 once wev has the keyboard focus;
# the programs keep running in process groups of their own.
set -u
OUT=$1
HERE=$(cd "$(dirname "$0")" && pwd)
export SYSTEMD_IGNORE_CHROOT=1   # else udevadm says "Running in chroot, ignoring request."
log() { echo "[$(cut -d' ' -f1 /proc/uptime)] $*" >&2; }
waitfor() {  # waitfor <tries of 0.5 s> <command...>
  local n=$1; shift
  for ((i = 0; i < n; i++)); do "$@" && return 0; sleep 0.5; done; return 1
}

/lib/systemd/systemd-udevd --daemon >"$OUT/udevd.log" 2>&1 || { log "no udevd"; exit 1; }
udevadm trigger --action=add
udevadm settle -t 60
log "udev settled"

# sway refuses to run as root.
useradd -M -d /tmp/xdg -u 1500 probe 2>/dev/null
export XDG_RUNTIME_DIR=/tmp/xdg
mkdir -p -m 0700 $XDG_RUNTIME_DIR && chown probe:probe $XDG_RUNTIME_DIR
AS="setpriv --reuid=1500 --regid=1500 --clear-groups env HOME=/tmp/xdg XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"

# libseat's noop backend times out; seatd opens the devices for the user.
SEATD_VTBOUND=0 setsid seatd -u probe -g probe >"$OUT/seatd.log" 2>&1 &
waitfor 60 test -S /run/seatd.sock || { log "no seatd"; exit 1; }

# Not WLR_LIBINPUT_NO_DEVICES: devices already present would only be added
# at the next udev event.
$AS WLR_BACKENDS=headless,libinput WLR_RENDERER=pixman LIBSEAT_BACKEND=seatd WLR_HEADLESS_OUTPUTS=1 \
  setsid sway -c "$HERE/sway.config" >"$OUT/sway.log" 2>&1 &
waitfor 240 test -S $XDG_RUNTIME_DIR/wayland-1 || { log "no sway"; tail -20 "$OUT/sway.log" >&2; exit 1; }
SWAYSOCK=$(ls $XDG_RUNTIME_DIR/sway-ipc.* 2>/dev/null | head -1)
waitfor 60 test -S "$SWAYSOCK" || { log "no sway IPC"; exit 1; }
log "sway up"

# wev (as the user) binds a second wl_keyboard and prints each key twice:
# the reader keeps one object. Its log is written as root, in $OUT.
setsid bash -c "$AS WAYLAND_DISPLAY=wayland-1 stdbuf -oL wev 2>&1 | /usr/bin/python3 -u '$HERE/stamp.py' >'$OUT/wev.log'" &
waitfor 600 grep -qs "wl_keyboard.*enter" "$OUT/wev.log" || { log "wev has no focus"; exit 1; }
log "wev up"
{
  echo "XDG_RUNTIME_DIR=$XDG_RUNTIME_DIR"
  echo "WAYLAND_DISPLAY=wayland-1"
  echo "SWAYSOCK=$SWAYSOCK"
} >"$OUT/env"

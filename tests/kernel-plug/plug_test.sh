#!/bin/bash
# The installed driver's plug path on a real system: runs inside a guest
# booted into systemd (kernel.cmake: run-in-kernel.sh with QK_SYSTEMD=1 and
# systemd-prep.sh), where udev, logind with the seat user's session on tty1
# and that user's systemd manager run, and the build is installed as the
# package installs it. Checks, in one boot:
#   no display: a plug while the user manager knows no display skips the
#     user unit (its condition), which neither runs nor fails;
#   USB mouse (a USB gadget on dummy_hcd, bound by usbhid): the seat user
#     gets access to its hidraw node, velmora.service starts and applies the
#     slot (its journal), a "change" event leaves the running driver alone,
#     unplug ends the unit without failure;
#   uhid mouse (velmora-uhid-mouse): the same, and the node carries the
#     uaccess and systemd tags and the unit in SYSTEMD_USER_WANTS.
# Prints ok/FAIL per check; exits 1 when any failed.
set -uo pipefail
build=${VELMORA_BUILD_DIR:?the build folder}
here=$(cd "$(dirname "$0")" && pwd)
seat_uid=1500
export SYSTEMD_PAGER="" SYSTEMD_COLORS=0

failures=0
check() {  # check <what> <command...>
  local what=$1
  shift
  if "$@"; then
    echo "ok: $what"
  else
    echo "FAIL: $what"
    failures=$((failures + 1))
  fi
}
# wait_for <seconds> <command...>: until the command succeeds.
# Counts wall time: each systemctl call alone takes a good part of a second
# under QEMU's emulation.
wait_for() {
  local deadline=$((SECONDS + $1))
  shift
  while ((SECONDS < deadline)); do
    "$@" && return 0
    sleep 0.5
  done
  "$@"
}
as_seat() { runuser -u seat -- env XDG_RUNTIME_DIR=/run/user/$seat_uid \
  DBUS_SESSION_BUS_ADDRESS=unix:path=/run/user/$seat_uid/bus "$@"; }
unit() { as_seat systemctl --user show -p "$1" --value velmora.service; }
unit_is() { [ "$(unit ActiveState)" = "$1" ]; }
ended_cleanly() { unit_is inactive && [ "$(unit Result)" = success ]; }
applies() { journalctl -q -o cat _UID=$seat_uid _SYSTEMD_USER_UNIT=velmora.service | grep -c "applied slot"; }
applies_above() { [ "$(applies)" -gt "$1" ]; }
condition_checked() { [ "$(unit ConditionTimestampMonotonic)" != 0 ]; }
# velmora-uhid-mouse prints a line per feature report it receives.
mouse_received() { [ "$(wc -l </run/uhid-out)" -ge "$1" ]; }
# The hidraw node of the mouse: "usb" (under a USB device) or "uhid".
mouse_node() {
  local d p
  for d in /sys/class/hidraw/hidraw*; do
    [ -e "$d" ] || continue
    p=$(readlink -f "$d/device")
    case "$p" in */0003:18F8:0F99.*) ;; *) continue ;; esac
    case "$1:$p" in
      usb:*/usb[0-9]*/* | uhid:*/virtual/misc/uhid/*)
        echo "/dev/${d##*/}"
        return 0
        ;;
    esac
  done
  return 1
}
no_mouse() { ! mouse_node "$1" >/dev/null; }
seat_can_use() { [ -e "$1" ] && as_seat test -r "$1" -a -w "$1"; }
device_unit_active() { as_seat systemctl --user is-active --quiet "$(systemd-escape -p --suffix=device "$1")"; }
node_has() { udevadm info --query=property "$1" | grep -q -E "$2"; }
dump() {
  echo "--- velmora.service:"
  as_seat systemctl --user status --no-pager velmora.service 2>&1 | head -20
  journalctl -q --no-pager -o short-monotonic _UID=$seat_uid _SYSTEMD_USER_UNIT=velmora.service | tail -20
}

echo "plug test: uptime $(cut -d' ' -f1 /proc/uptime)"
if ! wait_for 120 systemctl is-active --quiet user@$seat_uid.service; then
  echo "FAIL: the seat user's manager did not start"
  systemctl --failed --no-pager
  loginctl list-sessions --no-pager
  exit 1
fi
udevadm settle
loginctl list-sessions --no-legend --no-pager

# velmora-uhid-mouse takes "unplug" on standard input.
uhid_mouse=""
plug_uhid() {
  rm -f /run/uhid-in
  mkfifo /run/uhid-in
  QT_QPA_PLATFORM=offscreen "$build/velmora/velmora-uhid-mouse" </run/uhid-in >/run/uhid-out 2>/run/uhid-err &
  uhid_mouse=$!
  exec 5>/run/uhid-in
}
unplug_uhid() {
  echo unplug >&5
  exec 5>&-
  wait_for 20 mouse_gone || kill "$uhid_mouse"
  wait "$uhid_mouse"
}
mouse_gone() { ! kill -0 "$uhid_mouse" 2>/dev/null; }

# --- a plug with no display known to the user manager
plug_uhid
node=$(wait_for 30 mouse_node uhid) || node=""
check "no display: the uhid mouse has a hidraw node" test -n "$node"
if [ -n "$node" ]; then
  # The HID report descriptor of the simulated mouse, for the USB gadget.
  cp "/sys/class/hidraw/${node#/dev/}/device/report_descriptor" /run/report_desc.bin
  check "no display: the plug asked for the unit, whose condition was checked" \
    wait_for 30 condition_checked
  check "no display: the unit's condition failed" test "$(unit ConditionResult)" = no
  check "no display: the unit neither runs nor failed" ended_cleanly
  unplug_uhid
  check "no display: unplug removed the mouse's node" wait_for 20 no_mouse uhid
fi

# --- the session's display reaches the user manager, as the desktop does
as_seat Xvfb :5 -nolisten tcp >/run/xvfb.log 2>&1 &
check "Xvfb runs" wait_for 30 as_seat xdpyinfo -display :5 >/dev/null 2>&1
as_seat systemctl --user set-environment DISPLAY=:5

# --- a USB mouse
before=$(applies)
check "usb: gadget plugged" bash "$here/gadget.sh" up /run/report_desc.bin
node=$(wait_for 30 mouse_node usb) || node=""
check "usb: the mouse has a hidraw node under its USB device" test -n "$node"
if [ -n "$node" ]; then
  check "usb: the seat user may read and write $node" wait_for 30 seat_can_use "$node"
  check "usb: velmora.service runs" wait_for 60 unit_is active
  check "usb: the driver applied the slot (journal)" wait_for 60 applies_above "$before"
  pid=$(unit MainPID)
  udevadm trigger --action=change --settle "$node"
  sleep 3
  check "usb: a change event leaves the driver running" test "$(unit ActiveState):$(unit MainPID)" = "active:$pid"
  check "usb: the node keeps the systemd tag after the change event" node_has "$node" '^CURRENT_TAGS=.*:systemd:'
  check "usb: the user manager keeps the node's device unit" device_unit_active "$node"
  bash "$here/gadget.sh" down
  check "usb: unplug ends the unit without failure" wait_for 30 ended_cleanly
  [ "$failures" = 0 ] || dump
fi

# --- a uhid mouse
before=$(applies)
plug_uhid
node=$(wait_for 30 mouse_node uhid) || node=""
check "uhid: the mouse has a hidraw node" test -n "$node"
if [ -n "$node" ]; then
  check "uhid: the node has the uaccess tag" node_has "$node" '^CURRENT_TAGS=.*:uaccess:'
  check "uhid: the node has the systemd tag" node_has "$node" '^CURRENT_TAGS=.*:systemd:'
  check "uhid: the node wants the user unit" node_has "$node" '^SYSTEMD_USER_WANTS=.*velmora\.service'
  check "uhid: the seat user may read and write $node" wait_for 30 seat_can_use "$node"
  check "uhid: velmora.service runs" wait_for 60 unit_is active
  check "uhid: the driver applied the slot (journal)" wait_for 60 applies_above "$before"
  check "uhid: the mouse received the slot's feature reports" wait_for 30 mouse_received 8
  pid=$(unit MainPID)
  udevadm trigger --action=change --settle "$node"
  sleep 3
  check "uhid: a change event leaves the driver running" test "$(unit ActiveState):$(unit MainPID)" = "active:$pid"
  unplug_uhid
  check "uhid: unplug ends the unit without failure" wait_for 30 ended_cleanly
  [ "$failures" = 0 ] || dump
fi

echo "plug test: $failures failed, uptime $(cut -d' ' -f1 /proc/uptime)"
[ "$failures" = 0 ]

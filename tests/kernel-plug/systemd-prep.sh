#!/bin/bash
# systemd-prep.sh: run by run-in-kernel.sh (QK_SYSTEMD_PREP), as root
# chrooted in the guest's overlay root, just before systemd becomes PID 1.
# Makes the guest a small desktop machine: a seat user ("seat", uid 1500)
# logged in on tty1 by autologin, so logind has a seat session and starts
# the user's manager (user@1500.service); the package's udev rules and user
# unit installed where the package installs them, and the build's driver on
# the PATH. The host's own services (databases, network, timers) are masked:
# they only slow the boot.
#
# Environment: VELMORA_SOURCE_DIR (the checkout), VELMORA_BUILD_DIR (its
# build with velmora and velmora-uhid-mouse).
set -euo pipefail
src=${VELMORA_SOURCE_DIR:?the checkout}
build=${VELMORA_BUILD_DIR:?the build folder}
export PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin

for u in postgresql.service seatd.service systemd-timesyncd.service e2scrub_reap.service \
  ModemManager.service NetworkManager.service NetworkManager-wait-online.service \
  avahi-daemon.service avahi-daemon.socket wpa_supplicant.service smartmontools.service smartd.service \
  bluetooth.service accounts-daemon.service udisks2.service systemd-pstore.service remote-fs.target \
  apt-daily.timer apt-daily-upgrade.timer man-db.timer dpkg-db-backup.timer e2scrub_all.timer fstrim.timer \
  systemd-networkd.service systemd-resolved.service cron.service rsyslog.service; do
  ln -sf /dev/null "/etc/systemd/system/$u"
done
# Nothing to wait for on a machine without a network.
systemctl set-default multi-user.target >/dev/null 2>&1 || ln -sf /lib/systemd/system/multi-user.target /etc/systemd/system/default.target

id seat >/dev/null 2>&1 || useradd -m -u 1500 -U -s /bin/bash seat
mkdir -p /etc/systemd/system/getty@tty1.service.d
printf '%s\n' '[Service]' 'ExecStart=' \
  "ExecStart=-/sbin/agetty -o '-p -f -- \\\\u' --noclear --autologin seat %I \$TERM" \
  >/etc/systemd/system/getty@tty1.service.d/autologin.conf
mkdir -p /etc/systemd/system/getty.target.wants
ln -sf /lib/systemd/system/getty@.service /etc/systemd/system/getty.target.wants/getty@tty1.service

# The build installed as the package installs it (the package is made from
# these install rules): the driver in /usr/bin, its rules in
# /usr/lib/udev/rules.d, its user unit in /usr/lib/systemd/user.
cmake --install "$build" --prefix /usr >/dev/null
test -f /usr/lib/udev/rules.d/70-velmora.rules && test -f /usr/lib/systemd/user/velmora.service
echo "systemd-prep: done ($src installed from $build)"

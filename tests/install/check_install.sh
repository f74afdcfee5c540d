#!/usr/bin/env bash
# Checks an installed Velmora: the files in place and valid, and the
# installed programs run as a user's would, with the user's files made under
# a scratch home and nothing written into the installation.
#
#   check_install.sh --destdir BUILD_DIR   installs BUILD_DIR into a scratch
#                                          DESTDIR (prefix /usr), made
#                                          read-only for the runs, and checks it
#   check_install.sh --system              checks the package installed on
#                                          this machine (dpkg -s velmora)
#
# Needs a display (run it under tools/with-xvfb) and trayer, xwininfo,
# desktop-file-validate and appstreamcli.
set -euo pipefail

fail() {
  echo "check_install: FAIL: $*" >&2
  exit 1
}
say() { echo "check_install: $*" >&2; }

[ -n "${DISPLAY:-}" ] || fail "no display: run under tools/with-xvfb"
mode=${1:-}
scratch=$(mktemp -d)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  chmod -R u+w "$scratch" 2>/dev/null || true
  rm -rf "$scratch"
}
trap cleanup EXIT

case "$mode" in
  --destdir)
    build=${2:?build folder}
    root=$scratch/root
    DESTDIR=$root cmake --install "$build" --prefix /usr >"$scratch/install.log" ||
      { cat "$scratch/install.log" >&2; fail "cmake --install"; }
    ;;
  --system)
    root=""
    dpkg -s velmora >/dev/null 2>&1 || fail "the velmora package is not installed"
    ;;
  *) fail "usage: $0 --destdir BUILD_DIR | --system" ;;
esac
usr=$root/usr

# The tree.
expected=(
  usr/bin/velmora usr/bin/velmora-sim
  usr/share/velmora/config.ini usr/share/velmora/defMacro.dat usr/share/velmora/defMacro_en.dat
  usr/share/velmora/skins/skin_main.ini usr/share/velmora/skins/main_mask.jpg
  usr/share/velmora/kwin/velmora-focus.js
  usr/share/gnome-shell/extensions/velmora-focus@velmora.org/metadata.json
  usr/share/gnome-shell/extensions/velmora-focus@velmora.org/extension.js
  usr/share/applications/velmora.desktop usr/share/applications/velmora-sim.desktop
  usr/share/icons/hicolor/scalable/apps/velmora.svg
  usr/share/metainfo/velmora.metainfo.xml
  etc/xdg/autostart/velmora.desktop
  usr/lib/udev/rules.d/70-velmora.rules usr/lib/udev/rules.d/71-velmora-uinput.rules
  usr/lib/systemd/user/velmora.service
  usr/lib/modules-load.d/velmora.conf
  usr/share/man/man1/velmora.1.gz usr/share/doc/velmora/copyright
)
for size in 16 32 48 128 256; do expected+=("usr/share/icons/hicolor/${size}x${size}/apps/velmora.png"); done
for file in "${expected[@]}"; do
  [ -f "$root/$file" ] || fail "missing $root/$file"
done
[ -x "$usr/bin/velmora" ] && [ -x "$usr/bin/velmora-sim" ] || fail "the programs are not executable"
for size in 16 32 48 128 256; do
  file "$usr/share/icons/hicolor/${size}x${size}/apps/velmora.png" | grep -q "PNG image data, $size x $size" ||
    fail "the ${size}px icon is not a ${size}x${size} PNG"
done
grep -qx 'Exec=velmora --hidden' "$root/etc/xdg/autostart/velmora.desktop" || fail "autostart: no hidden start"
grep -q 'ENV{SYSTEMD_USER_WANTS}+="velmora.service"' "$usr/lib/udev/rules.d/70-velmora.rules" ||
  fail "the udev rule does not start the user unit"
grep -qx 'ExecStart=velmora --hidden' "$usr/lib/systemd/user/velmora.service" || fail "the unit does not start velmora --hidden"
grep -qx 'uinput' "$usr/lib/modules-load.d/velmora.conf" || fail "uinput is not loaded"
# The defaults an installed driver copies at first start are the repository's.
if [ "$mode" = --destdir ]; then
  source=$(cd "$(dirname "$0")/../.." && pwd)
  cmp -s "$source/packaging/config.ini" "$usr/share/velmora/config.ini" || fail "config.ini differs from packaging/"
  cmp -s "$source/skins/defMacro.dat" "$usr/share/velmora/defMacro.dat" || fail "defMacro.dat differs from skins/"
  cmp -s "$source/skins/defMacro_en.dat" "$usr/share/velmora/defMacro_en.dat" ||
    fail "defMacro_en.dat differs from skins/"
  cmp -s "$source/packaging/kwin/velmora-focus.js" "$usr/share/velmora/kwin/velmora-focus.js" ||
    fail "velmora-focus.js differs from packaging/kwin/"
  diff -r "$source/packaging/gnome-shell/velmora-focus@velmora.org" \
    "$usr/share/gnome-shell/extensions/velmora-focus@velmora.org" >/dev/null ||
    fail "the GNOME Shell extension differs from packaging/gnome-shell/"
fi

# The validators.
desktop-file-validate "$usr/share/applications/velmora.desktop" "$usr/share/applications/velmora-sim.desktop" \
  "$root/etc/xdg/autostart/velmora.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net "$usr/share/metainfo/velmora.metainfo.xml" >"$scratch/appstream.log" 2>&1 ||
  { cat "$scratch/appstream.log" >&2; fail "appstreamcli validate"; }

# --version and --help answer without a display and start nothing.
version=$(env -u DISPLAY -u WAYLAND_DISPLAY "$usr/bin/velmora" --version) || fail "velmora --version failed"
[[ $version =~ ^velmora\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "velmora --version said: $version"
env -u DISPLAY "$usr/bin/velmora-sim" --help | grep -q -- '--hidden' || fail "velmora-sim --help"
say "$version"
# The manual page documents every option --help lists, its exit status and
# the D-Bus service (it is made from the same table).
man_page=$(zcat "$usr/share/man/man1/velmora.1.gz" | sed 's/\\-/-/g') || fail "the manual page cannot be read"
options=$(env -u DISPLAY -u WAYLAND_DISPLAY LANGUAGE=en "$usr/bin/velmora" --help | grep -oE -- '^  --[a-z-]+' | sort -u)
[ -n "$options" ] || fail "velmora --help lists no options"
for option in $options; do
  grep -q -- "^\.B $option" <<<"$man_page" || fail "the manual page lacks $option"
done
for section in 'EXIT STATUS' 'D-BUS' FILES; do
  grep -q "^\.SH $section" <<<"$man_page" || fail "the manual page has no $section section"
done

# What the installation holds before the runs, to compare after them. A
# scratch installation is made read-only as well (which stops a user, though
# not root, from writing there).
snapshot() {
  if [ -n "$root" ]; then
    find "$root" -printf '%P %s %T@\n' | sort
  else
    dpkg --verify velmora || true
    find /usr/share/velmora /usr/bin -newer "$scratch/stamp" -print
  fi
}
touch "$scratch/stamp"
sleep 1
[ -n "$root" ] && chmod -R a-w "$root"
snapshot >"$scratch/before"

# A user's session: everything of the user's in the scratch folder, the
# installation's data first in the data folders.
home=$scratch/home
mkdir -p "$home" "$scratch/run"
chmod 700 "$scratch/run"
export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_RUNTIME_DIR=$scratch/run
export XDG_DATA_DIRS=$usr/share:/usr/share
unset QT_QPA_PLATFORM

# Waits until the file has at least count lines, or fails.
wait_lines() {
  local file=$1 count=$2 what=$3
  for _ in $(seq 1 300); do
    [ "$(wc -l <"$file")" -ge "$count" ] && return 0
    sleep 0.1
  done
  cat "$scratch"/*.err >&2 || true
  fail "$what: fewer than $count lines in $file"
}

# 1. A first start: the user's files are made from the factory files and the
# configuration goes into the mouse.
mkfifo "$scratch/in"
"$usr/bin/velmora-sim" <"$scratch/in" >"$scratch/sim.out" 2>"$scratch/sim.err" &
sim=$!
pids+=("$sim")
exec 7>"$scratch/in"
wait_lines "$scratch/sim.out" 8 "the apply reports"
expected_apply="07 10 01 01 00 00 00 00
07 10 02 02 00 00 00 00
07 10 03 03 00 00 00 00
07 10 05 05 00 00 00 00
07 10 04 04 00 00 00 00
07 10 06 1F 00 00 00 00
07 11 00 00 00 00 00 00
07 09 00 90 00 00 00 00"
[ "$(head -n 8 "$scratch/sim.out")" = "$expected_apply" ] || fail "the apply reports were: $(cat "$scratch/sim.out")"
echo close >&7
exec 7>&-
for _ in $(seq 1 100); do kill -0 "$sim" 2>/dev/null || break; sleep 0.1; done
kill -0 "$sim" 2>/dev/null && fail "velmora-sim did not end on close"
wait "$sim" || fail "velmora-sim ended with a failure"
grep -q '^07 20 00 00' "$scratch/sim.out" || fail "no close report"
config=$XDG_CONFIG_HOME/velmora/config.ini
[ -f "$config" ] && [ -f "$XDG_CONFIG_HOME/velmora/Macro.dat" ] || fail "no config.ini and Macro.dat under XDG_CONFIG_HOME"
grep -q '^\[Config6\]' "$config" || fail "the apply did not write Config6 into $config"
grep -q '^\[CfgReset2\]' "$config" || fail "$config was not made from the factory file"
say "first start: $(ls "$XDG_CONFIG_HOME/velmora" | tr '\n' ' ')made, the apply reports on standard output"

# 2. A hidden start: no window, the icon in the notification area; a second
# hidden start ends at once and leaves it so.
trayer --edge bottom --widthtype request >/dev/null 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do xwininfo -name panel >/dev/null 2>&1 && break; sleep 0.1; done
"$usr/bin/velmora-sim" --hidden </dev/null >"$scratch/hidden.out" 2>"$scratch/hidden.err" &
hidden=$!
pids+=("$hidden")
wait_lines "$scratch/hidden.out" 8 "the hidden start's apply"
tray_icon() { xwininfo -name panel -tree 2>/dev/null | grep -q '"velmora-sim": ("velmora-sim"'; }
for _ in $(seq 1 100); do tray_icon && break; sleep 0.1; done
tray_icon || fail "no tray icon in the notification area"
window_mapped() {
  xwininfo -name "ZarvokRT-537游戏鼠标驱动" 2>/dev/null | grep -q 'Map State: IsViewable'
}
window_mapped && fail "the hidden start mapped the window"
timeout 20 "$usr/bin/velmora-sim" --hidden </dev/null >/dev/null 2>"$scratch/second.err" ||
  fail "the second hidden start did not end by itself"
sleep 1
window_mapped && fail "the second hidden start showed the running window"
kill -0 "$hidden" 2>/dev/null || fail "the hidden driver ended"
kill -TERM "$hidden"
wait "$hidden" || fail "the hidden driver failed at SIGTERM"
say "hidden start: tray icon present, no window mapped; a second hidden start ended at once"

# Nothing was written into the installation.
snapshot >"$scratch/after"
diff "$scratch/before" "$scratch/after" >&2 || fail "the runs changed the installation"
say "nothing written under ${root}/usr; all checks passed"

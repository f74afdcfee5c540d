#!/bin/bash
# gadget.sh up <report-descriptor-file> | down
#
# A USB mouse without hardware: a USB gadget with the mouse's ids (18f8:0f99)
# and one HID interface carrying the given report descriptor, on dummy_hcd's
# device controller (configfs + usb_f_hid; run-in-kernel.sh with QK_USB=1).
# The kernel's usbhid binds it like the real mouse and makes its hidraw node,
# whose parents carry the USB attributes. "up" again after "down" plugs the
# same gadget in again. no_out_endpoint=1 makes f_hid accept SET_REPORT on
# ep0 (with an OUT endpoint it stalls it), so the driver's feature reports
# reach the gadget.
set -euo pipefail
G=/sys/kernel/config/usb_gadget/zarvok
udc() { ls /sys/class/udc | head -1; }
case "${1:-}" in
up)
  mountpoint -q /sys/kernel/config || mount -t configfs none /sys/kernel/config
  if [ -d $G ]; then
    udc >$G/UDC
    exit 0
  fi
  desc=${2:?usage: gadget.sh up <report-descriptor-file>}
  mkdir -p $G
  cd $G
  echo 0x18f8 >idVendor
  echo 0x0f99 >idProduct
  echo 0x0100 >bcdDevice
  echo 0x0200 >bcdUSB
  mkdir -p strings/0x409
  echo "test" >strings/0x409/manufacturer
  echo "ZarvokRT-537 (USB gadget)" >strings/0x409/product
  echo "0001" >strings/0x409/serialnumber
  mkdir -p configs/c.1/strings/0x409
  echo "mouse" >configs/c.1/strings/0x409/configuration
  echo 100 >configs/c.1/MaxPower
  mkdir -p functions/hid.usb0
  echo 0 >functions/hid.usb0/subclass
  echo 0 >functions/hid.usb0/protocol
  echo 16 >functions/hid.usb0/report_length
  if [ -e functions/hid.usb0/no_out_endpoint ]; then echo 1 >functions/hid.usb0/no_out_endpoint; fi
  cat "$desc" >functions/hid.usb0/report_desc
  ln -sf $G/functions/hid.usb0 configs/c.1/
  udc >UDC
  ;;
down)
  echo "" >$G/UDC
  ;;
*)
  echo "usage: gadget.sh up <report-descriptor-file> | down" >&2
  exit 2
  ;;
esac

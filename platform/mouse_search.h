// The search for the real mouse among the machine's HID devices (hidapi's
// hidraw backend on Linux, velmora_hidapi): the device layer's selection
// rules (device/find_mouse.h) fed with the machine's interfaces, the chosen
// collections opened as one MouseDevice and attached to the link. This one
// binding implements an interface of the device layer, so it sits above it.
#pragma once

#include "device/device_link.h"
#include "device/find_mouse.h"

namespace velmora {

// Window thread, once at start-up.
FindMouseResult FindMouse(DeviceLink& link);

}  // namespace velmora

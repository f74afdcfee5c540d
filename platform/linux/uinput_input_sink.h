// Synthetic keyboard and mouse-button events through a virtual input device
// of the kernel (uinput, by way of libevdev). The compositor reads it like any
// other keyboard and mouse, so this works on Wayland, where XTEST reaches only
// the X clients of XWayland, and on X11 alike.
#pragma once

#include <array>
#include <bitset>
#include <memory>
#include <mutex>
#include <string>

#include "platform/input_sink.h"
#include "platform/linux/active_layout.h"

struct libevdev;
struct libevdev_uinput;

namespace velmora {

class UinputInputSink final : public InputSink {
 public:
  // The name the desktop lists the device under.
  static constexpr char kDeviceName[] = "Velmora virtual input";

  // Creates the device: every key of EvdevKeyMappings, the left, right and
  // middle buttons, and relative X and Y (never sent; without them the
  // desktop would not take the device for a mouse and would ignore its
  // buttons). nullptr when it cannot be created; `error` (when given) is
  // then the errno: EACCES or EPERM when /dev/uinput may not be opened,
  // ENOENT or ENODEV when the kernel has no uinput. Keys go out by `layout`
  // (the US places without one).
  static std::unique_ptr<UinputInputSink> Open(int* error = nullptr,
                                               std::shared_ptr<const ActiveLayout> layout = nullptr);

  // Releases the keys and buttons the sink still holds down and, when there
  // were any, waits 50 ms for the desktop to read the releases; then
  // destroys the device.
  ~UinputInputSink() override;
  UinputInputSink(const UinputInputSink&) = delete;
  UinputInputSink& operator=(const UinputInputSink&) = delete;

  // Any thread. The key is the evdev code the layout in use gives the
  // virtual key (ActiveLayout::EvdevKey); the scan code is not used. A
  // virtual key with no code sends nothing. A key-up goes to the key its
  // key-down went to, even when the layout changed in between. Each event
  // is followed by its synchronisation report, so it takes effect at once. A
  // key-down of a key the sink already holds is sent as a release and a
  // press: the kernel drops a second press of a held key. The device does
  // not repeat held keys (the Wayland clients themselves may, by the
  // compositor's repeat setting).
  void KeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override;

  // Any thread. An event value outside the enumeration sends nothing.
  void MouseButton(MouseButtonEvent event) override;

  // The device's event node (/dev/input/eventN); empty when the kernel does
  // not tell it.
  std::string devnode() const;

 private:
  UinputInputSink(libevdev* device, libevdev_uinput* uinput, std::shared_ptr<const ActiveLayout> layout);

  void SendLocked(unsigned int code, bool press);

  mutable std::mutex mutex_;
  libevdev* const device_;
  libevdev_uinput* const uinput_;                     // every write under mutex_
  const std::shared_ptr<const ActiveLayout> layout_;  // never null
  std::bitset<0x300> held_;                           // key and button codes held down; under mutex_
  // The code each virtual key's last key-down went to, by virtual key and
  // the extended flag (+256); under mutex_.
  std::array<uint16_t, 512> pressedAs_{};
};

}  // namespace velmora

/*
 * Turns key and mouse-button events into writes on a virtual input device of the kernel. Open
 * describes the device in full, creates it and only then constructs the sink around it. KeyEvent
 * and MouseButton translate their input to an evdev code and pass it to SendLocked, which writes
 * it and records it in held_. KeyEvent uses that record to notice a key that is already down, and
 * the destructor uses it to release what is left. One mutex covers both the writes and the record.
 */
#include "platform/linux/uinput_input_sink.h"

#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>

#include "platform/linux/evdev_key_table.h"

namespace velmora {
namespace {

constexpr std::chrono::milliseconds kReleaseReadTime{50};

struct ButtonAction {
  unsigned int code;
  bool press;
};

std::optional<ButtonAction> ButtonActionOf(MouseButtonEvent event) {
  switch (event) {
    case MouseButtonEvent::kLeftDown: return ButtonAction{BTN_LEFT, true};
    case MouseButtonEvent::kLeftUp: return ButtonAction{BTN_LEFT, false};
    case MouseButtonEvent::kRightDown: return ButtonAction{BTN_RIGHT, true};
    case MouseButtonEvent::kRightUp: return ButtonAction{BTN_RIGHT, false};
    case MouseButtonEvent::kMiddleDown: return ButtonAction{BTN_MIDDLE, true};
    case MouseButtonEvent::kMiddleUp: return ButtonAction{BTN_MIDDLE, false};
  }
  // Reached by a value that matches no case; MouseButton then sends nothing.
  return std::nullopt;
}

}  // namespace

std::unique_ptr<UinputInputSink> UinputInputSink::Open(int* error,
                                                       std::shared_ptr<const ActiveLayout> layout) {
  libevdev* device = libevdev_new();
  if (device == nullptr) {
    if (error != nullptr) *error = ENOMEM;
    return nullptr;
  }
  libevdev_set_name(device, kDeviceName);
  libevdev_set_id_bustype(device, BUS_VIRTUAL);
  // The kernel passes on only codes enabled before the device is created, so every key and button
  // the sink may send is declared here.
  libevdev_enable_event_type(device, EV_KEY);
  for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
    libevdev_enable_event_code(device, EV_KEY, mapping.code, nullptr);
  }
  for (unsigned int button : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}) {
    libevdev_enable_event_code(device, EV_KEY, button, nullptr);
  }
  libevdev_enable_event_type(device, EV_REL);
  libevdev_enable_event_code(device, EV_REL, REL_X, nullptr);
  libevdev_enable_event_code(device, EV_REL, REL_Y, nullptr);

  libevdev_uinput* uinput = nullptr;
  // In managed mode libevdev opens /dev/uinput itself and closes it on destroy, so a failure
  // leaves only `device` to free. The result is a negative errno: -13 is handed out as 13
  // (EACCES).
  const int result = libevdev_uinput_create_from_device(device, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
  if (result != 0) {
    libevdev_free(device);
    if (error != nullptr) *error = -result;
    return nullptr;
  }
  if (!layout) layout = std::make_shared<ActiveLayout>();
  return std::unique_ptr<UinputInputSink>(new UinputInputSink(device, uinput, std::move(layout)));
}

UinputInputSink::UinputInputSink(libevdev* device, libevdev_uinput* uinput,
                                 std::shared_ptr<const ActiveLayout> layout)
    : device_(device), uinput_(uinput), layout_(std::move(layout)) {}

UinputInputSink::~UinputInputSink() {
  bool released = false;
  {
    std::lock_guard lock(mutex_);
    for (unsigned int code = 0; code < held_.size(); ++code) {
      if (!held_[code]) continue;
      SendLocked(code, false);
      released = true;
    }
  }
  // Events still queued when the device goes are dropped with it (the kernel
  // answers a reader's read with ENODEV from then on): the desktop gets a
  // moment to read the releases first.
  if (released) std::this_thread::sleep_for(kReleaseReadTime);
  libevdev_uinput_destroy(uinput_);
  libevdev_free(device_);
}

// The caller holds mutex_ and passes a code below held_.size(), since the bitset's [] does not
// check its index.
void UinputInputSink::SendLocked(unsigned int code, bool press) {
  // A failed write (the device gone, a full kernel buffer) loses this one
  // event; like every synthetic-input failure it is ignored by design.
  libevdev_uinput_write_event(uinput_, EV_KEY, code, press ? 1 : 0);
  libevdev_uinput_write_event(uinput_, EV_SYN, SYN_REPORT, 0);
  held_[code] = press;
}

void UinputInputSink::KeyEvent(uint8_t virtualKey, uint8_t /*scanCode*/, uint32_t flags) {
  const bool extended = (flags & kKeyEventExtended) != 0;
  const bool press = (flags & kKeyEventKeyUp) == 0;
  // The plain and extended forms of a virtual key get separate slots: 13 uses slot 13, or 269 when
  // extended.
  const std::size_t slot = virtualKey + (extended ? 256u : 0u);
  unsigned int code = layout_->EvdevKey(virtualKey, extended);
  std::lock_guard lock(mutex_);
  // A layout switch between a key's press and release must not leave the
  // pressed key held: the release goes where the press went.
  if (!press && pressedAs_[slot] != 0 && held_[pressedAs_[slot]]) code = pressedAs_[slot];
  if (code == 0 || code >= held_.size()) return;
  if (press && held_[code]) SendLocked(code, false);
  SendLocked(code, press);
  pressedAs_[slot] = press ? static_cast<uint16_t>(code) : 0;
}

void UinputInputSink::MouseButton(MouseButtonEvent event) {
  const std::optional<ButtonAction> action = ButtonActionOf(event);
  if (!action) return;
  std::lock_guard lock(mutex_);
  SendLocked(action->code, action->press);
}

std::string UinputInputSink::devnode() const {
  std::lock_guard lock(mutex_);
  const char* node = libevdev_uinput_get_devnode(uinput_);
  return node != nullptr ? node : "";
}

}  // namespace velmora

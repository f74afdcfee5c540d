// Key capture from the keyboards' own event nodes (/dev/input/event*, read
// through libevdev): system-wide on any desktop, Wayland included, for a user
// who may read them (a member of the `input` group). The driver never asks
// for that access; where it is missing, the factory does not choose this
// capture.
#pragma once

#include <array>
#include <atomic>
#include <bitset>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/key_capture.h"
#include "platform/linux/active_layout.h"
#include "platform/linux/layout_key_map.h"
#include "platform/linux/wake_pipe.h"

struct libevdev;
struct input_event;

namespace velmora {

// What the capture does with an event node.
enum class EvdevDeviceUse {
  kIgnore,  // not a keyboard, or the driver's own virtual device
  kRecord,  // a keyboard: recorded and grabbed, so its keys reach nothing else
  // A keyboard that is also a pointer (a combo receiver's single node):
  // recorded but never grabbed, so that the Record button can still be
  // clicked to stop.
  kRecordWithoutGrab,
};

// Pure: the use of a device from its name and its key codes (hasKey(KEY_*)
// or BTN_*). A keyboard has every letter key, or every digit of a numeric
// pad (a pad of its own); "Velmora virtual input" is ignored, or every macro
// played while recording would be recorded again.
EvdevDeviceUse UseOfEvdevDevice(std::string_view name, const std::function<bool(unsigned int code)>& hasKey);

// Pure: the key an input event records as in `layout` (LayoutKeyMap::
// VirtualKey: the key that types "a" records as A). Key presses (value 1)
// and releases (0) of a key with a virtual key; nothing for the kernel's
// autorepeat (2), for other event types and for keys without a virtual key
// (mouse buttons among them).
std::optional<CapturedKey> CapturedKeyOfEvdevEvent(unsigned int type, unsigned int code, int value,
                                                   const LayoutKeyMap& layout = LayoutKeyMap());

class EvdevKeyCapture final : public KeyCapture {
 public:
  static constexpr char kInputFolder[] = "/dev/input";

  // Nothing is opened before Start. Keys record by `layout` (the US places
  // without one).
  explicit EvdevKeyCapture(std::filesystem::path folder = kInputFolder,
                           std::shared_ptr<const ActiveLayout> layout = nullptr);
  // Stops a running capture, so no grab outlives the object (the kernel
  // drops it with the process, too).
  ~EvdevKeyCapture() override;
  EvdevKeyCapture(const EvdevKeyCapture&) = delete;
  EvdevKeyCapture& operator=(const EvdevKeyCapture&) = delete;

  // The names of the keyboards of `folder` whose event nodes this process
  // may read (opened and closed again); empty when there is none. Any thread.
  static std::vector<std::string> ReadableKeyboards(const std::filesystem::path& folder = kInputFolder);

  // Opens every readable keyboard of the folder and grabs it once none of
  // its keys is down (a key down now reaches its program's release first,
  // and sticks nowhere); false, and nothing captured, when there is none.
  // Keyboards plugged in later are not read.
  bool Start(Callback onKey) override;
  // Ungrabs and closes the keyboards; a key pressed while recording and
  // released after reaches the desktop as a lone release, which it ignores.
  void Stop() override;
  bool running() const override { return thread_.joinable(); }

 private:
  struct Keyboard {
    int fd = -1;
    libevdev* device = nullptr;
    std::string name;
    bool mayGrab = false;
    bool grabbed = false;
  };

  // The capture thread's loop; every way out of it ungrabs the keyboards.
  void Run();
  // Reads what the node holds, grabs the keyboard where it may, then passes
  // the keys on; false once the device is gone.
  bool Drain(Keyboard& keyboard);
  void Deliver(unsigned int type, unsigned int code, int value);
  // Grabs a keyboard the kernel has no key of down (checked again after the
  // grab, which is undone when a key went down meanwhile).
  static void GrabWhenNoKeyIsDown(Keyboard& keyboard);
  static void Ungrab(Keyboard& keyboard);
  static void Close(Keyboard& keyboard);

  const std::filesystem::path folder_;
  const std::shared_ptr<const ActiveLayout> layout_;  // never null
  // The window thread's outside Start and Stop; the capture thread's while
  // it runs (Stop joins it before closing them).
  std::vector<Keyboard> keyboards_;
  Callback onKey_;
  // Key codes already logged as having no virtual key; the capture thread's.
  std::bitset<0x300> loggedUnrecordable_;
  // The events of one Drain, kept between calls; the capture thread's.
  std::vector<input_event> drained_;
  std::thread thread_;
  // Written by Stop (window thread), read by the capture thread.
  std::atomic<bool> stopRequested_{false};
  // Stop writes to [1] to wake the capture thread's poll on [0].
  WakePipe wakePipe_;
};

}  // namespace velmora

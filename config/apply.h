// Applying a configuration: the current MouseConfig goes into the mouse,
// becomes the configuration in effect, is recorded in config.ini (CurConfig,
// Config6 and the current slot), sets the system pointer speed, and starts
// the first-click hand-over when some button became PC-side.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "config/config_store.h"
#include "device/click_prompt.h"
#include "device/device_link.h"
#include "device/handover.h"
#include "device/window_notifier.h"
#include "platform/pointer_speed.h"

namespace velmora {

// The device code sent for button n (1..6) holding functionCode. A code
// without a device code of its own (7..10, 20, outside 0..52, only from an
// edited file) keeps the button's own basic function where the mouse has
// one (buttons 1..5: their mouse index), else 0; never the PC-side code.
int ButtonDeviceCode(int button, int32_t functionCode);

// Whether an apply records the slot in config.ini. A slot the user chose
// (window, tray, command line, next-slot button) is recorded; a slot that
// follows the application in front is not: config.ini keeps the slot the
// user chose, and switching windows all day writes no file.
enum class ApplyRecord : uint8_t { kInFiles, kNone };

class ConfigApplier {
 public:
  ConfigApplier(ConfigModel& shared, ConfigStore& store, DeviceLink& link, RuntimeFlags& flags,
                ClickPrompt& prompt, PointerSpeed& pointerSpeed, WindowNotifier& notifier);

  // Runs on the window thread, or on the action executor's thread for the
  // next-slot function. Two applies never overlap: the second waits, so the
  // mouse never gets a mix of two configurations' reports. Holds no lock of
  // ConfigModel while it writes files or sends reports. A failed save of
  // config.ini (already logged by the store) does not stop the apply; the
  // first one is returned for the window to show.
  // With ApplyRecord::kNone, the mouse, the pointer speed and the window
  // get the same as with kInFiles, and no file is written.
  SaveResult Apply(ApplyRecord record = ApplyRecord::kInFiles);

  // The slot the last recorded apply wrote to config.ini (the slot the user
  // chose); 0 before the first. Any thread.
  int32_t recordedSlot() const { return recordedSlot_.load(std::memory_order_relaxed); }

 private:
  ConfigModel& shared_;
  ConfigStore& store_;
  DeviceLink& link_;
  RuntimeFlags& flags_;
  ClickPrompt& prompt_;
  PointerSpeed& pointerSpeed_;
  WindowNotifier& notifier_;
  std::mutex applyMutex_;
  std::atomic<int32_t> recordedSlot_{0};
};

}  // namespace velmora

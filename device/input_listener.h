// The thread that reads the mouse's button signals (input reports 06 F<i> on
// a press, 06 00 on a release) and turns them into the hand-over values of
// RuntimeFlags for the action executor. It also ends the first-click
// hand-over that apply starts, and tells the window once when the mouse goes
// away.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <span>
#include <thread>

#include "device/click_prompt.h"
#include "device/device_link.h"
#include "device/handover.h"
#include "device/window_notifier.h"

namespace velmora {

enum class ReportEffect {
  kNone,           // ignored
  kPress,          // a press was handed over (pendingEvent set)
  kStopRequest,    // stopRequest set
  kDriverResumed,  // the first release after apply: the driver runs again
};

// What one input report does to the hand-over values, given the macro mode.
// Only button reports (id 6) count; every other report is ignored.
// - driver running: a press (byte 1 above 0xF0) is handed over when nothing
//   is pending, else it asks a running macro to stop, unless macroMode is
//   kMacroModeHold, where it is dropped; a release (0) asks for a stop in
//   kMacroModeHold only;
// - driver not running: only 06 00 counts; it sets the driver running and
//   clears the prompt.
// Called on the listener's thread.
ReportEffect HandleInputReport(std::span<const uint8_t> report, int32_t macroMode, RuntimeFlags& flags,
                               ClickPrompt& prompt);

class InputListener {
 public:
  // macroMode is read at every report (it may change between them); it is
  // called on the listener's thread.
  InputListener(DeviceLink& link, RuntimeFlags& flags, ClickPrompt& prompt,
                std::function<int32_t()> macroMode, WindowNotifier& notifier);
  ~InputListener();
  InputListener(const InputListener&) = delete;
  InputListener& operator=(const InputListener&) = delete;

  void Start();

  // Ends the thread and joins it. The product never stops the listener;
  // tests do. With a device that cannot wake a blocked read (HidapiDevice)
  // this waits for the mouse's next report or its removal.
  void Stop();

  // Passes through the loop so far (each read, failed read or wake-up).
  uint64_t passes() const { return passes_.load(std::memory_order_relaxed); }

 private:
  void Run();
  // Sleeps for duration or until Stop; false when stopping.
  bool Pause(std::chrono::milliseconds duration);
  void WaitForStop();

  DeviceLink& link_;
  RuntimeFlags& flags_;
  ClickPrompt& prompt_;
  std::function<int32_t()> macroMode_;
  WindowNotifier& notifier_;

  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> passes_{0};
  std::mutex pauseMutex_;
  std::condition_variable pauseWake_;
  std::thread thread_;
};

}  // namespace velmora

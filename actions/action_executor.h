// The thread that performs on the computer the functions of the buttons the
// mouse reports instead of handling itself: resolution up/down/cycle, the
// LED switch, mute, editing shortcuts, Alt+F4, the Computer folder, locking
// the session, calculator, terminal, the next slot and macros. It takes one
// press at a time from the input listener through RuntimeFlags.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <thread>

#include "config/apply.h"
#include "config/config_store.h"
#include "device/device_link.h"
#include "device/handover.h"
#include "device/window_notifier.h"
#include "macros/macro_store.h"
#include "platform/input_sink.h"
#include "platform/shell_launcher.h"

namespace velmora {

// The level a resolution action leads to from dpiLevel: up and down take
// the nearest enabled level in their direction and do not wrap; cycle takes
// the next enabled level after the current one, wrapping from 3 to 0 (the
// current level itself after four steps). With no such level, or a
// kDpiNone action, dpiLevel is returned unchanged. An out-of-range dpiLevel
// is taken as the nearest level (LevelIndex).
int32_t NextDpiLevel(int32_t action, int32_t dpiLevel, const std::array<bool, kDpiLevels>& enabled);

// The slot function 40 switches to: 1 after slot 5 (and after any number
// outside 1..4, which only an edited file gives), else the next one.
int32_t NextSlot(int32_t currentSlot);

class ActionExecutor {
 public:
  // Everything the executor works with; all of it outlives the executor.
  struct Services {
    RuntimeFlags& flags;
    ConfigModel& config;
    MacroModel& macros;
    DeviceLink& link;
    ConfigStore& store;
    ConfigApplier& applier;
    InputSink& input;
    ShellLauncher& shell;
    WindowNotifier& notifier;
  };

  explicit ActionExecutor(Services services);
  ~ActionExecutor();
  ActionExecutor(const ActionExecutor&) = delete;
  ActionExecutor& operator=(const ActionExecutor&) = delete;

  void Start();

  // Ends the thread and joins it: a running macro stops (releasing what it
  // holds) and a pause ends early. The product never stops the executor;
  // tests do.
  void Stop();

  // Times the thread woke up so far (idle waits that ended).
  uint64_t wakeups() const { return wakeups_.load(std::memory_order_relaxed); }

  // Presses taken over and finished so far (counted after the hand-over
  // values were cleared).
  uint64_t pressesHandled() const { return pressesHandled_.load(); }

 private:
  void Run();
  // The function of the button whose mouse index plus 0xF0 is signal.
  void Perform(uint8_t signal);
  void PerformButton(int32_t code, int32_t dpiAction);
  void ChangeResolution(int32_t dpiAction);
  void ToggleLed();
  // The volume mute key, pressed and released.
  void Mute();
  void Shortcut(uint8_t modifier, uint8_t key, bool pauseBetween);
  void PlayMacro(int index);
  void NextSlotFunction();
  // Waits duration, or less when the executor stops; false then.
  bool Pause(std::chrono::milliseconds duration);
  // Waits until a macro event's due time; false, at once, when a stop is
  // requested or the executor stops.
  bool WaitForMacroEvent(std::chrono::steady_clock::time_point due);

  Services s_;
  // Set by Stop (any thread), read by the executor's thread.
  std::atomic<bool> stopping_{false};
  std::atomic<uint64_t> wakeups_{0};
  std::atomic<uint64_t> pressesHandled_{0};
  std::thread thread_;
};

}  // namespace velmora

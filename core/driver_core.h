// The driver's core wired once: the configuration and the macro table with
// their stores, the device link, apply, the input listener and the action
// executor, built from a small description. The product (velmora,
// velmora-sim), the test rigs and the benchmarks all run this one wiring.
// Standard library only.
//
// Threads: the window thread (or a test's main thread) makes the core, calls
// StartWorkers and StopWorkers, and drives the stores; the listener thread
// reads the device and hands presses over through flags; the executor thread
// performs them. The configuration and the macro table are shared by their
// owners (ConfigModel, MacroModel), the hand-over through RuntimeFlags'
// atomics.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>

#include "actions/action_executor.h"
#include "config/apply.h"
#include "config/config_store.h"
#include "device/device_link.h"
#include "device/find_mouse.h"
#include "device/handover.h"
#include "device/input_listener.h"
#include "device/window_notifier.h"
#include "macros/macro_store.h"
#include "platform/platform_bindings.h"

namespace velmora {

// The WindowNotifier the worker threads are given. It outlives the window:
// calls reach the window while one is attached and are dropped before and
// after. Any thread.
class WindowRelay final : public WindowNotifier {
 public:
  // Attaches (or, with nullptr, detaches) the window. Detaching waits for a
  // call in progress, so that no call reaches a window being destroyed.
  void SetTarget(WindowNotifier* target);

  void Invalidate() override;
  void StartStatusBlinker() override;
  void DeviceRemoved() override;
  void SessionNotLocked() override;
  void Feedback(const FeedbackEvent& event) override;

 private:
  std::mutex mutex_;
  WindowNotifier* target_ = nullptr;
};

class DriverCore {
 public:
  struct Description {
    // config.ini, Macro.dat, and the default macro set a missing Macro.dat
    // and restore defaults read.
    std::filesystem::path configFile;
    std::filesystem::path macroFile;
    std::filesystem::path defaultMacroFile;
    // Where restore defaults reads the factory slots; config.ini itself when
    // empty.
    std::filesystem::path factoryConfigFile;
    // Searches the mouse and attaches it to the link (start-up's search step).
    std::function<FindMouseResult(DeviceLink&)> findMouse;
    // Every binding must be set (a null binding where there is nothing).
    PlatformBindings platform;
  };

  explicit DriverCore(Description description);
  DriverCore(const DriverCore&) = delete;
  DriverCore& operator=(const DriverCore&) = delete;
  // Stops the workers when StopWorkers was not called.
  ~DriverCore();

  // Searches the mouse with the description's finder.
  FindMouseResult FindMouse();

  // Starts the listener, then the executor. They wait for the device
  // (listener) or for a press (executor) and read nothing before that.
  void StartWorkers();

  // Ends the workers where that is possible: the executor always; the
  // listener when no device is attached or the device can wake a blocked
  // read. False when the listener keeps running (hidapi: it ends with the
  // process), and the core must then never be destroyed.
  bool StopWorkers();

  const std::filesystem::path configFile;
  const std::filesystem::path macroFile;

  PlatformBindings platform;
  std::function<FindMouseResult(DeviceLink&)> findMouse;

  ConfigModel config;
  MacroModel macros;
  ConfigStore configStore;
  MacroStore macroStore;
  RuntimeFlags flags;
  ClickPrompt prompt;
  DeviceLink link;
  WindowRelay relay;

  ConfigApplier applier;
  InputListener listener;
  ActionExecutor executor;

 private:
  bool stopped_ = true;
};

}  // namespace velmora

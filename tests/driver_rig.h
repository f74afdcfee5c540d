// The driver's worker side assembled on the simulated mouse: configuration,
// macros, config.ini in a scratch folder, the device link, apply, the input
// listener and the action executor, with recording platform bindings.
#pragma once

#include <memory>

#include "actions/action_executor.h"
#include "config/apply.h"
#include "config/config_store.h"
#include "device/device_link.h"
#include "device/handover.h"
#include "device/input_listener.h"
#include "macros/macro_store.h"
#include "sim/simulated_mouse.h"
#include "tests/recording_platform.h"
#include "tests/test_support.h"

namespace velmora::testing {

struct DriverRig {
  explicit DriverRig(SimulatedMouse::Options options = {}, bool attachMouse = true) {
    auto device = std::make_unique<SimulatedMouse>(options);
    mouse = device.get();
    if (attachMouse)
      link.Attach(std::move(device), "/dev/hidraw7");
    else
      detached = std::move(device);
  }
  ~DriverRig() {
    executor.Stop();
    listener.Stop();
  }

  void StartThreads() {
    listener.Start();
    executor.Start();
  }

  // Sets the configuration being edited.
  void Configure(const MouseConfig& config, int32_t slot = 1) {
    std::lock_guard lock(shared.mutex);
    shared.state.config = config;
    shared.state.currentSlot = slot;
  }
  ConfigState State() const { return shared.Snapshot(); }

  // Applies, then clicks the prompted button so that the driver runs.
  void ApplyAndHandOver() {
    applier.Apply();
    if (!flags.driverRunning.load()) {
      const int n = flags.buttonToClick.load();
      mouse->Press(MouseButtonIndex(n));
      mouse->Release(MouseButtonIndex(n));
      WaitUntil([&] { return flags.driverRunning.load(); });
    }
  }

  // Presses and releases button n (user-interface number) and waits until
  // the executor has finished with the press.
  bool Click(int n) {
    const uint64_t before = executor.pressesHandled();
    if (!mouse->Press(MouseButtonIndex(n)) || !mouse->Release(MouseButtonIndex(n))) return false;
    return WaitUntil([&] { return executor.pressesHandled() > before; });
  }

  TempDir dir;
  SharedConfig shared;
  SharedMacros macros;
  ConfigStore store{dir / "config.ini", shared, velmora::testing::TestFiles()};
  RuntimeFlags flags;
  DeviceLink link;
  SimulatedMouse* mouse = nullptr;
  std::unique_ptr<SimulatedMouse> detached;
  RecordingInputSink input;
  RecordingShellLauncher shell;
  FakePointerSpeed pointer;
  RecordingWindowNotifier notifier;
  ConfigApplier applier{shared, store, link, flags, pointer, notifier};
  InputListener listener{link, flags,
                         [this] {
                           std::lock_guard lock(shared.mutex);
                           return shared.state.config.macroMode;
                         },
                         notifier};
  ActionExecutor executor{{flags, shared, macros, link, store, applier, input, shell, notifier}};
};

// A configuration with defaults and the given function codes on buttons 1..6.
inline MouseConfig ConfigWithButtons(std::array<int32_t, kProgrammableButtons> codes) {
  MouseConfig config;
  SetDefaultConfiguration(config);
  for (std::size_t i = 0; i < codes.size(); ++i) config.buttonCodes[i] = codes[i];
  config.pointerSpeed = 10;
  return config;
}

}  // namespace velmora::testing

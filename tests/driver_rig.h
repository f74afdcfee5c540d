// The driver's core (DriverCore, as the product wires it) on the simulated
// mouse, with config.ini in a scratch folder, recording platform bindings and
// a recording window.
#pragma once

#include <memory>

#include "core/driver_core.h"
#include "sim/simulated_mouse.h"
#include "tests/recording_platform.h"
#include "tests/test_support.h"

namespace velmora::testing {

// The rig's platform bindings: made here so that the rig keeps a typed
// reference to each while the core owns them.
struct RigBindings {
  std::unique_ptr<RecordingInputSink> input = std::make_unique<RecordingInputSink>();
  std::unique_ptr<RecordingShellLauncher> shell = std::make_unique<RecordingShellLauncher>();
  std::unique_ptr<FakePointerSpeed> pointer = std::make_unique<FakePointerSpeed>();
};

struct DriverRig {
  explicit DriverRig(SimulatedMouse::Options options = {}, bool attachMouse = true, RigBindings bindings = {})
      : input(*bindings.input),
        shell(*bindings.shell),
        pointer(*bindings.pointer),
        core({.configFile = dir / "config.ini",
              .macroFile = dir / "Macro.dat",
              .defaultMacroFile = dir / "defMacro.dat",
              .factoryConfigFile = {},
              .findMouse = {},
              .platform = {std::move(bindings.input), std::move(bindings.shell), std::move(bindings.pointer),
                           ScratchFiles(dir / "state")}}) {
    auto device = std::make_unique<SimulatedMouse>(options);
    mouse = device.get();
    if (attachMouse)
      link.Attach(std::move(device), "/dev/hidraw7");
    else
      detached = std::move(device);
    core.relay.SetTarget(&notifier);
  }
  ~DriverRig() {
    core.StopWorkers();
    core.relay.SetTarget(nullptr);
  }

  void StartThreads() { core.StartWorkers(); }

  // Sets the configuration being edited.
  void Configure(const MouseConfig& config, int32_t slot = 1) {
    shared.Update([&](ConfigState& state) {
      state.config = config;
      state.currentSlot = slot;
    });
  }
  ConfigState State() const { return shared.Snapshot(); }

  // Applies, then clicks the prompted button so that the driver runs.
  void ApplyAndHandOver() {
    applier.Apply();
    if (!flags.driverRunning.load()) {
      const int n = prompt.buttonToClick.load();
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
  RecordingInputSink& input;
  RecordingShellLauncher& shell;
  FakePointerSpeed& pointer;
  RecordingWindowNotifier notifier;
  DriverCore core;
  SimulatedMouse* mouse = nullptr;
  std::unique_ptr<SimulatedMouse> detached;

  // The core's parts under the names the tests use.
  ConfigModel& shared = core.config;
  MacroModel& macros = core.macros;
  ConfigStore& store = core.configStore;
  RuntimeFlags& flags = core.flags;
  ClickPrompt& prompt = core.prompt;
  DeviceLink& link = core.link;
  ConfigApplier& applier = core.applier;
  InputListener& listener = core.listener;
  ActionExecutor& executor = core.executor;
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

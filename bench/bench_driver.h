// The driver's core (DriverCore, as the product wires it) on the simulated
// mouse for benchmarks, with config.ini in a scratch folder, the input
// binding the benchmark measures (Sink) and null desktop bindings. Button 2 holds
// `button2Code`; the first-click hand-over is done when the constructor
// returns.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/driver_core.h"
#include "platform/linux/durable_file_replacer.h"
#include "sim/simulated_mouse.h"

namespace velmora::bench {

class NoShell : public ShellLauncher {
 public:
  void OpenComputerFolder() override {}
  bool LockSession() override { return true; }
  void StartCalculator() override {}
  void StartTerminal() override {}
};

// Reads yield no value and writes report failure, so a benchmark never touches the desktop's
// pointer speed.
class NoPointerSpeed : public PointerSpeed {
 public:
  std::optional<int> Read() override { return std::nullopt; }
  bool Set(int) override { return false; }
};

template <typename Sink>
struct Driver {
  // The reference to the sink is bound before std::move hands the pointer over; the move leaves
  // the Sink at its address, so input still refers to it. Drivers given the same name share one
  // folder, which the first destructor removes.
  Driver(int32_t button2Code, const std::string& name, std::unique_ptr<Sink> sink = std::make_unique<Sink>())
      : dir(std::filesystem::temp_directory_path() / name),
        input(*sink),
        core({.configFile = dir / "config.ini",
              .macroFile = dir / "Macro.dat",
              .defaultMacroFile = dir / "defMacro.dat",
              .factoryConfigFile = {},
              .findMouse = {},
              .platform = {std::move(sink), std::make_unique<NoShell>(), std::make_unique<NoPointerSpeed>(),
                           std::make_unique<DurableFileReplacer>(dir / "state")}}) {
    std::filesystem::create_directories(dir);
    auto device = std::make_unique<SimulatedMouse>();
    // The raw pointer is taken before Attach receives ownership, as device is empty afterwards.
    mouse = device.get();
    core.link.Attach(std::move(device), "/dev/hidraw-bench");
    core.config.Update([&](ConfigState& state) {
      SetDefaultConfiguration(state.config);
      // The array counts from 0, so index 1 is button 2.
      state.config.buttonCodes[1] = button2Code;
      state.currentSlot = 1;
    });
    core.StartWorkers();
    core.applier.Apply();
    // Apply comes first because the button to click is read from the prompt; the wait after the
    // click has no time limit.
    const int prompted = core.prompt.buttonToClick.load();
    mouse->Press(MouseButtonIndex(prompted));
    mouse->Release(MouseButtonIndex(prompted));
    while (!core.flags.driverRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The workers stop before their folder is removed; core itself is destroyed only after this
  // body.
  ~Driver() {
    core.StopWorkers();
    std::filesystem::remove_all(dir);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  // Declaration order matters: core's initializer uses dir and empties sink, and the references
  // below bind into core.
  std::filesystem::path dir;
  Sink& input;
  DriverCore core;
  SimulatedMouse* mouse = nullptr;
  MacroModel& macros = core.macros;
  InputListener& listener = core.listener;
  ActionExecutor& executor = core.executor;
};

}  // namespace velmora::bench

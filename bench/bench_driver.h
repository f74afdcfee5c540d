// The driver's worker side assembled on the simulated mouse for benchmarks:
// configuration, macros, config.ini in a scratch folder, the device link,
// apply, the input listener and the action executor, with the input binding
// the benchmark measures (Sink) and null desktop bindings. Button 2 holds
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

#include "actions/action_executor.h"
#include "config/apply.h"
#include "device/input_listener.h"
#include "platform/linux/durable_file_replacer.h"
#include "sim/simulated_mouse.h"

namespace velmora::bench {

class NoShell : public ShellLauncher {
 public:
  void OpenComputerFolder() override {}
  void LockSession() override {}
  void StartCalculator() override {}
  void StartTerminal() override {}
};

class NoPointerSpeed : public PointerSpeed {
 public:
  std::optional<int> Read() override { return std::nullopt; }
  bool Set(int) override { return false; }
};

class NoWindow : public WindowNotifier {
 public:
  void Invalidate() override {}
  void StartStatusBlinker() override {}
  void DeviceRemoved() override {}
};

template <typename Sink>
struct Driver {
  Driver(int32_t button2Code, const std::string& name) : dir(std::filesystem::temp_directory_path() / name) {
    std::filesystem::create_directories(dir);
    auto device = std::make_unique<SimulatedMouse>();
    mouse = device.get();
    link.Attach(std::move(device), "/dev/hidraw-bench");
    {
      std::lock_guard lock(shared.mutex);
      SetDefaultConfiguration(shared.state.config);
      shared.state.config.buttonCodes[1] = button2Code;
      shared.state.currentSlot = 1;
    }
    listener.Start();
    executor.Start();
    applier.Apply();
    mouse->Press(MouseButtonIndex(flags.buttonToClick.load()));
    mouse->Release(MouseButtonIndex(flags.buttonToClick.load()));
    while (!flags.driverRunning.load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~Driver() {
    executor.Stop();
    listener.Stop();
    std::filesystem::remove_all(dir);
  }
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  std::filesystem::path dir;
  SharedConfig shared;
  SharedMacros macros;
  DurableFileReplacer files{dir / "state"};
  ConfigStore store{dir / "config.ini", shared, files};
  RuntimeFlags flags;
  DeviceLink link;
  SimulatedMouse* mouse = nullptr;
  Sink input;
  NoShell shell;
  NoPointerSpeed pointer;
  NoWindow window;
  ConfigApplier applier{shared, store, link, flags, pointer, window};
  InputListener listener{link, flags, [] { return 0; }, window};
  ActionExecutor executor{{flags, shared, macros, link, store, applier, input, shell, window}};
};

}  // namespace velmora::bench

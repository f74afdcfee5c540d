// Bindings that do nothing, for a run without a desktop (no X display: the
// simulated mode of the tests, a console) or where the desktop cannot be
// reached (NullInputSink says why): input goes nowhere, no program is
// started, and the pointer speed can neither be read nor set, so apply and
// close leave it alone.
#pragma once

#include <optional>

#include "platform/input_sink.h"
#include "platform/pointer_speed.h"
#include "platform/shell_launcher.h"

namespace velmora {

class NullInputSink final : public InputSink {
 public:
  explicit NullInputSink(InputReach reach = InputReach::kNoDesktop) : reach_(reach) {}
  InputReach reach() const override { return reach_; }
  void KeyEvent(uint8_t, uint8_t, uint32_t) override {}
  void MouseButton(MouseButtonEvent) override {}

 private:
  const InputReach reach_;
};

class NullShellLauncher final : public ShellLauncher {
 public:
  void OpenComputerFolder() override {}
  bool LockSession() override { return false; }
  void StartCalculator() override {}
  void StartTerminal() override {}
};

class NullPointerSpeed final : public PointerSpeed {
 public:
  std::optional<int> Read() override { return std::nullopt; }
  bool Set(int) override { return false; }
};

}  // namespace velmora

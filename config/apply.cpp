#include "config/apply.h"

#include "platform/log.h"

namespace velmora {
namespace {

// The mouse's own functions go up to this device code; anything above it
// (and 31) is not a basic button function.
constexpr int kLastBasicDeviceCode = 5;

uint8_t LowByte(int32_t value) {
  return static_cast<uint8_t>(value & 0xFF);
}

}  // namespace

int ButtonDeviceCode(int button, int32_t functionCode) {
  if (const auto code = DeviceCode(functionCode)) return *code;
  // Decided here because the code tables leave it open: a code no menu
  // offers must neither leave the button dead when it has a function of its
  // own (an edited K1 would otherwise take away the primary click) nor make
  // the mouse report it to the computer, which would have nothing to do for it.
  const int own = MouseButtonIndex(button);
  return own <= kLastBasicDeviceCode ? own : 0;
}

ConfigApplier::ConfigApplier(ConfigModel& shared, ConfigStore& store, DeviceLink& link, RuntimeFlags& flags,
                             ClickPrompt& prompt, PointerSpeed& pointerSpeed, WindowNotifier& notifier)
    : shared_(shared),
      store_(store),
      link_(link),
      flags_(flags),
      prompt_(prompt),
      pointerSpeed_(pointerSpeed),
      notifier_(notifier) {}

SaveResult ConfigApplier::Apply(ApplyRecord record) {
  std::lock_guard applying(applyMutex_);

  // A prompt still waiting from an earlier apply is replaced by this one.
  flags_.driverRunning.store(true);

  // One consistent view of the configuration for the files and all reports,
  // and the values in effect set with it: a slot switch on the executor
  // meanwhile waits for this apply and cannot mix its slot into this one.
  MouseConfig config;
  AppliedState applied;
  int32_t slot = 0;
  shared_.Update([&](ConfigState& state) {
    for (int n = 1; n <= kProgrammableButtons; ++n) {
      const auto i = static_cast<std::size_t>(n - 1);
      state.applied.dpiActions[i] = DpiActionOf(state.config.buttonCodes[i]);
    }
    state.applied.dpiStepsInEffect = state.config.dpiSteps;
    state.applied.ledInEffect = state.config.ledStatus;
    state.applied.slotInMouse = state.currentSlot;
    state.applied.levelInMouse = LevelIndex(state.config.dpiLevel);
    state.applied.stepsInMouse = state.config.dpiSteps;
    config = state.config;
    applied = state.applied;
    slot = state.currentSlot;
  });
  const bool recorded = record == ApplyRecord::kInFiles;
  SaveResult saved = recorded ? store_.SaveApplied(slot, config) : SaveResult();
  if (recorded) recordedSlot_.store(slot, std::memory_order_relaxed);

  for (int n = 1; n <= kProgrammableButtons; ++n) {
    const int deviceCode = ButtonDeviceCode(n, config.buttonCodes[static_cast<std::size_t>(n - 1)]);
    link_.Send(Command::kSetButton, static_cast<uint8_t>(MouseButtonIndex(n)),
               static_cast<uint8_t>(deviceCode));
    if (deviceCode == kDeviceCodePcSide && flags_.driverRunning.load()) {
      // The mouse starts reporting this button only from its next release;
      // until then the user is asked to click it.
      flags_.driverRunning.store(false);
      prompt_.numberShown.store(true);
      prompt_.buttonToClick.store(n);
      if (!prompt_.blinkerStartedByApply.exchange(true)) {
        notifier_.StartStatusBlinker();
      }
    }
  }
  link_.Send(Command::kSetWheel, LowByte(config.wheelStatus), 0);
  const auto level = static_cast<std::size_t>(LevelIndex(config.dpiLevel));
  link_.Send(Command::kSetDpiLed, static_cast<uint8_t>(level),
             DpiLedArgument(applied.dpiStepsInEffect[level], applied.ledInEffect));

  notifier_.Invalidate();

  // Only a system whose speed can be read gets it set; the value read is
  // not needed. A failed set is not reported.
  if (pointerSpeed_.Read()) (void)pointerSpeed_.Set(SystemPointerSpeed(config.pointerSpeed));

  SaveResult slotSaved = recorded ? store_.Save(store_.configFile(), slot, config) : SaveResult();
  LogInfo(LogCategory::Config, "applied slot " + std::to_string(slot) + (recorded ? "" : " (not recorded)"));
  return saved ? slotSaved : saved;
}

}  // namespace velmora

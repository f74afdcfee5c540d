#include "actions/action_executor.h"

#include "actions/macro_player.h"
#include "actions/virtual_keys.h"
#include "platform/log.h"

namespace velmora {
namespace {

// How long the letter of a Ctrl shortcut stays down before it goes up again.
constexpr std::chrono::milliseconds kShortcutPause{20};

constexpr uint8_t kLedOff = 3;
constexpr uint8_t kLedDefault = 0;

}  // namespace

int32_t NextDpiLevel(int32_t action, int32_t dpiLevel, const std::array<bool, kDpiLevels>& enabled) {
  const int start = LevelIndex(dpiLevel);
  const auto on = [&](int level) { return enabled[static_cast<std::size_t>(level)]; };
  switch (action) {
    case kDpiDown:
      for (int level = start - 1; level >= 0; --level) {
        if (on(level)) return level;
      }
      break;
    case kDpiUp:
      for (int level = start + 1; level < kDpiLevels; ++level) {
        if (on(level)) return level;
      }
      break;
    case kDpiCycle:
      for (int step = 1; step <= kDpiLevels; ++step) {
        const int level = (start + step) % kDpiLevels;
        if (on(level)) return level;
      }
      break;
    default: break;
  }
  return dpiLevel;
}

int32_t NextSlot(int32_t currentSlot) {
  return currentSlot >= kUserSlots || currentSlot < 1 ? 1 : currentSlot + 1;
}

ActionExecutor::ActionExecutor(Services services) : s_(services) {}

ActionExecutor::~ActionExecutor() {
  Stop();
}

void ActionExecutor::Start() {
  if (thread_.joinable()) return;
  stopping_.store(false);
  thread_ = std::thread([this] { Run(); });
}

void ActionExecutor::Stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  s_.flags.executorWake.Notify();
  thread_.join();
}

bool ActionExecutor::Pause(std::chrono::milliseconds duration) {
  const auto deadline = std::chrono::steady_clock::now() + duration;
  for (;;) {
    const uint32_t seen = s_.flags.executorWake.value();
    if (stopping_.load()) return false;
    if (!s_.flags.executorWake.WaitUntil(seen, deadline)) return true;
  }
}

bool ActionExecutor::WaitForMacroEvent(std::chrono::steady_clock::time_point due) {
  for (;;) {
    // Read before the flags are looked at: a stop request or Stop that comes
    // after the look moves the counter, and the wait returns at once.
    const uint32_t seen = s_.flags.executorWake.value();
    if (stopping_.load() || s_.flags.stopRequest.load()) return false;
    if (!s_.flags.executorWake.WaitUntil(seen, due)) return true;
  }
}

void ActionExecutor::Run() {
  RuntimeFlags& flags = s_.flags;
  for (;;) {
    // Read before looking at stopping_ and pendingEvent: a stop or a press
    // that comes after the look changes it, and the wait below then returns
    // at once.
    const uint32_t seen = flags.executorWake.value();
    if (stopping_.load()) return;
    if (flags.pendingEvent.load()) {
      Perform(flags.lastSignal.load());
      // Only now, after the scan: a press recorded while it ran was either
      // a stop request or dropped, never a second pending event.
      flags.stopRequest.store(false);
      flags.pendingEvent.store(false);
      pressesHandled_.fetch_add(1);
      continue;
    }
    flags.executorWake.Wait(seen);
    wakeups_.fetch_add(1, std::memory_order_relaxed);
  }
}

void ActionExecutor::Perform(uint8_t signal) {
  MouseConfig config;
  AppliedState applied;
  s_.config.Read([&](const ConfigState& state) {
    config = state.config;
    applied = state.applied;
  });
  for (int n = 1; n <= kProgrammableButtons; ++n) {
    if (MouseButtonIndex(n) + kSignalPressBase != signal) continue;
    const auto i = static_cast<std::size_t>(n - 1);
    if (LogEnabled(LogCategory::Actions, LogLevel::Debug)) {
      const int32_t code = config.buttonCodes[i];
      std::string what = applied.dpiActions[i] != kDpiNone ? "resolution, as applied"
                                                            : std::string(PcActionName(PcActionOf(code)));
      if (const auto macro = MacroIndexOf(code, kMaxMacros); macro && applied.dpiActions[i] == kDpiNone)
        what += " " + std::to_string(*macro + 1);
      LogDebug(LogCategory::Actions,
               "button " + std::to_string(n) + ": function " + std::to_string(code) + " (" + what + ")");
    }
    PerformButton(config.buttonCodes[i], applied.dpiActions[i]);
    return;  // mouse indices are unique
  }
}

void ActionExecutor::PerformButton(int32_t code, int32_t dpiAction) {
  // The resolution action is the one set at the last apply, even when the
  // button's code has been edited since.
  if (dpiAction != kDpiNone) {
    ChangeResolution(dpiAction);
    return;
  }
  if (const auto macro = MacroIndexOf(code, kMaxMacros)) {
    PlayMacro(*macro);
    return;
  }
  // Results of the platform calls below are not looked at: a key event or a
  // program that fails is not something the user is told about. A lock that
  // fails is: the user may be leaving an open screen behind.
  switch (PcActionOf(code)) {
    case PcAction::kLedToggle: ToggleLed(); break;
    case PcAction::kMute: Mute(); break;
    case PcAction::kCopy: Shortcut(kVkControl, kVkKeyC, true); break;
    case PcAction::kPaste: Shortcut(kVkControl, kVkKeyV, true); break;
    case PcAction::kSelectAll: Shortcut(kVkControl, kVkKeyA, true); break;
    case PcAction::kUndo: Shortcut(kVkControl, kVkKeyZ, true); break;
    case PcAction::kCloseWindow: Shortcut(kVkMenu, kVkF4, false); break;
    case PcAction::kOpenComputer: s_.shell.OpenComputerFolder(); break;
    case PcAction::kLockSession:
      if (!s_.shell.LockSession()) s_.notifier.SessionNotLocked();
      break;
    case PcAction::kCalculator: s_.shell.StartCalculator(); break;
    case PcAction::kTerminal: s_.shell.StartTerminal(); break;
    case PcAction::kNextSlot: NextSlotFunction(); break;
    default: break;
  }
}

void ActionExecutor::ChangeResolution(int32_t dpiAction) {
  std::size_t level = 0;
  int32_t dpiLevel = 0;
  uint8_t step = 0;
  uint8_t led = 0;
  int32_t slot = 0;
  FeedbackEvent shown{.kind = FeedbackEvent::Kind::kDpiLevel};
  s_.config.Update([&](ConfigState& state) {
    state.config.dpiLevel = NextDpiLevel(dpiAction, state.config.dpiLevel, state.config.dpiEnabled);
    dpiLevel = state.config.dpiLevel;
    level = static_cast<std::size_t>(LevelIndex(state.config.dpiLevel));
    step = state.applied.dpiStepsInEffect[level];
    led = state.applied.ledInEffect;
    slot = state.currentSlot;
    state.applied.levelInMouse = static_cast<int32_t>(level);
    state.applied.stepsInMouse[level] = step;
    // A level in use that is not enabled (an edited file; no level
    // enabled) is counted in its place all the same.
    for (std::size_t i = 0; i < state.config.dpiEnabled.size(); ++i) {
      if (!state.config.dpiEnabled[i] && i != level) continue;
      ++shown.enabledLevels;
      if (i <= level) ++shown.levelPlace;
    }
  });
  // Sent and saved also when the level stayed: the press confirms it.
  s_.link.Send(Command::kSetDpiLed, static_cast<uint8_t>(level), DpiLedArgument(step, led));
  s_.notifier.Invalidate();
  shown.resolution = StepToResolution(step);
  s_.notifier.Feedback(shown);
  s_.store.SaveDpiLevel(s_.store.configFile(), slot, dpiLevel);
}

void ActionExecutor::ToggleLed() {
  std::size_t level = 0;
  uint8_t step = 0;
  uint8_t led = 0;
  int32_t slot = 0;
  s_.config.Update([&](ConfigState& state) {
    led = state.config.ledStatus == kLedOff ? kLedDefault : kLedOff;
    state.config.ledStatus = led;
    state.applied.ledInEffect = led;
    level = static_cast<std::size_t>(LevelIndex(state.config.dpiLevel));
    step = state.applied.dpiStepsInEffect[level];
    slot = state.currentSlot;
    state.applied.levelInMouse = static_cast<int32_t>(level);
    state.applied.stepsInMouse[level] = step;
  });
  s_.link.Send(Command::kSetDpiLed, static_cast<uint8_t>(level), DpiLedArgument(step, led));
  s_.notifier.Invalidate();
  s_.notifier.Feedback({.kind = FeedbackEvent::Kind::kLight, .ledMode = led});
  s_.store.SaveLedStatus(s_.store.configFile(), slot, led);
}

void ActionExecutor::Mute() {
  // A key-down alone leaves the key held on X, and a desktop's passive grab
  // on the media key then keeps the whole keyboard grabbed: the key goes up
  // again at once.
  s_.input.KeyEvent(kVkVolumeMute, 0, 0);
  s_.input.KeyEvent(kVkVolumeMute, 0, kKeyEventKeyUp);
}

void ActionExecutor::Shortcut(uint8_t modifier, uint8_t key, bool pauseBetween) {
  const uint8_t scan = VirtualKeyToScanCode(key);
  s_.input.KeyEvent(modifier, 0, 0);
  s_.input.KeyEvent(key, scan, 0);
  // Even when the executor is stopping, the keys go up: none is left held.
  if (pauseBetween) Pause(kShortcutPause);
  s_.input.KeyEvent(key, scan, kKeyEventKeyUp);
  s_.input.KeyEvent(modifier, 0, kKeyEventKeyUp);
}

void ActionExecutor::PlayMacro(int index) {
  // A copy taken under the table's lock: an edit in the window while the
  // macro plays changes the next playback, never this one.
  const auto record = s_.macros.CopyRecord(index);
  if (!record) return;  // the macro no longer exists: nothing to do
  const int32_t macroMode = s_.config.Read([](const ConfigState& state) { return state.config.macroMode; });
  MacroPlayer player(
      s_.input, [this](std::chrono::steady_clock::time_point due) { return WaitForMacroEvent(due); },
      [this] { return s_.flags.stopRequest.load() || stopping_.load(); });
  const uint32_t repetitions = Repetitions(*record, macroMode);
  if (LogEnabled(LogCategory::Macros, LogLevel::Debug)) {
    LogDebug(LogCategory::Macros, "macro " + std::to_string(index + 1) + " plays, " +
                                      std::to_string(record->eventCount) + " events, mode " +
                                      std::to_string(macroMode));
  }
  const MacroPlayer::Outcome outcome = player.Play(*record, repetitions);
  if (LogEnabled(LogCategory::Macros, LogLevel::Debug)) {
    LogDebug(LogCategory::Macros, "macro " + std::to_string(index + 1) +
                                      (outcome == MacroPlayer::Outcome::kStopped ? " stopped" : " finished"));
  }
}

void ActionExecutor::NextSlotFunction() {
  int32_t slot = 0;
  s_.config.Update([&](ConfigState& state) {
    slot = NextSlot(state.currentSlot);
    state.currentSlot = slot;
  });
  s_.store.Load(s_.store.configFile(), slot, false);
  s_.applier.Apply();
  s_.notifier.Invalidate();
  s_.notifier.Feedback({.kind = FeedbackEvent::Kind::kSlot, .slot = slot});
}

}  // namespace velmora

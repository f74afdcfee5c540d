/*
 * Turns a button's function code into what the mouse and the computer each do with it. DeviceCode
 * gives the number for the mouse; where that is kDeviceCodePcSide, PcActionOf tells what is left
 * to the computer, and MacroIndexOf settles whether a macro code points at a macro in use. The
 * other functions translate resolution steps, bound values and fill in defaults. Nothing here
 * keeps state, so calls may come in any order.
 */
#include "config/mouse_config.h"

#include <algorithm>

namespace velmora {
namespace {

// Swapping 4 and 5 is its own inverse, so the same table also leads from the mouse's index back to
// the button.
constexpr std::array<int, kProgrammableButtons> kMouseButtonIndex = {1, 2, 3, 5, 4, 6};

}  // namespace

int MouseButtonIndex(int button) {
  if (button < 1 || button > kProgrammableButtons) return 0;
  return kMouseButtonIndex[static_cast<std::size_t>(button - 1)];
}

std::optional<int> DeviceCode(int32_t code) {
  if (code >= 0 && code <= 5) return code;
  if (code == 6) return kDeviceCodePcSide;
  if (code >= 11 && code <= 16) return code - 4;
  if (code >= 17 && code <= 19) return kDeviceCodePcSide;
  if (code >= 21 && code <= 25) return code - 8;
  if (code >= 26 && code <= 52) return kDeviceCodePcSide;
  return std::nullopt;
}

int32_t DpiActionOf(int32_t code) {
  switch (code) {
    case kCodeDpiCycle: return kDpiCycle;
    case kCodeDpiUp: return kDpiUp;
    case kCodeDpiDown: return kDpiDown;
    default: return kDpiNone;
  }
}

PcAction PcActionOf(int32_t code) {
  switch (code) {
    case kCodeDpiCycle: return PcAction::kDpiCycle;
    case kCodeDpiUp: return PcAction::kDpiUp;
    case kCodeDpiDown: return PcAction::kDpiDown;
    case kCodeLedToggle: return PcAction::kLedToggle;
    case kCodeMute: return PcAction::kMute;
    case kCodeCopy: return PcAction::kCopy;
    case kCodePaste: return PcAction::kPaste;
    case kCodeSelectAll: return PcAction::kSelectAll;
    case kCodeUndo: return PcAction::kUndo;
    case kCodeCloseWindow: return PcAction::kCloseWindow;
    case kCodeOpenComputer: return PcAction::kOpenComputer;
    case kCodeLockSession: return PcAction::kLockSession;
    case kCodeCalculator: return PcAction::kCalculator;
    case kCodeTerminal: return PcAction::kTerminal;
    case kCodeNextSlot: return PcAction::kNextSlot;
    default: break;
  }
  // The named codes end at 40, so this range, 41..52, cannot hide one of them.
  if (code >= kFirstMacroCode && code < kFirstMacroCode + kMaxMacros) return PcAction::kMacro;
  return PcAction::kNone;
}

std::string_view PcActionName(PcAction action) {
  switch (action) {
    case PcAction::kNone: return "none";
    case PcAction::kDpiCycle: return "resolution cycle";
    case PcAction::kDpiUp: return "resolution up";
    case PcAction::kDpiDown: return "resolution down";
    case PcAction::kLedToggle: return "light on/off";
    case PcAction::kMute: return "mute";
    case PcAction::kCopy: return "copy";
    case PcAction::kPaste: return "paste";
    case PcAction::kSelectAll: return "select all";
    case PcAction::kUndo: return "undo";
    case PcAction::kCloseWindow: return "close window";
    case PcAction::kOpenComputer: return "file manager";
    case PcAction::kLockSession: return "lock";
    case PcAction::kCalculator: return "calculator";
    case PcAction::kTerminal: return "terminal";
    case PcAction::kNextSlot: return "next slot";
    case PcAction::kMacro: return "macro";
  }
  return "unknown";
}

bool UsesSyntheticInput(PcAction action) {
  switch (action) {
    case PcAction::kMute:
    case PcAction::kCopy:
    case PcAction::kPaste:
    case PcAction::kSelectAll:
    case PcAction::kUndo:
    case PcAction::kCloseWindow:
    case PcAction::kMacro: return true;
    case PcAction::kNone:
    case PcAction::kDpiCycle:
    case PcAction::kDpiUp:
    case PcAction::kDpiDown:
    case PcAction::kLedToggle:
    case PcAction::kOpenComputer:
    case PcAction::kLockSession:
    case PcAction::kCalculator:
    case PcAction::kTerminal:
    case PcAction::kNextSlot: return false;
  }
  return false;
}

// Subtracting in 64 bits keeps a hugely negative code from overflowing. With macroNum 2, code 42
// gives index 1 and code 43 gives nothing.
std::optional<int> MacroIndexOf(int32_t code, int macroNum) {
  const int64_t index = int64_t{code} - kFirstMacroCode;
  if (index >= 0 && index < macroNum && index < kMaxMacros) return static_cast<int>(index);
  return std::nullopt;
}

int StepToResolution(int step) {
  switch (step) {
    case 0: return 3200;
    case 2: return 1600;
    case 3: return 2000;
    case 4: return 2400;
    default: return 1200;
  }
}

int SystemPointerSpeed(int choice) {
  return choice == 8 ? 7 : choice;
}

int LevelIndex(int32_t dpiLevel) {
  return std::clamp<int32_t>(dpiLevel, 0, kDpiLevels - 1);
}

void SetDefaultConfiguration(MouseConfig& config) {
  for (int n = 1; n <= kProgrammableButtons; ++n) {
    // The mouse's index serves as the function code here, so button 6 gets code 6, the resolution
    // cycle.
    config.buttonCodes[static_cast<std::size_t>(n - 1)] = MouseButtonIndex(n);
  }
  config.wheelStatus = 0;
  config.dpiLevel = 0;
  // Through StepToResolution these steps read 1200, 1600, 2400 and 3200, rising with the level.
  config.dpiSteps = kDefaultDpiSteps;
  config.dpiEnabled = {true, true, true, true};
  config.ledStatus = 0;
}

}  // namespace velmora

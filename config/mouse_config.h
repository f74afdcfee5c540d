// The mouse's settings for one configuration slot, the values in effect in the
// mouse, and the code tables that give every function code its meaning.
// Pure data and pure functions: no input or output.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velmora {

inline constexpr int kButtonKeys = 10;          // K1..K10; K7..K10 are only carried along
inline constexpr int kProgrammableButtons = 6;  // buttons 1..6
inline constexpr int kDpiLevels = 4;            // levels 0..3 (DPI_SET1..4 in files)
inline constexpr int kDpiStepsPerLevel = 5;     // step codes 0..4
inline constexpr int kMaxMacros = 12;

// Device code that makes the mouse report a button to the computer instead of
// acting on it.
inline constexpr int kDeviceCodePcSide = 31;

// The first function code that stands for a macro: 41 + m plays macro m.
inline constexpr int kFirstMacroCode = 41;

// Function codes with a meaning of their own.
inline constexpr int kCodeLeftClick = 1;
inline constexpr int kCodeDpiCycle = 6;
inline constexpr int kCodeDpiUp = 17;
inline constexpr int kCodeDpiDown = 18;
inline constexpr int kCodeLedToggle = 19;
inline constexpr int kCodeMute = 26;
inline constexpr int kCodeCopy = 31;
inline constexpr int kCodePaste = 32;
inline constexpr int kCodeSelectAll = 33;
inline constexpr int kCodeUndo = 34;
inline constexpr int kCodeCloseWindow = 35;
inline constexpr int kCodeOpenComputer = 36;
inline constexpr int kCodeLockSession = 37;
inline constexpr int kCodeCalculator = 38;
inline constexpr int kCodeTerminal = 39;
inline constexpr int kCodeNextSlot = 40;

// Selected slider stop of a level: 45 + 5 * level + step code.
inline constexpr int kFirstSliderStop = 45;

struct MouseConfig {
  // buttonCodes[n - 1] is the function code of button n (key Kn).
  std::array<int32_t, kButtonKeys> buttonCodes{};
  int32_t wheelStatus = 0;
  int32_t macroMode = 0;  // kMacroModeCount or kMacroModeHold (device/handover.h)
  // 0..3 in a sound configuration; an edited file may hold anything, so every
  // use goes through LevelIndex().
  int32_t dpiLevel = 0;
  std::array<uint8_t, kDpiLevels> dpiSteps{};
  std::array<bool, kDpiLevels> dpiEnabled{};
  uint8_t ledStatus = 0;
  uint8_t pointerSpeed = 0;

  bool operator==(const MouseConfig&) const = default;
};

struct AppliedState {
  std::array<uint8_t, kDpiLevels> dpiStepsInEffect{};
  uint8_t ledInEffect = 0;
  // Per programmable button: 0 none, 1 up, -1 down, 2 cycle.
  std::array<int32_t, kProgrammableButtons> dpiActions{};
  // What the mouse was last sent, whatever has been loaded for editing
  // since: the slot applied (0 before the first apply), the level and the
  // step of each level.
  int32_t slotInMouse = 0;
  int32_t levelInMouse = 0;
  std::array<uint8_t, kDpiLevels> stepsInMouse{};

  bool operator==(const AppliedState&) const = default;
};

enum DpiAction : int32_t { kDpiNone = 0, kDpiUp = 1, kDpiDown = -1, kDpiCycle = 2 };

// What a function code does on the computer.
enum class PcAction {
  kNone,
  kDpiCycle,
  kDpiUp,
  kDpiDown,
  kLedToggle,
  kMute,
  kCopy,
  kPaste,
  kSelectAll,
  kUndo,
  kCloseWindow,
  kOpenComputer,
  kLockSession,
  kCalculator,
  kTerminal,
  kNextSlot,
  kMacro,
};

// The mouse's own index of button n (1..6): buttons 4 and 5 are numbered 5
// and 4 by the mouse. Button numbers outside 1..6 give 0.
int MouseButtonIndex(int button);

// The device code written into the mouse for a function code; none for 7..10,
// 20 and values outside 0..52.
std::optional<int> DeviceCode(int32_t functionCode);

// The resolution action of a function code (6 cycle, 17 up, 18 down).
int32_t DpiActionOf(int32_t functionCode);

// What the computer does for a function code; 41..52 give kMacro whether or
// not the macro exists (see MacroIndexOf).
PcAction PcActionOf(int32_t functionCode);

// A short English name of the action, for the log ("none" for a button the
// mouse handles itself).
std::string_view PcActionName(PcAction action);

// Whether the computer performs the action with synthetic keyboard and
// mouse events (the mute key, the editing shortcuts, Alt+F4, macros), which
// do nothing where the input binding cannot reach the desktop.
bool UsesSyntheticInput(PcAction action);

// code - 41 when that is a macro in use (0 <= code - 41 < macroNum).
std::optional<int> MacroIndexOf(int32_t functionCode, int macroNum);

// The resolution shown for a step code: 0 3200, 1 1200, 2 1600, 3 2000,
// 4 2400; anything else 1200.
int StepToResolution(int stepCode);

// The value given to the system's pointer speed for a pointer-speed choice:
// 8 gives 7, everything else is passed through.
int SystemPointerSpeed(int choice);

// A level index that is always inside the four levels: an out-of-range
// dpiLevel from an edited file is clamped to the nearest level.
int LevelIndex(int32_t dpiLevel);

// The built-in default configuration: buttons 1, 2, 3, 5, 4, 6; wheel 0;
// level 0; steps 1, 2, 4, 0; every level enabled; LED mode 0. K7..K10,
// macroMode and pointerSpeed keep their values.
void SetDefaultConfiguration(MouseConfig& config);

inline constexpr std::array<uint8_t, kDpiLevels> kDefaultDpiSteps = {1, 2, 4, 0};

// The selected slider stop of a level for a step code (not bounded: a step
// code above 4 from an edited file gives a stop past the level's five).
inline int SliderStop(int level, uint8_t stepCode) {
  return kFirstSliderStop + kDpiStepsPerLevel * level + stepCode;
}

}  // namespace velmora

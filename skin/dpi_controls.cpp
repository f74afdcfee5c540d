/*
 * Applies clicks on the resolution and button-function controls to the configuration, and works
 * out which markers and menu rows belong to it. The editing functions change the caller's state in
 * place and ignore levels, steps and buttons out of range. The marker functions turn stored values
 * into button indexes, clamping or leaving out what does not fit.
 */
#include "skin/dpi_controls.h"

#include <cstddef>

namespace velmora::skin {
namespace {

bool IsLevel(int level) {
  return level >= 0 && level < kDpiLevels;
}
bool IsButton(int button) {
  return button >= 1 && button <= kProgrammableButtons;
}
std::size_t At(int index) {
  return static_cast<std::size_t>(index);
}

// Buttons count from 1 but the array from 0, so button 6 is entry 5; callers check the range
// first.
int32_t& CodeOf(MouseConfig& config, int button) {
  return config.buttonCodes[At(button - 1)];
}

}  // namespace

void ToggleLevelEnable(ConfigState& state, int level) {
  if (!IsLevel(level)) return;
  MouseConfig& c = state.config;
  if (!c.dpiEnabled[At(level)]) {
    c.dpiEnabled[At(level)] = true;
    return;
  }
  c.dpiEnabled[At(level)] = false;
  // Only the current level needs a successor. With level 3 current and only 0 and 3 on, switching
  // 3 off wraps to 0 on the first advance.
  if (c.dpiLevel != level) return;
  // The fourth advance comes back to level itself, now off: then the switch
  // is undone, so the mouse always keeps a current level that is on.
  int next = level;
  for (int i = 0; i < kDpiLevels; ++i) {
    next = (next + 1) % kDpiLevels;
    if (c.dpiEnabled[At(next)]) {
      c.dpiLevel = next;
      return;
    }
  }
  c.dpiLevel = level;
  c.dpiEnabled[At(level)] = true;
}

void SelectLevel(ConfigState& state, int level) {
  if (IsLevel(level) && state.config.dpiEnabled[At(level)]) state.config.dpiLevel = level;
}

void SetLevelStep(ConfigState& state, int level, int step) {
  if (!IsLevel(level) || step < 0 || step >= kDpiStepsPerLevel) return;
  state.config.dpiSteps[At(level)] = static_cast<uint8_t>(step);
  // Painting places the knob from sliderStops, not from dpiSteps, so both must change together.
  state.sliderStops[At(level)] = SliderStop(level, static_cast<uint8_t>(step));
}

bool NeedsLeftClickWarning(const MouseConfig& config, int button) {
  for (int other = 1; other <= kProgrammableButtons; ++other) {
    if (other != button && config.buttonCodes[At(other - 1)] == kCodeLeftClick) return false;
  }
  return true;
}

int LeftClickHeir(int button) {
  return button == kProgrammableButtons ? button : button + 1;
}

// If button 2 gives up the only left click, button 3 gets it, loses its own code, and 3 is
// returned. For button 6 the code just assigned is itself replaced.
int ApplyLeftClickGuarantee(MouseConfig& config, int button) {
  if (!IsButton(button)) return 0;
  for (int b = 1; b <= kProgrammableButtons; ++b) {
    if (config.buttonCodes[At(b - 1)] == kCodeLeftClick) return 0;
  }
  const int heir = LeftClickHeir(button);
  CodeOf(config, heir) = kCodeLeftClick;
  return heir;
}

int AssignFunction(MouseConfig& config, int button, int32_t code) {
  if (!IsButton(button)) return 0;
  // Stored before the guarantee runs, because its scan must see the new code.
  CodeOf(config, button) = code;
  return ApplyLeftClickGuarantee(config, button);
}

MainMarkers MainPageMarkers(const ConfigState& state) {
  const MouseConfig& c = state.config;
  MainMarkers m;
  m.currentLevel = kFirstLevelMarker + LevelIndex(c.dpiLevel);
  for (int level = 0; level < kDpiLevels; ++level) {
    const int first = SliderStop(level, 0);
    const int stop = state.sliderStops[At(level)];
    if (stop >= first && stop < first + kDpiStepsPerLevel) m.knobs[At(level)] = stop;
    m.levelOn[At(level)] = c.dpiEnabled[At(level)];
  }
  m.wheel = c.wheelStatus == 0 ? kWheelMarkerOff : kWheelMarkerOn;
  return m;
}

std::optional<int> ClickMarker(int32_t buttonToClick) {
  if (!IsButton(buttonToClick)) return std::nullopt;
  return kFirstClickMarker + buttonToClick;
}

std::optional<int> LightModeMarker(int ledStatus) {
  if (ledStatus < 0 || ledStatus >= kLightModes) return std::nullopt;
  return ledStatus;
}

// The setting is already a button number, so unlike the click marker it needs no offset.
std::optional<int> PointerSpeedMarker(int pointerSpeed) {
  if (pointerSpeed < kSlowestSpeedMarker || pointerSpeed > kFastestSpeedMarker) return std::nullopt;
  return pointerSpeed;
}

int SubMenuItemCount(int menuRow, int macroNum) {
  switch (menuRow) {
    case kRowMouseFunctions: return 9;
    case kRowMoreFunctions: return 6;
    case kRowMacros: return macroNum < 0 ? 0 : (macroNum > kMaxMacros ? kMaxMacros : macroNum);
    case kRowShortcuts: return 10;
    default: return 0;
  }
}

// Item counts from 1, hence the -1 on the first codes: item 1 of the macros gives 41. The item is
// not checked against the count here.
int32_t SubMenuCode(int menuRow, int item) {
  switch (menuRow) {
    case kRowMouseFunctions: return 10 + item;
    case kRowMoreFunctions: return 20 + item;
    case kRowMacros: return kFirstMacroCode - 1 + item;
    case kRowShortcuts: return kCodeCopy - 1 + item;
    default: return 0;
  }
}

int SubMenuTopRows(int menuRow, int macroNum) {
  switch (menuRow) {
    case kRowMouseFunctions: return -1;
    case kRowMoreFunctions: return 2;
    // Uses the bounded count: 3 macros start 6 rows down and fill rows 7 to 9, while 12 start 3
    // rows above the menu's top.
    case kRowMacros: return kRowMacros - SubMenuItemCount(kRowMacros, macroNum);
    default: return 0;
  }
}

int RowAt(int x, int y, int width, int rowHeight, int rows) {
  // A negative y needs its own test, since division truncates toward zero and -5 / 20 would land
  // in row 1.
  if (rowHeight <= 0 || x < 0 || x >= width || y < 0) return kNoRow;
  const int row = y / rowHeight + 1;
  return row <= rows ? row : kNoRow;
}

}  // namespace velmora::skin

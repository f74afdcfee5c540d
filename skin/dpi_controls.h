// The main page's resolution controls and the rules around the button
// functions: which level is current, which levels are on, each level's slider
// stop, the left-click guarantee of the function menus, and the bounded
// marker indexes that painting draws. Pure code over ConfigState: no Qt.
// Everything here is called on the user-interface thread, with the shared
// configuration's lock held by the caller.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "config/config_store.h"
#include "config/mouse_config.h"

namespace velmora::skin {

// Main page buttons of the resolution controls.
inline constexpr int kFirstLevelBox = 27;      // 27 + level: the level's on/off box
inline constexpr int kWheelMarkerOff = 32;     // wheel setting 0
inline constexpr int kWheelMarkerOn = 33;      // any other wheel setting
inline constexpr int kFirstLevelSelect = 41;   // 41 + level: makes the level current
inline constexpr int kFirstLevelMarker = 65;   // 65 + dpiLevel: the current level
inline constexpr int kFirstClickMarker = 68;   // 68 + mouse button (69..74)
inline constexpr int kLightModes = 4;          // color buttons 0..3
inline constexpr int kSlowestSpeedMarker = 8;  // advanced buttons 8..10
inline constexpr int kFastestSpeedMarker = 10;

// Switches level on, or off. Switching off the current level makes the next
// level that is on (upwards, wrapping) current; when there is none the level
// stays on and current. A level outside 0..3 changes nothing.
void ToggleLevelEnable(ConfigState& state, int level);

// Makes level current when it is on; otherwise nothing.
void SelectLevel(ConfigState& state, int level);

// Sets the level's step code and its knob to that stop. A level outside 0..3
// or a step outside 0..4 changes nothing.
void SetLevelStep(ConfigState& state, int level, int step);

// Whether opening the function menu of mouse button (1..6) needs the
// warning: none of the other five buttons has the left click (code 1).
bool NeedsLeftClickWarning(const MouseConfig& config, int button);

// The button that takes the left click when button (1..6), holding the only
// one, gets another function: the next one, or button 6 itself (its choice
// is then replaced).
int LeftClickHeir(int button);

// Run after button (1..6) got a new code: when no button 1..6 has the left
// click any more, LeftClickHeir(button) gets it. Returns the button that got
// it, 0 when nothing changed.
int ApplyLeftClickGuarantee(MouseConfig& config, int button);

// Sets the code of button (1..6) and runs the guarantee; returns what the
// guarantee returns. A button outside 1..6 changes nothing (0).
int AssignFunction(MouseConfig& config, int button, int32_t code);

// Markers of the main page as main button indexes, each inside the table or
// absent, whatever an edited configuration file held.
struct MainMarkers {
  // 65 + the level that apply sends (an out-of-range level clamped).
  int currentLevel = kFirstLevelMarker;
  // The knob of each level; absent when the stop lies outside the level's
  // own five (a step code above 4 would otherwise draw in the next row).
  std::array<std::optional<int>, kDpiLevels> knobs{};
  std::array<bool, kDpiLevels> levelOn{};
  int wheel = kWheelMarkerOff;
};
MainMarkers MainPageMarkers(const ConfigState& state);

// 68 + button for buttons 1..6; absent otherwise.
std::optional<int> ClickMarker(int32_t buttonToClick);

// Color button of the chosen light mode (0..3); absent for other values.
std::optional<int> LightModeMarker(int ledStatus);

// Advanced button of the pointer speed choice (8..10); absent otherwise.
std::optional<int> PointerSpeedMarker(int pointerSpeed);

// The function menu: ten rows, rows 1..6 give their code, rows 7 to 10 open
// a sub-menu whose item i gives the code below.
inline constexpr int kMenuRows = 10;
inline constexpr int kMenuHitRows = 12;      // rows 11 and 12 lie below the ten drawn
inline constexpr int kSubMenuMaskRows = 12;  // the sub-menu mask holds twelve rows
inline constexpr int kRowMouseFunctions = 7;
inline constexpr int kRowMoreFunctions = 8;
inline constexpr int kRowMacros = 9;
inline constexpr int kRowShortcuts = 10;
inline constexpr int kNoRow = 255;

// Items of the sub-menu of menuRow: 9, 6, macroNum (bounded to 0..12) and 10;
// 0 for rows without one.
int SubMenuItemCount(int menuRow, int macroNum);
// Function code of item (1..count): 10 + item, 20 + item, 40 + item, 30 + item.
int32_t SubMenuCode(int menuRow, int item);
// Sub-menu top relative to the menu's top, in rows: -1, 2, 9 - macroNum, 0
// (the macro sub-menu's last item lines up with row 9).
int SubMenuTopRows(int menuRow, int macroNum);
// Row (1..rows) whose band holds (x, y), bands rowHeight high from y = 0 and
// width wide; kNoRow elsewhere.
int RowAt(int x, int y, int width, int rowHeight, int rows);

}  // namespace velmora::skin

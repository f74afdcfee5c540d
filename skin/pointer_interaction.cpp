/*
 * Turns pointer moves, presses and releases into window operations by way of a hit test over three
 * button tables. A move stores the button under the pointer for each table; a press and a release
 * then read those stored indices, so a move to the point has to come first. Settings, tabs,
 * sliders and window drags act on the press, while the frame's cancel, apply, slot, minimise, tray
 * and reset buttons act on the release. A page change sets the current page first, then runs the
 * work of entering and leaving.
 */
#include "skin/pointer_interaction.h"

#include <algorithm>

#include "config/config_store.h"
#include "skin/dpi_controls.h"

namespace velmora::skin {
namespace {

// Main page press targets.
constexpr int kSaveButton = 0;
constexpr int kImportSettings = 14;
constexpr int kExportSettings = 15;
// The ranges here are inclusive at both ends, hence the - 1, and the handlers below compare with
// <= against them.
constexpr int kLastLevelBox = kFirstLevelBox + kDpiLevels - 1;
constexpr int kLastLevelSelect = kFirstLevelSelect + kDpiLevels - 1;
constexpr int kFirstSliderStopButton = kFirstSliderStop;
// Stops are numbered level by level, so an offset from the first stop gives the level by division
// by kDpiStepsPerLevel and the step by remainder.
constexpr int kLastSliderStopButton = kFirstSliderStop + kDpiLevels * kDpiStepsPerLevel - 1;

// Release targets of the frame.
constexpr int kCancelButton = 2;
constexpr int kApplyButton = 3;
constexpr int kFirstSlotButton = kSlotButtonBase + 1;
constexpr int kLastSlotButton = kSlotButtonBase + kUserSlots;
constexpr int kMinimiseButton = 12;
constexpr int kTrayButton = 13;
constexpr int kResetButton = 16;

}  // namespace

int FindButtonAt(int x, int y, std::span<const SkinButton> table, int last) {
  // Clamped so that a last beyond the table cannot read past its end: last 64 with 50 buttons
  // searches 0 to 49. A negative last or an empty table searches nothing.
  const int end = std::min(last + 1, static_cast<int>(table.size()));
  for (int i = 0; i < end; ++i) {
    if (table[static_cast<std::size_t>(i)].Contains(x, y)) return i;
  }
  return kNoButton;
}

PointerController::PointerController(const SkinLayout& layout, PointerState& state, WindowActions& actions)
    : layout_(layout), state_(state), actions_(actions) {}

void PointerController::RepaintHoverChange() {
  // Only the buttons whose look changed are painted again.
  actions_.InvalidateChanges();
  // Painted before returning, so that the hover look follows the pointer instead of waiting for
  // the queue.
  actions_.UpdateNow();
}

// Only the main table's range depends on the page. The color and advanced tables are searched on
// every page, so their hits may belong to buttons not shown; callers must choose the tables that
// count.
PointerController::Hover PointerController::HoverAt(int x, int y, int page) const {
  return {
      FindButtonAt(x, y, layout_.mainButtons, page == kPageMain ? kMainHitLastOnMain : kMainHitLastElsewhere),
      FindButtonAt(x, y, layout_.colorButtons, kColorHitLast),
      FindButtonAt(x, y, layout_.advancedButtons, kAdvancedHitLast)};
}

// The frame's buttons block a drag on every page; of the other two tables, only the one of the
// page shown counts.
bool PointerController::PressMovesWindow(int page, const Hover& hover) {
  switch (page) {
    case kPageAdvanced: return hover.advanced == kNoButton && hover.main == kNoButton;
    case kPageColor: return hover.color == kNoButton && hover.main == kNoButton;
    default: return hover.main == kNoButton;
  }
}

// Does its own hit test instead of reading the stored hover, so it also answers for a point the
// pointer has not moved to.
bool PointerController::MovesWindowAt(int x, int y) const {
  const int page = state_.currentPage.load();
  return PressMovesWindow(page, HoverAt(x, y, page));
}

void PointerController::Move(int x, int y) {
  const auto [main, color, advanced] = HoverAt(x, y, state_.currentPage.load());
  state_.hoverMain.store(main);
  state_.hoverColor.store(color);
  state_.hoverAdvanced.store(advanced);

  // One paint shows every hover change: buttons of the three tables overlap
  // (the function fields and the LED buttons, for one), and a paint for each
  // would draw the same picture again.
  const bool changed =
      main != state_.lastHoverMain || color != state_.lastHoverColor || advanced != state_.lastHoverAdvanced;
  // Updated before the slider branch returns early; otherwise the next move would compare against
  // an outdated button.
  state_.lastHoverMain = main;
  state_.lastHoverColor = color;
  state_.lastHoverAdvanced = advanced;
  // Requiring a change sets a stop once, not at each pixel moved within it. Over another level's
  // stops or off the slider the knob stays put, and the drag resumes when the pointer is back on
  // its own level.
  if (changed && draggedSlider_ >= 0 && state_.pointerPressed.load() && main >= kFirstSliderStopButton &&
      main <= kLastSliderStopButton &&
      (main - kFirstSliderStopButton) / kDpiStepsPerLevel == draggedSlider_) {
    // A knob dragged along its slider moves to the stop under the pointer,
    // so that it is where the button goes up (it would snap back, and the
    // stop under the pointer keep its pressed look).
    actions_.SetLevelStep(draggedSlider_, (main - kFirstSliderStopButton) % kDpiStepsPerLevel);
    actions_.InvalidateWindow();
    return;
  }
  if (changed) RepaintHoverChange();
}

void PointerController::Press(int x, int y) {
  // A press on bare background leaves pointerPressed false. The flag is set before the page's
  // handler runs, so the handler's work already sees it.
  if (state_.hoverMain.load() != kNoButton || state_.hoverColor.load() != kNoButton ||
      state_.hoverAdvanced.load() != kNoButton) {
    state_.pointerPressed.store(true);
    actions_.InvalidateWindow();
  }
  switch (state_.currentPage.load()) {
    case kPageAdvanced: PressAdvanced(x, y); break;
    case kPageColor: PressColor(x, y); break;
    default: PressMain(x, y); break;
  }
}

void PointerController::PressMain(int x, int y) {
  // Any press on the main page closes an open menu and is then handled as usual, so a press on a
  // function field closes one menu and opens the next.
  if (state_.functionMenuOpen) {
    actions_.CloseFunctionMenu();
    state_.functionMenuOpen = false;
  }
  const int h = state_.hoverMain.load();
  if (h == kSaveButton) {
    actions_.SaveCurrentSlot();
    actions_.InvalidateWindow();
  } else if (h == kTabAdvanced) {
    SwitchPage(kPageAdvanced);
  } else if (h == kTabColor) {
    SwitchPage(kPageColor);
  } else if (h == kImportSettings) {
    actions_.ImportSettings();
  } else if (h == kExportSettings) {
    actions_.ExportSettings();
  } else if (h >= kFirstFunctionField && h <= kLastFunctionField) {
    // Mouse buttons count from 1: the first field opens the menu of button 1. Levels, below, count
    // from 0.
    actions_.OpenFunctionMenu(h - kFirstFunctionField + 1);
  } else if (h >= kFirstLevelBox && h <= kLastLevelBox) {
    actions_.ToggleLevelEnable(h - kFirstLevelBox);
  } else if (h == kWheelMarkerOff) {
    actions_.SetWheel(0);
  } else if (h == kWheelMarkerOn) {
    actions_.SetWheel(1);
  } else if (h >= kFirstLevelSelect && h <= kLastLevelSelect) {
    actions_.SelectLevel(h - kFirstLevelSelect);
  } else if (h >= kFirstSliderStopButton && h <= kLastSliderStopButton) {
    // With 10 steps per level, for example, stop 23 would be level 2, step 3.
    const int stop = h - kFirstSliderStopButton;
    actions_.SetLevelStep(stop / kDpiStepsPerLevel, stop % kDpiStepsPerLevel);
    draggedSlider_ = stop / kDpiStepsPerLevel;
  } else if (PressMovesWindow(kPageMain, {.main = h})) {
    // Reached only with no main button hovered. A press on a release button such as apply matches
    // no branch and starts nothing here.
    actions_.DragWindow(x, y);
  }
}

void PointerController::PressAdvanced(int x, int y) {
  const int main = state_.hoverMain.load();
  // The main table is asked first, so a tab or a settings button wins over an advanced button that
  // overlaps it.
  if (main == kTabMain) return SwitchPage(kPageMain);
  if (main == kTabColor) return SwitchPage(kPageColor);
  if (main == kImportSettings) return actions_.ImportSettings();
  if (main == kExportSettings) return actions_.ExportSettings();
  switch (const int h = state_.hoverAdvanced.load()) {
    case kAdvancedImportMacros: actions_.ImportMacros(); break;
    case kAdvancedExportMacros: actions_.ExportMacros(); break;
    case kAdvancedAddMacro: actions_.AddMacro(); break;
    case kAdvancedDeleteMacro: actions_.DeleteMacro(); break;
    case kAdvancedRecord: actions_.ToggleRecording(); break;
    case kAdvancedSaveCount: actions_.SaveRepeatCount(); break;
    case kAdvancedRepeatMode: actions_.ToggleRepeatMode(); break;
    case kAdvancedMacroMode: actions_.ToggleMacroMode(); break;
    case kNoButton:
      if (PressMovesWindow(kPageAdvanced, {.main = main, .advanced = h})) actions_.DragWindow(x, y);
      break;
    default:
      // The button's index is passed on as it is, not as an offset from the slowest marker.
      if (h >= kSlowestSpeedMarker && h <= kFastestSpeedMarker) actions_.SetPointerSpeedChoice(h);
      break;
  }
}

void PointerController::PressColor(int x, int y) {
  const int main = state_.hoverMain.load();
  if (main == kTabMain) return SwitchPage(kPageMain);
  if (main == kTabAdvanced) return SwitchPage(kPageAdvanced);
  // The settings' import and export are in the frame of every page.
  if (main == kImportSettings) return actions_.ImportSettings();
  if (main == kExportSettings) return actions_.ExportSettings();
  const int h = state_.hoverColor.load();
  // The first kLightModes buttons of the color table stand for the modes in order, so the index is
  // the mode.
  if (h >= 0 && h < kLightModes) {
    actions_.SetLedStatus(h);
  } else if (PressMovesWindow(kPageColor, {.main = main, .color = h})) {
    actions_.DragWindow(x, y);
  }
}

void PointerController::Release() {
  // The press and any slider drag end wherever the button goes up, before the target is looked at.
  state_.pointerPressed.store(false);
  draggedSlider_ = -1;
  actions_.InvalidateWindow();
  // The button hovered now decides, whichever one the press began on.
  const int h = state_.hoverMain.load();
  if (h == kCancelButton) {
    // Cleared first so that the button does not come back hovered.
    state_.hoverMain.store(kNoButton);
    actions_.RevertToApplied();
    actions_.HideToTray();
    actions_.InvalidateWindow();
  } else if (h == kApplyButton) {
    actions_.Apply();
  } else if (h >= kFirstSlotButton && h <= kLastSlotButton) {
    // Slots count from 1: the first slot button, kSlotButtonBase + 1, selects slot 1.
    actions_.SelectSlot(h - kSlotButtonBase);
    actions_.InvalidateWindow();
  } else if (h == kMinimiseButton) {
    state_.hoverMain.store(kNoButton);
    actions_.Minimise();
  } else if (h == kTrayButton) {
    state_.hoverMain.store(kNoButton);
    actions_.HideToTray();
  } else if (h == kResetButton) {
    actions_.ResetToDefaults();
  }
}

void PointerController::SwitchPage(int target) {
  const int left = state_.currentPage.load();
  // Without this check, a switch to the page already shown would repeat its entry work, such as
  // creating the advanced controls a second time.
  if (target == left || target < kPageMain || target >= kPageCount) return;
  // The page is set before a worker starts: a worker ends at once on a page
  // that is not its own.
  state_.currentPage.store(target);
  if (target == kPageAdvanced) {
    // The region leaves out the macro controls' area. This branch returns before the whole-window
    // repaint below.
    actions_.InvalidateRepaintRegion();
    actions_.CreateAdvancedControls();
    // Filled before the page is painted: a paint between the two showed
    // empty lists and the counters of the previous visit for one frame.
    actions_.FillMacroList();
    actions_.UpdateNow();
    return;
  }
  if (target == kPageMain)
    actions_.EnsureStatusBlinker();
  else
    actions_.EnsureLedPreview();
  // Pairs with CreateAdvancedControls above: the controls live only while the advanced page is
  // shown, and a change between main and color has none to destroy.
  if (left == kPageAdvanced) actions_.DestroyAdvancedControls();
  actions_.InvalidateWindow();
}

}  // namespace velmora::skin

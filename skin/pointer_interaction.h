// The main window's pointer handling: which skin button lies under the
// pointer on each page, what a press and a release start, and the page
// changes with their entry and exit work. The window supplies the operations
// through WindowActions, so the rules run (and are tested) without a window.
#pragma once

#include <atomic>
#include <cstdint>
#include <span>

#include "skin/page_painter.h"
#include "skin/skin_layout.h"

namespace velmora::skin {

// Hit-test ranges (last index searched, inclusive).
inline constexpr int kMainHitLastOnMain = 64;
inline constexpr int kMainHitLastElsewhere = kFrameButtonLast;
inline constexpr int kColorHitLast = 4;
inline constexpr int kAdvancedHitLast = 11;

// The pointer and page state. The window thread writes it; painting, the
// StatusBlinker and the LED preview read currentPage and the hover state
// from their threads, hence the atomics.
struct PointerState {
  std::atomic<int> currentPage{kPageMain};
  std::atomic<int> hoverMain{kNoButton};
  std::atomic<int> hoverColor{kNoButton};
  std::atomic<int> hoverAdvanced{kNoButton};
  std::atomic<bool> pointerPressed{false};
  // Window thread only.
  int lastHoverMain = kNoButton;
  int lastHoverColor = kNoButton;
  int lastHoverAdvanced = kNoButton;
  bool functionMenuOpen = false;
};

// The first index 0..last whose button contains the point; kNoButton when
// none does. Lower indices win where buttons overlap. last is bounded by the
// table.
int FindButtonAt(int x, int y, std::span<const SkinButton> table, int last);

// What the pointer handling starts. Called on the window thread, in the
// order of the press and release tables.
class WindowActions {
 public:
  virtual ~WindowActions() = default;

  // Repaint requests: the whole window (painted later, from the queue); the
  // advanced page's repaint region (the window minus the macro controls);
  // the area whose look the pointer or prompt state changed since the last
  // paint (on the advanced page never beyond the repaint region); and
  // painting what was invalidated before returning.
  virtual void InvalidateWindow() = 0;
  virtual void InvalidateRepaintRegion() = 0;
  virtual void InvalidateChanges() = 0;
  virtual void UpdateNow() = 0;

  // The system's interactive move of the window, from a press at (x, y).
  virtual void DragWindow(int x, int y) = 0;

  // Main page settings operations.
  virtual void SaveCurrentSlot() = 0;
  virtual void ImportSettings() = 0;
  virtual void ExportSettings() = 0;
  virtual void SetWheel(int32_t status) = 0;
  // Advanced page settings.
  virtual void ToggleMacroMode() = 0;
  virtual void SetPointerSpeedChoice(int choice) = 0;
  // Color page.
  virtual void SetLedStatus(int mode) = 0;

  // Release actions of the frame.
  virtual void RevertToApplied() = 0;  // DPI level into Config6, then load slot 6
  virtual void HideToTray() = 0;
  virtual void Apply() = 0;
  virtual void SelectSlot(int32_t slot) = 0;  // sets the current slot and loads it
  virtual void Minimise() = 0;
  virtual void ResetToDefaults() = 0;

  // Page entry and exit work.
  virtual void EnsureStatusBlinker() = 0;
  virtual void EnsureLedPreview() = 0;
  virtual void CreateAdvancedControls() = 0;
  virtual void DestroyAdvancedControls() = 0;

  // Operations of the function menus, the resolution slider and the macro
  // editor.
  virtual void OpenFunctionMenu(int mouseButton) = 0;
  virtual void CloseFunctionMenu() = 0;
  virtual void ToggleLevelEnable(int level) = 0;
  virtual void SelectLevel(int level) = 0;
  virtual void SetLevelStep(int level, int step) = 0;
  virtual void ImportMacros() = 0;
  virtual void ExportMacros() = 0;
  virtual void AddMacro() = 0;
  virtual void DeleteMacro() = 0;
  virtual void ToggleRecording() = 0;
  virtual void SaveRepeatCount() = 0;
  virtual void ToggleRepeatMode() = 0;
  virtual void FillMacroList() = 0;
};

class PointerController {
 public:
  PointerController(const SkinLayout& layout, PointerState& state, WindowActions& actions);

  // The three handlers, with the point in window pixels. Press and release
  // act on the hover state of the last move, never on their own point
  // (which only places a drag).
  void Move(int x, int y);
  void Press(int x, int y);
  void Release();

  // The page change with its entry and exit work; nothing for the page
  // already shown.
  void SwitchPage(int target);

  // Whether a press at (x, y) on the page shown would move the window: the
  // area that stands for a caption bar. Changes no state.
  bool MovesWindowAt(int x, int y) const;

 private:
  struct Hover {
    int main = kNoButton;
    int color = kNoButton;
    int advanced = kNoButton;
  };
  Hover HoverAt(int x, int y, int page) const;
  // A press with this hover on page moves the window.
  static bool PressMovesWindow(int page, const Hover& hover);

  void PressMain(int x, int y);
  void PressAdvanced(int x, int y);
  void PressColor(int x, int y);
  void RepaintHoverChange();

  const SkinLayout& layout_;
  PointerState& state_;
  WindowActions& actions_;
  // The level whose slider knob the held button drags (a press on one of
  // its stops), or -1: the knob follows the pointer from stop to stop.
  int draggedSlider_ = -1;
};

}  // namespace velmora::skin

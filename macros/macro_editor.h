// The macro editor of the advanced page: the macro list, the name and
// repeat-count boxes and the event list with its context menu, as logic over
// the table. The controls are reached through MacroEditorControls, so that
// the window layer only shows what the editor decides.
#pragma once

#include <string>

#include "macros/macro_record.h"
#include "macros/macro_store.h"

namespace velmora {

// Menu commands of the event list's context menu.
inline constexpr int kCmdModifyDelay = 32780;
inline constexpr int kCmdDeleteEvent = 32781;
inline constexpr int kCmdBeforeLeftPress = 32802;
inline constexpr int kCmdBeforeMiddleRelease = 32807;
inline constexpr int kCmdAfterLeftPress = 32809;
inline constexpr int kCmdAfterMiddleRelease = 32814;

inline constexpr uint16_t kDefaultWaitMs = 30;
inline constexpr int kNoLine = -1;

inline constexpr const char* kMessageOverflow = "Overflow!!!";

// The four controls of the advanced page and the few window services the
// editor needs. Texts are UTF-8. Lines count from 0; a selection of -1 means
// none. All calls come from the window thread.
class MacroEditorControls {
 public:
  virtual ~MacroEditorControls() = default;

  // Name box (control 10000).
  virtual std::string NameText() const = 0;
  virtual void SetNameText(const std::string& text) = 0;

  // Repeat-count box (control 10004).
  virtual std::string RepeatCountText() const = 0;
  virtual void SetRepeatCountText(const std::string& text) = 0;
  virtual void SetRepeatCountEnabled(bool enabled) = 0;

  // Macro list (control 10001). Selecting a line must not report a
  // selection change back to the editor.
  virtual int MacroLineCount() const = 0;
  virtual std::string MacroLineText(int line) const = 0;
  virtual void ClearMacroLines() = 0;
  virtual void AppendMacroLine(const std::string& text) = 0;
  virtual void DeleteMacroLine(int line) = 0;
  virtual int MacroSelection() const = 0;
  virtual void SelectMacroLine(int line) = 0;
  virtual void FocusMacroList() = 0;

  // Event list (control 10002, a CEditableListBox). Selecting a line outside
  // the list leaves no line selected.
  virtual int EventLineCount() const = 0;
  virtual std::string EventLineText(int line) const = 0;
  virtual void ClearEventLines() = 0;
  virtual void AppendEventLine(const std::string& text) = 0;
  virtual int EventSelection() const = 0;
  virtual void SelectEventLine(int line) = 0;
  virtual void FocusEventList() = 0;
  // Opens the in-place editor on the selected line (the character code 1).
  virtual void OpenLineEditor() = 0;

  // A repaint of the whole window and a modal message box with OK.
  virtual void RedrawWindow() = 0;
  virtual void ShowMessage(const std::string& text) = 0;
};

// Lives for the whole run on the window thread; the controls exist only while
// the advanced page is shown, and the window calls the operations only then.
// Every change of a record holds the table's mutex, so the action executor
// never copies a half-edited record.
class MacroEditor {
 public:
  MacroEditor(MacroModel& macros, MacroStore& store, MacroEditorControls& controls);

  // Advanced-page buttons.
  void AddMacro();
  void DeleteMacro();
  void SaveRepeatCount();
  void ToggleRepeatMode();

  // List filling.
  void FillMacroList();
  void MacroSelected();  // the macro list's selection-change notification
  void FillEventList(int macro);
  void AddEventLines(int macro, int event);

  // The event-list line under a pointer at pointerY (screen coordinates), for
  // a list whose client area starts at rectTop, scrolled by scroll lines of
  // itemHeight pixels.
  static int LineAt(int itemHeight, int scroll, int pointerY, int rectTop);

  // A right-button release while the advanced page shows and no recording
  // runs. line is LineAt(...). Returns whether the context menu is to be
  // shown (the pointer is over the list, on a line or over an empty list).
  bool RightButtonReleased(int line, bool pointerInsideList);

  // A command chosen from the context menu; false for other commands.
  bool MenuCommand(int command);

  void InsertEvent(int macro, int position, uint8_t key, uint8_t action);
  void DeleteEvent();
  void ModifyDelay();
  // The event list's edit-ended notification (message 0x40A).
  void DelayEdited();

  // Set by the recorder; the event-list commands and macro deletion are
  // refused while it is set.
  bool recording() const { return recording_; }
  void SetRecording(bool recording) { recording_ = recording; }

  MacroEditorControls& controls() { return controls_; }

  int pressLines() const { return pressLines_; }
  int releaseLines() const { return releaseLines_; }
  void ResetLineCounters() { pressLines_ = releaseLines_ = 0; }
  int rememberedLine() const { return rememberedLine_; }
  // Start-up: 2 * eventCount - 2 of the selected macro, 0 for an empty one.
  void SetRememberedLine(int line) { rememberedLine_ = line; }
  int menuLineCount() const { return menuLineCount_; }
  int menuMacro() const { return menuMacro_; }
  int menuEvent() const { return menuEvent_; }

 private:
  bool MenuMacroInUse() const;
  void ShowRepeatBox(const MacroRecord& record);

  MacroModel& macros_;
  MacroStore& store_;
  MacroEditorControls& controls_;
  bool recording_ = false;
  int pressLines_ = 0;
  int releaseLines_ = 0;
  int rememberedLine_ = 0;
  int menuLineCount_ = 0;
  int menuMacro_ = 0;
  int menuEvent_ = 0;
};

// The name of a macro as the lists show it, and a typed name as a record
// holds it (cut to 19 code units; malformed UTF-8 gives an empty name).
std::string MacroNameText(const MacroRecord& record);
std::u16string NameFromText(const std::string& text);

}  // namespace velmora

// The advanced page's controls as plain data, for the editor's and the
// recorder's tests: list boxes behave as list boxes do (selecting outside the
// list leaves no selection).
#pragma once

#include <string>
#include <vector>

#include "macros/macro_editor.h"

namespace velmora::testing {

// Keeps the macro page's state in public fields, so a test can set what the user would have typed
// or selected, run the code under test through the MacroEditorControls interface, and then read
// what it did. Text, lines and selections can be read back through the interface, while focus,
// messages, redraws and editor openings are only recorded. Line numbers start at 0 and a selection
// of -1 means none. The methods keep each selection inside its list, but a test that writes the
// fields directly has to do so itself.
class FakeMacroControls : public MacroEditorControls {
 public:
  std::string nameText;
  std::string repeatText = "1";
  bool repeatEnabled = false;
  std::vector<std::string> macroLines;
  int macroSelection = -1;
  std::vector<std::string> eventLines;
  int eventSelection = -1;
  int editorOpened = 0;
  int redraws = 0;
  std::vector<std::string> messages;
  std::string focus;

  std::string NameText() const override { return nameText; }
  void SetNameText(const std::string& text) override { nameText = text; }
  std::string RepeatCountText() const override { return repeatText; }
  void SetRepeatCountText(const std::string& text) override { repeatText = text; }
  void SetRepeatCountEnabled(bool enabled) override { repeatEnabled = enabled; }

  int MacroLineCount() const override { return static_cast<int>(macroLines.size()); }
  std::string MacroLineText(int line) const override {
    return InRange(line, macroLines) ? macroLines[Idx(line)] : "";
  }
  void ClearMacroLines() override {
    macroLines.clear();
    macroSelection = -1;
  }
  void AppendMacroLine(const std::string& text) override { macroLines.push_back(text); }
  void DeleteMacroLine(int line) override {
    if (!InRange(line, macroLines)) return;
    macroLines.erase(macroLines.begin() + line);
    macroSelection = -1;
  }
  int MacroSelection() const override { return macroSelection; }
  void SelectMacroLine(int line) override { macroSelection = InRange(line, macroLines) ? line : -1; }
  void FocusMacroList() override { focus = "macros"; }

  int EventLineCount() const override { return static_cast<int>(eventLines.size()); }
  std::string EventLineText(int line) const override {
    return InRange(line, eventLines) ? eventLines[Idx(line)] : "";
  }
  void ClearEventLines() override {
    eventLines.clear();
    eventSelection = -1;
  }
  // Appending leaves the selection alone, since the lines before the new one keep their numbers.
  void AppendEventLine(const std::string& text) override { eventLines.push_back(text); }
  int EventSelection() const override { return eventSelection; }
  void SelectEventLine(int line) override { eventSelection = InRange(line, eventLines) ? line : -1; }
  void FocusEventList() override { focus = "events"; }
  void OpenLineEditor() override { ++editorOpened; }

  void RedrawWindow() override { ++redraws; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }

 private:
  static bool InRange(int line, const std::vector<std::string>& lines) {
    // The sign is tested first because a negative line turns into a huge number in the cast. With
    // three lines, 0 to 2 pass; with an empty list nothing does.
    return line >= 0 && static_cast<std::size_t>(line) < lines.size();
  }
  static std::size_t Idx(int line) { return static_cast<std::size_t>(line); }
};

}  // namespace velmora::testing

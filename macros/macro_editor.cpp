#include "macros/macro_editor.h"

#include <algorithm>
#include <mutex>

#include "config/decimal.h"
#include "config/text_encoding.h"
#include "macros/key_names.h"

namespace velmora {
namespace {

// Both upper bounds are the largest value of the uint16_t that the count and the wait are cast to
// before they are stored.
constexpr int kMaxRepeatCount = 65535;
constexpr int kMaxWaitMs = 65535;
constexpr int kLastMacroIndex = static_cast<int>(kMacroTableSize) - 1;

// Rejects -1, the value for no selection, as well as an index past the end, so callers can pass a
// control's selection straight in.
bool IsIndex(int index, std::size_t size) {
  return index >= 0 && static_cast<std::size_t>(index) < size;
}

}  // namespace

std::string MacroNameText(const MacroRecord& record) {
  return text::EncodeUtf8(MacroName(record));
}

// Passes the text through a scratch record, so that the result is cut just as a stored name is.
// AddMacro compares this form: an overlong name typed twice is cut the same way both times and
// matches the first macro. Text that does not decode becomes an empty name, which AddMacro
// refuses.
std::u16string NameFromText(const std::string& text) {
  MacroRecord cut;
  SetMacroName(cut, text::DecodeUtf8(text).value_or(std::u16string()));
  return MacroName(cut);
}

MacroEditor::MacroEditor(MacroModel& macros, MacroStore& store, MacroEditorControls& controls)
    : macros_(macros), store_(store), controls_(controls) {}

void MacroEditor::ShowRepeatBox(const MacroRecord& record) {
  // Only exactly 1 shows the count; a damaged file's 2 shows as off.
  if (record.repeatMode == 1) {
    controls_.SetRepeatCountText(std::to_string(record.repeatCount));
    controls_.SetRepeatCountEnabled(true);
  } else {
    controls_.SetRepeatCountText("1");
    controls_.SetRepeatCountEnabled(false);
  }
}

void MacroEditor::AddMacro() {
  const std::u16string name = NameFromText(controls_.NameText());
  controls_.FocusMacroList();
  int idx = 0;
  bool added = false;
  const bool room = macros_.Update([&](MacroTable& table) {
    if (table.macroNum >= static_cast<int>(kMacroTableSize) || name.empty()) return false;
    // A negative macroNum counts as an empty table.
    const int count = std::max<int>(table.macroNum, 0);
    idx = count;
    // A name already in use adds nothing: idx stops at the macro that has it, and that macro is
    // selected. If no name matches, idx stays at count, the first free slot.
    for (int i = 0; i < count; ++i) {
      if (MacroName(table.records[static_cast<std::size_t>(i)]) == name) {
        idx = i;
        break;
      }
    }
    table.selectedMacro = idx;
    if (idx == count) {
      MacroRecord& record = table.records[static_cast<std::size_t>(idx)];
      SetMacroName(record, name);
      record.repeatMode = 0;
      record.repeatCount = 1;
      // A free slot may still hold the events of a deleted macro; a count of 0 keeps them from
      // showing up in the new one.
      record.eventCount = 0;
      table.macroNum = static_cast<int16_t>(count + 1);
      added = true;
    }
    return true;
  });
  if (!room) return;
  if (added) {
    // The stored (possibly cut) name, so that the list and the record agree.
    controls_.AppendMacroLine(text::EncodeUtf8(name));
  }
  controls_.SelectMacroLine(idx);
  // The page shows the macro now selected, read back from the table: left
  // as they were, the event lines, their press and release counters and the
  // repeat box went on showing the macro selected before the add.
  FillEventList(idx);
  ShowRepeatBox(
      macros_.Read([&](const MacroTable& table) { return table.records[static_cast<std::size_t>(idx)]; }));
  controls_.RedrawWindow();
}

void MacroEditor::DeleteMacro() {
  if (recording_ || controls_.MacroLineCount() == 0) return;
  const int j = controls_.MacroSelection();
  if (j < 0) return;
  // The macro above takes over the selection, or the new first one when the first is deleted.
  const int next = j >= 1 ? j - 1 : 0;
  macros_.Update([&](MacroTable& table) {
    const int count = std::clamp<int>(table.macroNum, 0, static_cast<int>(kMacroTableSize));
    // Closes the gap by moving the later records down one place. Deleting index 3 of five copies
    // record 4 into slot 3, frees slot 4 and selects index 2.
    for (int i = j; i + 1 < count; ++i) {
      table.records[static_cast<std::size_t>(i)] = table.records[static_cast<std::size_t>(i + 1)];
    }
    if (count > 0) {
      // The freed slot keeps its name and events, as a free slot does.
      MacroRecord& freed = table.records[static_cast<std::size_t>(count - 1)];
      freed.repeatMode = 0;
      freed.repeatCount = 1;
      freed.eventCount = 0;
      table.macroNum = static_cast<int16_t>(count - 1);
    }
    table.selectedMacro = next;
  });
  controls_.DeleteMacroLine(j);
  controls_.SelectMacroLine(next);
  if (controls_.MacroLineCount() == 0) {
    controls_.SetNameText("");
    controls_.SetRepeatCountText("1");
    controls_.SetRepeatCountEnabled(false);
  } else {
    controls_.SetNameText(controls_.MacroLineText(next));
  }
  FillEventList(next);
}

void MacroEditor::SaveRepeatCount() {
  int value = ParseDecimal(controls_.RepeatCountText());
  // The box is rewritten only when the number was out of range, so that it agrees with what is
  // stored: 0 becomes 1, and 70000 becomes 65535.
  if (value < 1) {
    value = 1;
    controls_.SetRepeatCountText("1");
  } else if (value > kMaxRepeatCount) {
    value = kMaxRepeatCount;
    controls_.SetRepeatCountText(std::to_string(kMaxRepeatCount));
  }
  macros_.Update([&](MacroTable& table) {
    // selectedMacro is -1 when the list has no selection; no record takes the count then.
    if (IsIndex(table.selectedMacro, kMacroTableSize)) {
      table.records[static_cast<std::size_t>(table.selectedMacro)].repeatCount = static_cast<uint16_t>(value);
    }
  });
  // The editor's only way to save: the whole table goes to Macro.dat.
  store_.SaveMacroFile();
}

void MacroEditor::ToggleRepeatMode() {
  MacroRecord shown;
  const bool selected = macros_.Update([&](MacroTable& table) {
    if (!IsIndex(table.selectedMacro, kMacroTableSize)) return false;
    MacroRecord& record = table.records[static_cast<std::size_t>(table.selectedMacro)];
    // Any mode other than 0 is switched to 0, so a damaged file's 2 becomes a plain off at the
    // first toggle.
    record.repeatMode = record.repeatMode != 0 ? 0 : 1;
    shown = record;
    return true;
  });
  if (!selected) return;
  ShowRepeatBox(shown);
  controls_.RedrawWindow();
}

void MacroEditor::FillMacroList() {
  controls_.ClearMacroLines();
  const MacroTable table = macros_.Snapshot();
  const int count = std::clamp<int>(table.macroNum, 0, static_cast<int>(kMacroTableSize));
  for (int i = 0; i < count; ++i)
    controls_.AppendMacroLine(MacroNameText(table.records[static_cast<std::size_t>(i)]));
  if (count == 0) return;
  // The table's selection may be -1 or lie past the end. It is brought into the range of the lines
  // just added and stored before MacroSelected reads the selection back from the list.
  const int selected = std::clamp(table.selectedMacro, 0, std::max(controls_.MacroLineCount() - 1, 0));
  macros_.Update([&](MacroTable& table) { table.selectedMacro = selected; });
  controls_.SelectMacroLine(selected);
  MacroSelected();
}

void MacroEditor::MacroSelected() {
  const int line = controls_.MacroSelection();
  // Without a selection this stores -1, which SaveRepeatCount and ToggleRepeatMode check for
  // before they touch a record.
  macros_.Update([&](MacroTable& table) { table.selectedMacro = line; });
  controls_.SetNameText(line >= 0 ? controls_.MacroLineText(line) : std::string());
  FillEventList(line);
}

void MacroEditor::FillEventList(int macro) {
  controls_.ClearEventLines();
  // AddEventLines counts these up again event by event, so they must start at zero with the
  // emptied list.
  pressLines_ = releaseLines_ = 0;
  if (!IsIndex(macro, kMacroTableSize)) return;
  MacroRecord record;
  macros_.Read([&](const MacroTable& table) { record = table.records[static_cast<std::size_t>(macro)]; });
  if (record.eventCount == 0) return;
  for (int k = 0; k < record.eventCount; ++k) AddEventLines(macro, k);
  ShowRepeatBox(record);
}

void MacroEditor::AddEventLines(int macro, int event) {
  if (!IsIndex(macro, kMacroTableSize) || !IsIndex(event, kMacroEventSlots)) return;
  MacroEvent shown;
  std::vector<std::string> lines;
  macros_.Read([&](const MacroTable& table) {
    const MacroRecord& record = table.records[static_cast<std::size_t>(macro)];
    shown = record.events[static_cast<std::size_t>(event)];
    lines = FormatEventLines(record, static_cast<std::size_t>(event));
  });
  for (const std::string& line : lines) controls_.AppendEventLine(line);
  if (shown.action == kActionPress) ++pressLines_;
  if (shown.action == kActionRelease) ++releaseLines_;
  controls_.RedrawWindow();
  // During recording the newest line is selected; otherwise the remembered line is, so that
  // refilling the list after an edit keeps the user's place.
  controls_.SelectEventLine(recording_ ? controls_.EventLineCount() - 1 : rememberedLine_);
}

int MacroEditor::LineAt(int itemHeight, int scroll, int pointerY, int rectTop) {
  if (itemHeight == 0) return 0;
  return (itemHeight * scroll + pointerY - rectTop) / itemHeight;
}

bool MacroEditor::RightButtonReleased(int line, bool pointerInsideList) {
  rememberedLine_ = line;
  controls_.SelectEventLine(line);
  menuLineCount_ = controls_.EventLineCount();
  const bool showMenu = pointerInsideList && (line < menuLineCount_ || menuLineCount_ == 0);
  // No selection (-1) gives event 0: C++ division truncates toward zero.
  menuEvent_ = controls_.EventSelection() / 2;
  menuMacro_ = std::min(controls_.MacroSelection(), kLastMacroIndex);
  return showMenu;
}

// The macro was noted when the menu opened, so it is checked against the table's present count
// before a command changes it.
bool MacroEditor::MenuMacroInUse() const {
  return macros_.Read([&](const MacroTable& table) {
    return menuMacro_ >= 0 && menuMacro_ < table.macroNum && IsIndex(menuMacro_, kMacroTableSize);
  });
}

bool MacroEditor::MenuCommand(int command) {
  if (command == kCmdModifyDelay) {
    ModifyDelay();
    return true;
  }
  if (command == kCmdDeleteEvent) {
    DeleteEvent();
    return true;
  }
  const bool before = command >= kCmdBeforeLeftPress && command <= kCmdBeforeMiddleRelease;
  const bool after = command >= kCmdAfterLeftPress && command <= kCmdAfterMiddleRelease;
  if (!before && !after) return false;
  // True means that the command was one of the menu's, even if nothing was changed.
  if (recording_ || !MenuMacroInUse()) return true;
  // The commands of each group run in press and release pairs, one pair per button. Offset 3 gives
  // kKeyLeftButton + 1 from 3 / 2, and a release because it is odd.
  const int offset = command - (before ? kCmdBeforeLeftPress : kCmdAfterLeftPress);
  const auto key = static_cast<uint8_t>(kKeyLeftButton + offset / 2);
  const uint8_t action = offset % 2 == 0 ? kActionPress : kActionRelease;
  if (before) {
    InsertEvent(menuMacro_, menuEvent_, key, action);
  } else if (controls_.EventLineCount() > 0) {
    InsertEvent(menuMacro_, menuEvent_ + 1, key, action);
  } else {
    InsertEvent(menuMacro_, 0, key, action);
    rememberedLine_ = 0;
  }
  FillEventList(menuMacro_);
  return true;
}

void MacroEditor::InsertEvent(int macro, int position, uint8_t key, uint8_t action) {
  if (!IsIndex(macro, kMacroTableSize)) return;
  bool overflow = false;
  macros_.Update([&](MacroTable& table) {
    MacroRecord& record = table.records[static_cast<std::size_t>(macro)];
    if (record.eventCount >= kMacroMaxEvents) {
      overflow = true;
    } else {
      // The list may show another macro than the one the menu acts on, so a
      // position past this macro's end is put at its end.
      const int count = record.eventCount;
      const int pos = std::clamp(position, 0, count);
      // Works from the end down, so that each entry is copied before it is overwritten. Waits move
      // along with their events.
      for (int k = count; k > pos; --k) {
        record.events[static_cast<std::size_t>(k)] = record.events[static_cast<std::size_t>(k - 1)];
        record.delayAfter[static_cast<std::size_t>(k)] = record.delayAfter[static_cast<std::size_t>(k - 1)];
      }
      record.events[static_cast<std::size_t>(pos)] = {key, action};
      record.delayAfter[static_cast<std::size_t>(pos)] = kDefaultWaitMs;
      record.eventCount = static_cast<uint8_t>(count + 1);
    }
  });
  if (overflow) {
    controls_.ShowMessage(kMessageOverflow);
    return;
  }
  rememberedLine_ += 2;
}

void MacroEditor::DeleteEvent() {
  if (recording_ || !MenuMacroInUse()) return;
  macros_.Update([&](MacroTable& table) {
    MacroRecord& record = table.records[static_cast<std::size_t>(menuMacro_)];
    const int n = std::max(record.eventCount - 1, 0);
    record.eventCount = static_cast<uint8_t>(n);
    // Later events and their waits move down one place. For the last event the loop does not run,
    // and the lower count alone removes it.
    for (int k = std::max(menuEvent_, 0); k < n; ++k) {
      record.events[static_cast<std::size_t>(k)] = record.events[static_cast<std::size_t>(k + 1)];
      record.delayAfter[static_cast<std::size_t>(k)] = record.delayAfter[static_cast<std::size_t>(k + 1)];
    }
  });
  // Steps back by the two lines that went away, stopping at the first line: 5 becomes 3, while 2
  // and 1 become 0.
  rememberedLine_ = rememberedLine_ > 2 ? rememberedLine_ - 2 : 0;
  FillEventList(menuMacro_);
}

void MacroEditor::ModifyDelay() {
  if (recording_ || menuLineCount_ == 0) return;
  // Odd lines are wait lines; the in-place editor opens only on those.
  if (rememberedLine_ % 2 == 1) controls_.OpenLineEditor();
}

void MacroEditor::DelayEdited() {
  // Only a wait line holds a wait. The list also opens its editor on Ctrl+A
  // over any line, and an event line's text would otherwise store 0 as the
  // wait after that event.
  const bool waitLine = rememberedLine_ % 2 == 1;
  if (waitLine && MenuMacroInUse() &&
      IsIndex(rememberedLine_, static_cast<std::size_t>(controls_.EventLineCount())) &&
      IsIndex(menuEvent_, kMacroEventSlots)) {
    std::string text = controls_.EventLineText(rememberedLine_);
    // Cuts off the unit, so that "    30ms" is parsed as 30.
    if (const std::size_t ms = text.find("ms"); ms != std::string::npos) text.resize(ms);
    const int value = std::clamp(ParseDecimal(text), 0, kMaxWaitMs);
    macros_.Update([&](MacroTable& table) {
      table.records[static_cast<std::size_t>(menuMacro_)].delayAfter[static_cast<std::size_t>(menuEvent_)] =
          static_cast<uint16_t>(value);
    });
  }
  // Runs even when nothing was stored, so that the typed text gives way to the table's value: an
  // entry of 70000 comes back as 65535ms.
  FillEventList(menuMacro_);
}

}  // namespace velmora

// The macro table in macro files (Macro.dat beside the executable,
// skins/defMacro.dat, and files the user imports and exports): INI text,
// section "Macros", key "macroNum" and one key per record in use.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/file_messages.h"
#include "config/guarded_state.h"
#include "config/ini_file.h"
#include "macros/macro_record.h"

namespace velmora {

// The owner of the one process-wide MacroTable and of its lock. The window
// thread loads, saves and edits it; the action executor copies a record
// before it plays it, so an edit never tears a macro being played. Any
// thread.
class MacroModel : public GuardedState<MacroTable> {
 public:
  // A copy of record index when it is a macro in use.
  std::optional<MacroRecord> CopyRecord(int index) const {
    return Read([index](const MacroTable& table) -> std::optional<MacroRecord> {
      if (index < 0 || index >= table.macroNum || index >= static_cast<int>(kMacroTableSize)) {
        return std::nullopt;
      }
      return table.records[static_cast<std::size_t>(index)];
    });
  }
};

// The table as read from a macro document. macroNum is read from at most two
// characters; above 12 it loads 12, negative loads 0. Records from macroNum on
// keep what they held in table.
void ReadMacroDocument(const ini::Document& doc, MacroTable& table);

// Writes macroNum and records 0..macroNum-1; keys of higher index left by an
// earlier, larger save stay in the file (macroNum bounds every read).
void WriteMacroDocument(ini::Document& doc, const MacroTable& table);

class MacroStore {
 public:
  // What the window provides: a modal message (FileMissingMessage for a
  // missing file, FileTooLargeMessage, SaveFailedMessage for a failed save
  // the user asked for), and a refill of the macro list where the advanced
  // page shows it.
  struct Hooks {
    std::function<void(const std::string& message)> showMessage;
    std::function<void()> refillMacroList;
    std::function<bool()> advancedPageShown;
  };

  // files replaces Macro.dat and exported files; an in-place save of
  // Macro.dat that a crash interrupted is completed here, before any read.
  MacroStore(std::filesystem::path macroFile, std::filesystem::path defaultMacroFile, MacroModel& shared,
             FileReplacer& files, Hooks hooks = {});

  const std::filesystem::path& macroFile() const { return macroFile_; }
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // A missing file shows the message and leaves macroNum at 0. A file larger
  // than kMaxMacroFileBytes (a macro file holds at most twelve records of
  // about 3 KB) is not read at all: the message says so, the table is left
  // as it was and the file is not touched.
  void LoadMacros(const std::filesystem::path& file);
  // A failed save is logged and shown (every save of macros is the user's
  // own action: an edit, an import, an export, a reset).
  SaveResult SaveMacros(const std::filesystem::path& file);

  // The file side of the advanced page's import and export.
  void ImportMacros(const std::filesystem::path& file);
  SaveResult ExportMacros(const std::filesystem::path& file) { return SaveMacros(file); }

  SaveResult SaveMacroFile() { return SaveMacros(macroFile_); }

  // The default set into the table and into Macro.dat.
  void ResetMacros();

  // Whether the macros in use differ from those Macro.dat held when it was
  // last loaded or saved here (an import is a change until it is saved).
  // Window thread, as every load and save.
  bool UnsavedChanges() const;

 private:
  void ShowMessage(const std::string& text) const;
  // The records in use of table, as Macro.dat holds them.
  static std::vector<MacroRecord> InUse(const MacroTable& table);

  std::filesystem::path macroFile_;
  std::filesystem::path defaultMacroFile_;
  MacroModel& shared_;
  FileReplacer& files_;
  Hooks hooks_;
  // The macros in use as Macro.dat held them at the last load or save.
  std::vector<MacroRecord> stored_;
};

inline constexpr std::uintmax_t kMaxMacroFileBytes = 4u << 20;

}  // namespace velmora

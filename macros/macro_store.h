// The macro table in macro files (Macro.dat beside the executable,
// skins/defMacro.dat, and files the user imports and exports): INI text,
// section "Macros", key "macroNum" and one key per record in use.
#pragma once

#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "config/ini_file.h"
#include "macros/macro_record.h"

namespace velmora {

// The one process-wide MacroTable. The window thread loads, saves and edits
// it; the action executor copies a record under mutex before it plays it, so
// an edit never tears a macro being played.
struct SharedMacros {
  mutable std::mutex mutex;
  MacroTable table;

  MacroTable Snapshot() const {
    std::lock_guard lock(mutex);
    return table;
  }
  // A copy of record index when it is a macro in use.
  std::optional<MacroRecord> CopyRecord(int index) const {
    std::lock_guard lock(mutex);
    if (index < 0 || index >= table.macroNum || index >= static_cast<int>(kMacroTableSize)) {
      return std::nullopt;
    }
    return table.records[static_cast<std::size_t>(index)];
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
  // What the window provides: a modal message ("找不到配置文件" for a missing
  // file), and a refill of the macro list where the advanced page shows it.
  struct Hooks {
    std::function<void(const std::string& message)> showMessage;
    std::function<void()> refillMacroList;
    std::function<bool()> advancedPageShown;
  };

  MacroStore(std::filesystem::path macroFile, std::filesystem::path defaultMacroFile, SharedMacros& shared,
             Hooks hooks = {});

  const std::filesystem::path& macroFile() const { return macroFile_; }
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }

  // A missing file shows the message and leaves macroNum at 0.
  void LoadMacros(const std::filesystem::path& file);
  bool SaveMacros(const std::filesystem::path& file);

  // The file side of the advanced page's import and export.
  void ImportMacros(const std::filesystem::path& file);
  bool ExportMacros(const std::filesystem::path& file) { return SaveMacros(file); }

  bool SaveMacroFile() { return SaveMacros(macroFile_); }

  // The default set into the table and into Macro.dat.
  void ResetMacros();

 private:
  std::filesystem::path macroFile_;
  std::filesystem::path defaultMacroFile_;
  SharedMacros& shared_;
  Hooks hooks_;
};

inline constexpr const char* kMessageFileMissing = "找不到配置文件";

}  // namespace velmora

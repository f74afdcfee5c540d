/*
 * Moves the macro table between its shared, locked copy and INI text on disk. A load parses the
 * file outside the lock and then assigns the finished table; a save merges a snapshot into the
 * document already at the target path. stored_ keeps the records last loaded from or saved to
 * macroFile_, and comparing it with the live table tells whether changes are unsaved.
 */
#include "macros/macro_store.h"

#include <algorithm>

#include "config/decimal.h"
#include "platform/chosen_file.h"
#include "platform/log.h"

namespace velmora {
namespace {

constexpr const char* kSection = "Macros";
constexpr const char* kCountKey = "macroNum";
constexpr std::size_t kCountBuffer = 3;  // at most two characters of macroNum
constexpr std::size_t kRecordBuffer = kMacroRecordBytes * 3 + 1;

}  // namespace

void ReadMacroDocument(const ini::Document& doc, MacroTable& table) {
  const int32_t count = ParseDecimal(doc.Read(kSection, kCountKey, kCountBuffer));
  // Clamped before narrowing, so the loop stays inside records: 99 becomes kMacroTableSize, -5
  // becomes 0.
  table.macroNum = static_cast<int16_t>(std::clamp<int32_t>(count, 0, kMacroTableSize));
  // Selects the last macro in use: a count of 3 selects index 2, a count of 0 selects 0.
  table.selectedMacro = table.macroNum >= 1 ? table.macroNum - 1 : 0;
  for (int i = 0; i < table.macroNum; ++i) {
    table.records[static_cast<std::size_t>(i)] =
        DecodeRecordText(doc.Read(kSection, std::to_string(i), kRecordBuffer));
  }
}

void WriteMacroDocument(ini::Document& doc, const MacroTable& table) {
  const int count = std::clamp<int>(table.macroNum, 0, static_cast<int>(kMacroTableSize));
  doc.Write(kSection, kCountKey, std::to_string(table.macroNum));
  for (int i = 0; i < count; ++i) {
    doc.Write(kSection, std::to_string(i), EncodeRecordText(table.records[static_cast<std::size_t>(i)]));
  }
}

MacroStore::MacroStore(std::filesystem::path macroFile, std::filesystem::path defaultMacroFile,
                       MacroModel& shared, FileReplacer& files, Hooks hooks)
    : macroFile_(std::move(macroFile)),
      defaultMacroFile_(std::move(defaultMacroFile)),
      shared_(shared),
      files_(files),
      hooks_(std::move(hooks)) {
  files_.RecoverInterruptedSave(macroFile_);
}

void MacroStore::ShowMessage(const std::string& text) const {
  // Hooks may be left empty, and calling an empty std::function throws.
  if (hooks_.showMessage) hooks_.showMessage(text);
}

void MacroStore::LoadMacros(const std::filesystem::path& file) {
  const ChosenFileRead read = ReadChosenFile(file, kMaxMacroFileBytes);
  switch (read.outcome) {
    case ChosenFileRead::Outcome::kRead: break;
    case ChosenFileRead::Outcome::kMissing:
      // Goes on to parse empty bytes, unlike the refusals below, which return with the table and
      // stored_ untouched.
      LogWarning(LogCategory::Macros, file.string() + " not found");
      ShowMessage(FileMissingMessage(file));
      break;
    case ChosenFileRead::Outcome::kTooLarge:
      // Reading it whole would take memory many times its size and stall
      // start-up; nothing of a file that large is a macro table.
      LogWarning(LogCategory::Macros, file.string() + " not read: " + std::to_string(read.size) +
                                          " bytes is over the " + std::to_string(kMaxMacroFileBytes) +
                                          " a macro file can be");
      ShowMessage(FileTooLargeMessage(file, read.size, kMaxMacroFileBytes));
      return;
    case ChosenFileRead::Outcome::kNotAFile:
    case ChosenFileRead::Outcome::kUnreadable: {
      // A FIFO would hold the window until someone wrote into it, a device
      // such as /dev/zero would never end: neither is opened for reading.
      const std::string why =
          read.outcome == ChosenFileRead::Outcome::kNotAFile ? "not a regular file" : read.error;
      LogWarning(LogCategory::Macros, file.string() + " not read: " + why);
      ShowMessage(FileUnreadableMessage(file, why));
      return;
    }
  }
  // Parsed outside the lock; a playing macro waits for the table only as
  // long as the records are copied in.
  const ini::Document doc = ini::Document::Parse(read.bytes);
  // Starts from the current table because ReadMacroDocument leaves records past the count alone,
  // and the assignment below replaces everything. An edit made between the two would be lost, so
  // loads and edits belong on one thread.
  MacroTable loaded = shared_.Snapshot();
  ReadMacroDocument(doc, loaded);
  shared_.Update([&](MacroTable& table) { table = loaded; });
  // An import from another path leaves stored_ alone, so imported macros that differ count as
  // unsaved.
  if (file == macroFile_) stored_ = InUse(loaded);
}

SaveResult MacroStore::SaveMacros(const std::filesystem::path& file) {
  const MacroTable table = shared_.Snapshot();
  // Loaded first so that entries WriteMacroDocument does not set are carried over.
  ini::Document doc = ini::Document::Load(file);
  WriteMacroDocument(doc, table);
  SaveResult saved = doc.Save(file, files_);
  if (!saved) {
    LogWarning(LogCategory::Macros, "not saved: " + saved.error());
    ShowMessage(SaveFailedMessage(saved));
  } else if (file == macroFile_) {
    // Taken from the snapshot that was written, so a later edit still shows as unsaved. A failed
    // save keeps the old stored_.
    stored_ = InUse(table);
  }
  return saved;
}

std::vector<MacroRecord> MacroStore::InUse(const MacroTable& table) {
  const auto used =
      static_cast<std::size_t>(std::clamp<int>(table.macroNum, 0, static_cast<int>(kMacroTableSize)));
  return {table.records.begin(), table.records.begin() + static_cast<std::ptrdiff_t>(used)};
}

bool MacroStore::UnsavedChanges() const {
  return shared_.Read([&](const MacroTable& table) {
    const auto used =
        static_cast<std::size_t>(std::clamp<int>(table.macroNum, 0, static_cast<int>(kMacroTableSize)));
    // The size test must come first, as std::equal gets no end for the table's side. With 2 stored
    // and 3 in use the answer is true without comparing records.
    return used != stored_.size() || !std::equal(stored_.begin(), stored_.end(), table.records.begin());
  });
}

void MacroStore::ImportMacros(const std::filesystem::path& file) {
  LoadMacros(file);
  if (hooks_.refillMacroList) hooks_.refillMacroList();
}

void MacroStore::ResetMacros() {
  LoadMacros(defaultMacroFile_);
  if (hooks_.advancedPageShown && hooks_.advancedPageShown() && hooks_.refillMacroList) {
    hooks_.refillMacroList();
  }
  // The result can be dropped because SaveMacros logs and shows a failure itself.
  SaveMacros(macroFile_);
}

}  // namespace velmora

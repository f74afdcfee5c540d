/*
 * Keeps one on/off setting in an atomic and mirrors it to a small INI file. Load fills the atomic
 * and notes in unreadable_ whether the file was there but could not be read. A later change sets
 * the atomic, then reads the file afresh under saveMutex_, edits the one key and replaces the
 * file, unless that flag or a failed second read forbids it.
 */
#include "config/driver_settings.h"

#include <optional>
#include <string_view>
#include <utility>

#include "config/ini_file.h"
#include "config/unread_file.h"
#include "platform/chosen_file.h"
#include "platform/log.h"

namespace velmora {
namespace {

// A few keys; anything larger is no settings file of ours, and reading it
// whole must not cost the start-up.
constexpr std::uint64_t kMaxSettingsBytes = 64 * 1024;
constexpr std::size_t kValueChars = 64;

std::optional<bool> ParseSwitch(std::string_view value) {
  if (value == "1") return true;
  if (value == "0") return false;
  return std::nullopt;
}

}  // namespace

DriverSettings::DriverSettings(std::filesystem::path file, FileReplacer& files)
    : file_(std::move(file)), files_(files) {}

void DriverSettings::Load() {
  // Comes before the read, which would otherwise see the file as the interrupted save left it.
  files_.RecoverInterruptedSave(file_);
  const ChosenFileRead read = ReadChosenFile(file_, kMaxSettingsBytes);
  unreadable_ = false;
  // Leaves unreadable_ false, so a later change may still be saved.
  if (read.outcome == ChosenFileRead::Outcome::kMissing) return;
  if (read.outcome != ChosenFileRead::Outcome::kRead) {
    unreadable_ = true;
    LogWarning(LogCategory::Config, file_.string() + ": cannot read the driver's settings (" +
                                        WhyNotRead(read) +
                                        "); the defaults are used and the file is left as it is");
    return;
  }
  const ini::Document document = ini::Document::Parse(read.bytes);
  // Read gives empty text for an absent key and an empty value alike; this check keeps the absent
  // key silent, while an empty value gets the warning below.
  if (!document.Contains(kSettingsSection, kOnScreenFeedbackKey)) return;
  const std::string value = document.Read(kSettingsSection, kOnScreenFeedbackKey, kValueChars);
  if (const std::optional<bool> on = ParseSwitch(value)) {
    onScreenFeedback_.store(*on, std::memory_order_relaxed);
    return;
  }
  LogWarning(LogCategory::Config, file_.string() + ": " + kOnScreenFeedbackKey + "=" + value +
                                      " is neither 1 nor 0; on-screen feedback stays on");
}

SaveResult DriverSettings::SetOnScreenFeedback(bool on) {
  onScreenFeedback_.store(on, std::memory_order_relaxed);
  const std::lock_guard lock(saveMutex_);
  if (unreadable_) {
    SaveResult refused = RefuseReplacingUnreadFile(file_);
    LogWarning(LogCategory::Config, refused.error());
    return refused;
  }
  // The file as it is now, so that what was edited by hand since start stays.
  const ChosenFileRead read = ReadChosenFile(file_, kMaxSettingsBytes);
  if (read.outcome != ChosenFileRead::Outcome::kRead && read.outcome != ChosenFileRead::Outcome::kMissing) {
    SaveResult refused = SaveResult::Failure(file_.string() + ": not saved, since it cannot be read now: " +
                                             (read.error.empty() ? "not a regular file" : read.error));
    LogWarning(LogCategory::Config, refused.error());
    return refused;
  }
  ini::Document document = ini::Document::Parse(read.bytes);
  document.Write(kSettingsSection, kOnScreenFeedbackKey, on ? "1" : "0");
  // The document came from Parse, not Document::Load, so Save's shortcut for unchanged bytes does
  // not apply and the file is replaced even when the value is the same.
  SaveResult saved = document.Save(file_, files_);
  if (!saved) LogWarning(LogCategory::Config, saved.error());
  return saved;
}

}  // namespace velmora

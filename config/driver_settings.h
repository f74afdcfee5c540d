// The driver's own settings, kept in a file of its own (velmora.ini) beside
// config.ini: config.ini holds only what the Windows program reads and
// writes, so that it stays exchangeable with it, and everything the Linux
// driver adds lives here. An INI file in the same codec as config.ini:
//
//   [Velmora]
//   ON_SCREEN_FEEDBACK=1
//
// Later settings join as further keys of [Velmora] or sections of their own.
// A missing file gives the defaults; a damaged one (unreadable, or a value
// that is not one of the key's values) gives the defaults of what is
// damaged, one log message naming the file, and the file is left as it is.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>

#include "platform/file_replacer.h"

namespace velmora {

inline constexpr char kSettingsSection[] = "Velmora";
inline constexpr char kOnScreenFeedbackKey[] = "ON_SCREEN_FEEDBACK";

class DriverSettings {
 public:
  // file: where the settings are (AppPaths::settingsFile). files outlives
  // this object.
  DriverSettings(std::filesystem::path file, FileReplacer& files);

  // Reads the file; the values read replace the defaults. The window thread,
  // at start-up (and a test's thread).
  void Load();

  // Whether the driver shows its short on-screen notices (DPI level, slot,
  // light). Any thread.
  bool onScreenFeedback() const { return onScreenFeedback_.load(std::memory_order_relaxed); }

  // Changes the setting and stores it. The value is in effect at once, even
  // when the save fails (the result says why, and the failure is logged).
  // Only the one key's line changes: every other line of the file stays as
  // it is. A file that could not be read at Load is not replaced (its
  // contents are unknown): the result says so. One thread at a time (the
  // window's).
  SaveResult SetOnScreenFeedback(bool on);

  const std::filesystem::path& file() const { return file_; }

 private:
  const std::filesystem::path file_;
  FileReplacer& files_;
  // Serialises the writes; the values themselves are atomics.
  std::mutex saveMutex_;
  // Set by Load when the file exists but could not be read.
  bool unreadable_ = false;
  // Written by Load and the setters (window thread), read by any thread.
  std::atomic<bool> onScreenFeedback_{true};
};

}  // namespace velmora

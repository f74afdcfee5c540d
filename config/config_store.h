// The configuration slots in INI files: config.ini beside the executable
// (Init/CurConfig, user slots Config1..5, the last applied copy Config6, the
// factory slots CfgReset2..5) and import/export files (section Config7).
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "config/guarded_state.h"
#include "config/ini_file.h"
#include "config/mouse_config.h"
#include "platform/file_replacer.h"

namespace velmora {

inline constexpr int32_t kAppliedSlot = 6;   // Config6: the configuration last applied
inline constexpr int32_t kExchangeSlot = 7;  // Config7: import and export files
inline constexpr int32_t kUserSlots = 5;

// The configuration being edited and what is in effect in the mouse.
struct ConfigState {
  MouseConfig config;
  AppliedState applied;
  int32_t currentSlot = 0;
  // Selected slider stop of each level (45 + 5 * level + step code), set by
  // every load and by restore defaults; the slider changes it.
  std::array<int32_t, kDpiLevels> sliderStops{};
};

// The owner of the one process-wide ConfigState and of its lock. The window
// thread and the action executor both read and write it (the executor
// changes the level and LED mode, and function 40 loads and applies a whole
// slot); apply and the stores read it. Any thread.
class ConfigModel : public GuardedState<ConfigState> {};

// "Config3", "CfgReset4".
std::string SlotSection(int32_t slot, bool factory = false);

// The 23 keys of a slot section, read with the buffer limits of the format
// (4 characters, 9 for the DPI_SET keys). Missing keys keep their value in
// missing (0 by default).
MouseConfig ReadSlotRecord(const ini::Document& doc, std::string_view section,
                           const MouseConfig& missing = {});

// The factory values of slot 1..6: the built-in defaults (pointer speed 10),
// overlaid by the file's factory section CfgReset<slot> where it has one.
MouseConfig FactorySlot(const ini::Document& doc, int32_t slot);

// A slot as the driver uses it, whatever the file holds: a missing section or
// key takes its factory value, and a slot in which none of the six buttons is
// the left click gets button 1 back on it (no edited or damaged file takes the
// primary click away from the mouse). Each repair is logged with fileName
// when logRepairs.
MouseConfig ReadUsableSlot(const ini::Document& doc, int32_t slot, std::string_view fileName,
                           bool logRepairs = true);

// All 23 keys, in the order of the slot record.
void WriteSlotRecord(ini::Document& doc, std::string_view section, const MouseConfig& config);

class ConfigStore {
 public:
  // What restore defaults does beyond this class: reset the macros from the
  // default set, and apply. Either may be empty.
  struct Hooks {
    std::function<void()> resetMacros;
    std::function<void()> apply;
  };

  // files replaces config.ini and exported files; an in-place save of
  // config.ini that a crash interrupted is completed here, before any read.
  ConfigStore(std::filesystem::path configFile, ConfigModel& shared, FileReplacer& files, Hooks hooks = {});

  const std::filesystem::path& configFile() const { return configFile_; }
  void SetHooks(Hooks hooks) { hooks_ = std::move(hooks); }
  // Where restore defaults reads the factory slots CfgReset2..5: config.ini
  // itself unless set (an installed driver names the installation's file,
  // whose slots an upgrade may have changed). When that file is missing the
  // slots come from config.ini.
  void SetFactoryFile(std::filesystem::path file) { factoryFile_ = std::move(file); }

  // Init/CurConfig of config.ini, at most 4 characters, as a number; 1 (and
  // a log line) when it is missing, not a number or outside 1..5.
  int32_t ReadCurrentSlot() const;

  // Replaces the whole MouseConfig from section Config<slot> (CfgReset<slot>
  // when fromFactory) of file; also sets dpiStepsInEffect and the slider
  // stops from the loaded steps. A slot of the user (not fromFactory) is read
  // with ReadUsableSlot.
  void Load(const std::filesystem::path& file, int32_t slot, bool fromFactory);

  // The write operations return a failed SaveResult, saying why, when the
  // file could not be replaced; the previous file is then unchanged. Every
  // failure is logged here; callers acting on the user's own request show
  // it. Each one reads the file, changes it and replaces it under the
  // store's file lock: the window thread and the executor both write
  // config.ini, and neither may undo the other's change. A slot outside
  // 1..7 is never written.
  //
  // The forms without a value write the shared state as it is now; callers
  // that read the slot under the state's lock pass the values read with it,
  // so that a slot switch in between cannot put one slot's values into
  // another's section.
  SaveResult Save(const std::filesystem::path& file, int32_t slot);
  SaveResult Save(const std::filesystem::path& file, int32_t slot, const MouseConfig& config);
  SaveResult SaveDpiLevel(const std::filesystem::path& file, int32_t slot);
  SaveResult SaveDpiLevel(const std::filesystem::path& file, int32_t slot, int32_t level);
  // Writes ledInEffect, the mode the LED function has just set.
  SaveResult SaveLedStatus(const std::filesystem::path& file, int32_t slot);
  SaveResult SaveLedStatus(const std::filesystem::path& file, int32_t slot, uint8_t led);
  SaveResult WriteCurrentSlot();
  // Apply's first file step: Init/CurConfig and Config6, in one replacement.
  SaveResult SaveApplied(int32_t slot, const MouseConfig& config);

  // The defaults into memory and slot 1, the factory slots 5..2 into slots
  // 5..2, the current slot reloaded, then the macro reset and apply hooks.
  // The result is that of the config.ini save.
  SaveResult RestoreDefaults();

  // The file side of import and export: section Config7 of a chosen file.
  // Both return the empty text when done, else a message for the user that
  // names the file and says what is wrong with it.
  //
  // Import refuses a file that cannot be read (a FIFO, a device or a file
  // larger than any settings file is refused unread), that has no Config7 section,
  // or whose Config7 lacks one of the 23 keys or holds a key without a
  // number: such a file would load as zeros and switch every button off,
  // left click included. A refused import changes nothing.
  std::string Import(const std::filesystem::path& file);
  std::string Export(const std::filesystem::path& file);

  // Whether the slot being edited differs from what config.ini holds for it
  // (read as Load reads it, so a repair made at load is no change). Reads
  // the file only after it was written since the last call. Any thread; not
  // with the shared state's lock held.
  bool UnsavedChanges();

 private:
  SaveResult WriteKey(const std::filesystem::path& file, int32_t slot, std::string_view section,
                      std::string_view key, const std::string& value);
  // Logs a failed save; gives result back.
  static SaveResult Logged(SaveResult result);

  std::filesystem::path configFile_;
  std::filesystem::path factoryFile_;
  ConfigModel& shared_;
  FileReplacer& files_;
  Hooks hooks_;
  // Drops the remembered stored slot: config.ini was (or may have been)
  // written.
  void ForgetStoredSlot();

  std::mutex fileMutex_;  // held from reading a file to replacing it; never with shared_.mutex
  // The slot as config.ini held it at the last look, for UnsavedChanges;
  // guarded by storedMutex_, which is never held with another lock.
  std::mutex storedMutex_;
  std::optional<std::pair<int32_t, MouseConfig>> stored_;
};

}  // namespace velmora

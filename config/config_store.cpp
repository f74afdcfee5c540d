/*
 * Moves slot records, one ini section each, between settings files and the shared ConfigModel.
 * ReadSlotRecord and WriteSlotRecord translate between a section and a MouseConfig, and
 * ReadUsableSlot adds factory values and a left click where they are missing. The writing methods
 * of ConfigStore change the file under fileMutex_ and then drop the cached record that
 * UnsavedChanges compares with. Import and Load change only the model. RestoreDefaults joins both
 * directions: it resets the model, rewrites the user slots, loads the current one again and then
 * runs the hooks.
 */
#include "config/config_store.h"

#include <algorithm>
#include <vector>

#include "config/decimal.h"
#include "config/file_messages.h"
#include "device/handover.h"
#include "platform/chosen_file.h"
#include "platform/log.h"

namespace velmora {
namespace {

// Buffer sizes of the reads, in characters including the terminator: values
// are cut to 4 characters (9 for the DPI_SET keys) before they are parsed.
constexpr std::size_t kShortValue = 5;
constexpr std::size_t kLevelValue = 10;

constexpr const char* kInitSection = "Init";
// Used by FactorySlot when a factory section has no DPI_SPEED.
constexpr int32_t kFactoryPointerSpeed = 10;
constexpr const char* kCurrentSlotKey = "CurConfig";
// An exported file is a few kB (a whole config.ini exported into is under
// ten); a thousand times that is no settings file.
constexpr std::uint64_t kMaxSettingsFileBytes = 4u << 20;

std::string ButtonKey(int n) {
  return "K" + std::to_string(n);
}
// Levels count from 0 in memory and from 1 in the file: level 0 is DPI_SET1.
std::string LevelKey(int level) {
  return "DPI_SET" + std::to_string(level + 1);
}
std::string LevelEnabledKey(int level) {
  return "DPI_SET_EN" + std::to_string(level + 1);
}

// The keys of a slot record, in the order Save writes them.
std::vector<std::string> SlotRecordKeys() {
  // Import demands every key listed here, so the list has to match what WriteSlotRecord writes; a
  // key added there and not here would go unchecked.
  std::vector<std::string> keys;
  for (int n = 1; n <= kButtonKeys; ++n) keys.push_back(ButtonKey(n));
  keys.insert(keys.end(), {"DPI_LEVEL", "WHEEL_STATUS", "MACRO_MODE2"});
  for (int level = 0; level < kDpiLevels; ++level) {
    keys.push_back(LevelKey(level));
    keys.push_back(LevelEnabledKey(level));
  }
  keys.insert(keys.end(), {"LED_STATUS", "DPI_SPEED"});
  return keys;
}

// A value the lenient reading takes as a number: blanks, an optional sign,
// then at least one digit.
bool HoldsNumber(std::string_view value) {
  std::size_t i = value.find_first_not_of(" \t");
  if (i == std::string_view::npos) return false;
  if (value[i] == '+' || value[i] == '-') ++i;
  // Only the first digit is looked at, so "12x" passes while "", "-" and "x12" do not. The size
  // test covers a value that is just a sign.
  return i < value.size() && value[i] >= '0' && value[i] <= '9';
}

// Call it inside the Update that replaces state.config, so that the steps in effect and the slider
// stops change together with the steps they come from.
void SetStepsInEffect(ConfigState& state) {
  state.applied.dpiStepsInEffect = state.config.dpiSteps;
  for (int level = 0; level < kDpiLevels; ++level) {
    state.sliderStops[static_cast<std::size_t>(level)] =
        SliderStop(level, state.config.dpiSteps[static_cast<std::size_t>(level)]);
  }
}

}  // namespace

// Slot 3 is "Config3", and its factory record "CfgReset3".
std::string SlotSection(int32_t slot, bool factory) {
  return (factory ? "CfgReset" : "Config") + std::to_string(slot);
}

MouseConfig ReadSlotRecord(const ini::Document& doc, std::string_view section, const MouseConfig& missing) {
  // The fallback stands in only for a key that is absent; a key that is there is parsed, whatever
  // it holds.
  const auto number = [&](const std::string& key, std::size_t buffer, int32_t fallback) {
    return doc.Contains(section, key) ? ParseDecimal(doc.Read(section, key, buffer)) : fallback;
  };
  MouseConfig config;
  for (int n = 1; n <= kButtonKeys; ++n) {
    const auto i = static_cast<std::size_t>(n - 1);
    // Codes are kept as read, without a range check; ButtonDeviceCode decides later what the mouse
    // gets for a code it does not know.
    config.buttonCodes[i] = number(ButtonKey(n), kShortValue, missing.buttonCodes[i]);
  }
  config.wheelStatus = number("WHEEL_STATUS", kShortValue, missing.wheelStatus);
  config.macroMode = number("MACRO_MODE2", kShortValue, missing.macroMode);
  if (config.macroMode != kMacroModeCount && config.macroMode != kMacroModeHold) {
    // The window only ever writes 0 or 1. Any other value came from an edit
    // or a damaged file; taken as it is, it would repeat a macro with no
    // press or release able to stop it.
    LogWarning(LogCategory::Config, "MACRO_MODE2=" + std::to_string(config.macroMode) + " in [" +
                                        std::string(section) + "] is no macro mode; read as 0");
    config.macroMode = kMacroModeCount;
  }
  config.dpiLevel = number("DPI_LEVEL", kShortValue, missing.dpiLevel);
  for (int level = 0; level < kDpiLevels; ++level) {
    const auto i = static_cast<std::size_t>(level);
    // Stored in a byte: the low 8 bits of the number count.
    config.dpiSteps[i] = static_cast<uint8_t>(number(LevelKey(level), kLevelValue, missing.dpiSteps[i]));
    // Any number other than 0 switches the level on.
    config.dpiEnabled[i] = number(LevelEnabledKey(level), kLevelValue, missing.dpiEnabled[i] ? 1 : 0) != 0;
  }
  // Cut to a byte like the steps: 257 becomes 1. The pointer speed below is treated the same way.
  config.ledStatus = static_cast<uint8_t>(number("LED_STATUS", kShortValue, missing.ledStatus));
  config.pointerSpeed = static_cast<uint8_t>(number("DPI_SPEED", kShortValue, missing.pointerSpeed));
  return config;
}

// Each value comes from the slot's CfgReset section, or else from the built-in defaults, with the
// pointer speed set apart.
MouseConfig FactorySlot(const ini::Document& doc, int32_t slot) {
  MouseConfig builtIn;
  SetDefaultConfiguration(builtIn);
  builtIn.pointerSpeed = kFactoryPointerSpeed;
  return ReadSlotRecord(doc, SlotSection(slot, true), builtIn);
}

MouseConfig ReadUsableSlot(const ini::Document& doc, int32_t slot, std::string_view fileName,
                           bool logRepairs) {
  const std::string section = SlotSection(slot);
  const MouseConfig factory = FactorySlot(doc, slot);
  MouseConfig config = ReadSlotRecord(doc, section, factory);
  // Reading again without the factory values shows whether they made a difference. A missing key
  // whose factory value equals the plain fallback is not reported.
  if (logRepairs && config != ReadSlotRecord(doc, section)) {
    LogWarning(LogCategory::Config,
               std::string(fileName) + ": keys missing from [" + section + "] take their factory values");
  }
  const auto first = config.buttonCodes.begin();
  // Only the programmable buttons are searched; a left click on a later key does not count. The
  // repair is made in the returned record, not in the file.
  if (std::find(first, first + kProgrammableButtons, kCodeLeftClick) == first + kProgrammableButtons) {
    if (logRepairs)
      LogWarning(LogCategory::Config, std::string(fileName) + ": no button of [" + section +
                                          "] is the left click; button 1 is given it back");
    config.buttonCodes[0] = kCodeLeftClick;
  }
  return config;
}

// Changes the document in memory only; the caller saves it. Going through the document leaves the
// other sections as they were loaded.
void WriteSlotRecord(ini::Document& doc, std::string_view section, const MouseConfig& config) {
  const auto put = [&](const std::string& key, int64_t value) {
    doc.Write(section, key, std::to_string(value));
  };
  for (int n = 1; n <= kButtonKeys; ++n)
    put(ButtonKey(n), config.buttonCodes[static_cast<std::size_t>(n - 1)]);
  put("DPI_LEVEL", config.dpiLevel);
  put("WHEEL_STATUS", config.wheelStatus);
  put("MACRO_MODE2", config.macroMode);
  for (int level = 0; level < kDpiLevels; ++level) {
    const auto i = static_cast<std::size_t>(level);
    put(LevelKey(level), config.dpiSteps[i]);
    put(LevelEnabledKey(level), config.dpiEnabled[i] ? 1 : 0);
  }
  put("LED_STATUS", config.ledStatus);
  put("DPI_SPEED", config.pointerSpeed);
}

ConfigStore::ConfigStore(std::filesystem::path configFile, ConfigModel& shared, FileReplacer& files,
                         Hooks hooks)
    : configFile_(std::move(configFile)), shared_(shared), files_(files), hooks_(std::move(hooks)) {
  // Done in the constructor, before any method here can read the file.
  files_.RecoverInterruptedSave(configFile_);
}

int32_t ConfigStore::ReadCurrentSlot() const {
  const std::string text = ini::ReadString(configFile_, kInitSection, kCurrentSlotKey, kShortValue);
  const int32_t slot = ParseDecimal(text);
  // Only the user's slots are accepted, not the applied or exchange records. A value such as
  // "12345" is cut to 1234 first and then refused.
  if (slot >= 1 && slot <= kUserSlots) return slot;
  // Slot 0 or 9999 would load a section that does not exist, switch every
  // button off and later write that section back.
  LogWarning(LogCategory::Config,
             configFile_.string() + ": CurConfig \"" + text + "\" is no slot; slot 1 is used");
  return 1;
}

void ConfigStore::Load(const std::filesystem::path& file, int32_t slot, bool fromFactory) {
  const ini::Document doc = ini::Document::Load(file);
  // The factory record is taken as it stands, without the fallbacks and the left-click repair a
  // user slot gets. Neither path changes currentSlot; that is left to the caller.
  const MouseConfig loaded =
      fromFactory ? ReadSlotRecord(doc, SlotSection(slot, true)) : ReadUsableSlot(doc, slot, file.string());
  shared_.Update([&](ConfigState& state) {
    state.config = loaded;
    SetStepsInEffect(state);
  });
}

namespace {

bool WritableSlot(int32_t slot) {
  // The upper bound is kExchangeSlot and not kUserSlots, because Export writes that slot through
  // Save.
  return slot >= 1 && slot <= kExchangeSlot;
}

SaveResult NoSuchSlot(const std::filesystem::path& file, int32_t slot) {
  return SaveResult::Failure(file.string() + ": there is no slot " + std::to_string(slot));
}

}  // namespace

// Hands the result back unchanged, so a save can be wrapped in it where it is made.
SaveResult ConfigStore::Logged(SaveResult result) {
  if (!result) LogWarning(LogCategory::Config, "not saved: " + result.error());
  return result;
}

SaveResult ConfigStore::Save(const std::filesystem::path& file, int32_t slot) {
  return Save(file, slot, shared_.Snapshot().config);
}

SaveResult ConfigStore::Save(const std::filesystem::path& file, int32_t slot, const MouseConfig& config) {
  if (!WritableSlot(slot)) return Logged(NoSuchSlot(file, slot));
  // One replacement of the file for the 23 keys: the slot is never found
  // half old, half new.
  std::lock_guard lock(fileMutex_);
  // Loaded afresh under the lock, so keys that another method of this store has just written are
  // kept and not overwritten with older values.
  ini::Document doc = ini::Document::Load(file);
  WriteSlotRecord(doc, SlotSection(slot), config);
  SaveResult saved = Logged(doc.Save(file, files_));
  // Dropped after a failed save too; the next UnsavedChanges then reads what the file really
  // holds.
  ForgetStoredSlot();
  return saved;
}

SaveResult ConfigStore::SaveDpiLevel(const std::filesystem::path& file, int32_t slot) {
  return SaveDpiLevel(file, slot, shared_.Snapshot().config.dpiLevel);
}

SaveResult ConfigStore::SaveDpiLevel(const std::filesystem::path& file, int32_t slot, int32_t level) {
  // Writes this one key, so other edits of the slot stay unsaved.
  return WriteKey(file, slot, SlotSection(slot), "DPI_LEVEL", std::to_string(level));
}

SaveResult ConfigStore::SaveLedStatus(const std::filesystem::path& file, int32_t slot) {
  // Takes the LED value in effect, not the one in config, which may hold a choice that has not
  // been applied yet.
  return SaveLedStatus(file, slot, shared_.Snapshot().applied.ledInEffect);
}

SaveResult ConfigStore::SaveLedStatus(const std::filesystem::path& file, int32_t slot, uint8_t led) {
  return WriteKey(file, slot, SlotSection(slot), "LED_STATUS", std::to_string(led));
}

SaveResult ConfigStore::WriteCurrentSlot() {
  // The 1 only satisfies WriteKey's slot check; the key goes into [Init], not into a slot's
  // section.
  return WriteKey(configFile_, 1, kInitSection, kCurrentSlotKey,
                  std::to_string(shared_.Snapshot().currentSlot));
}

SaveResult ConfigStore::SaveApplied(int32_t slot, const MouseConfig& config) {
  // The slot number and the applied record land in one replacement of the file, so they always
  // belong together. The slot's own section is not touched here; ConfigApplier::Apply saves it at
  // the end.
  std::lock_guard lock(fileMutex_);
  ini::Document doc = ini::Document::Load(configFile_);
  doc.Write(kInitSection, kCurrentSlotKey, std::to_string(slot));
  WriteSlotRecord(doc, SlotSection(kAppliedSlot), config);
  SaveResult saved = Logged(doc.Save(configFile_, files_));
  ForgetStoredSlot();
  return saved;
}

// Returns an empty string on success, otherwise the message to show. The model stays as it was
// unless every check passes, and no file is written.
std::string ConfigStore::Import(const std::filesystem::path& file) {
  const std::string name = file.string();
  const ChosenFileRead read = ReadChosenFile(file, kMaxSettingsFileBytes);
  switch (read.outcome) {
    case ChosenFileRead::Outcome::kRead: break;
    case ChosenFileRead::Outcome::kMissing: return "no such file: " + name;
    case ChosenFileRead::Outcome::kNotAFile: return "cannot read " + name + ": not a regular file";
    case ChosenFileRead::Outcome::kTooLarge:
      return "cannot read " + name + ": " + std::to_string(read.size) + " bytes is more than the " +
             std::to_string(kMaxSettingsFileBytes) + " a settings file can be";
    case ChosenFileRead::Outcome::kUnreadable: return "cannot read " + name + ": " + read.error;
  }
  const std::string& bytes = read.bytes;

  const ini::Document doc = ini::Document::Parse(bytes);
  const std::string section = SlotSection(kExchangeSlot);
  bool anyKey = false;
  std::string problem;
  // The loop goes on after the first problem because anyKey needs to see the whole list; only the
  // first problem is kept.
  for (const std::string& key : SlotRecordKeys()) {
    if (!doc.Contains(section, key)) {
      if (problem.empty()) problem = SettingMissingMessage(file, key);
      continue;
    }
    anyKey = true;
    // Cut to the same length ReadSlotRecord uses, so the text checked is the text parsed. The
    // prefix covers both the DPI_SET and the DPI_SET_EN keys.
    const std::string value = doc.Read(section, key, key.starts_with("DPI_SET") ? kLevelValue : kShortValue);
    if (problem.empty() && !HoldsNumber(value)) problem = SettingNotNumberMessage(file, key, value);
  }
  // Tested before problem, since a file without any of the keys also has a missing key and would
  // get the less fitting message.
  if (!anyKey) return NotSettingsFileMessage(file);
  if (!problem.empty()) return problem;

  const MouseConfig loaded = ReadSlotRecord(doc, section);
  shared_.Update([&](ConfigState& state) {
    state.config = loaded;
    SetStepsInEffect(state);
  });
  return {};
}

std::string ConfigStore::Export(const std::filesystem::path& file) {
  // Save loads the target first, so exporting into an existing settings file replaces only the
  // exchange section.
  const SaveResult saved = Save(file, kExchangeSlot);
  if (saved) return {};
  std::error_code ec;
  // The folder is examined only after a failure, to choose the message. A bare file name has no
  // parent path and means the current folder.
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  if (!std::filesystem::is_directory(folder, ec)) return "cannot write " + file.string() + ": no such folder";
  return "cannot write " + saved.error();
}

SaveResult ConfigStore::WriteKey(const std::filesystem::path& file, int32_t slot, std::string_view section,
                                 std::string_view key, const std::string& value) {
  if (!WritableSlot(slot)) return Logged(NoSuchSlot(file, slot));
  std::lock_guard lock(fileMutex_);
  SaveResult saved = Logged(ini::WriteString(file, section, key, value, files_));
  ForgetStoredSlot();
  return saved;
}

void ConfigStore::ForgetStoredSlot() {
  // Save, SaveApplied and WriteKey call this with fileMutex_ held, so code holding storedMutex_
  // must not take fileMutex_, or the two could deadlock.
  std::lock_guard lock(storedMutex_);
  stored_.reset();
}

bool ConfigStore::UnsavedChanges() {
  const ConfigState state = shared_.Snapshot();
  if (state.currentSlot < 1 || state.currentSlot > kUserSlots) return false;
  std::lock_guard lock(storedMutex_);
  // The record is read once per slot and kept until a write or a switch to another slot, so
  // repeated calls do not touch the disk.
  if (!stored_ || stored_->first != state.currentSlot) {
    const ini::Document doc = ini::Document::Load(configFile_);
    // Read quietly: Load has already logged any repair of this slot.
    stored_.emplace(state.currentSlot, ReadUsableSlot(doc, state.currentSlot, {}, false));
  }
  // The stored side has gone through the same repairs as in Load, so a repaired slot does not
  // count as changed by the user.
  return stored_->second != state.config;
}

SaveResult ConfigStore::RestoreDefaults() {
  MouseConfig defaults;
  // The copy is taken inside the Update, so slot 1 is written from exactly these defaults even if
  // the model changes before the save.
  shared_.Update([&](ConfigState& state) {
    SetDefaultConfiguration(state.config);
    SetStepsInEffect(state);
    defaults = state.config;
  });
  // Slot 1 from the built-in defaults; slots 5..2 each a copy of their
  // factory section, passed through memory; a key missing there takes its
  // built-in factory value (a zero would switch the button off). All of it
  // lands in one replacement of the file.
  SaveResult saved;
  {
    std::lock_guard lock(fileMutex_);
    ini::Document doc = ini::Document::Load(configFile_);
    std::error_code ec;
    const bool separateFactory = !factoryFile_.empty() && factoryFile_ != configFile_;
    const bool factoryThere = separateFactory && std::filesystem::exists(factoryFile_, ec);
    if (separateFactory && !factoryThere) {
      LogWarning(LogCategory::Config, "no factory file " + factoryFile_.string() +
                                          "; the factory slots come from " + configFile_.string());
    }
    const ini::Document factoryDoc =
        factoryThere ? ini::Document::Load(factoryFile_) : ini::Document::Parse({});
    // When doc serves as its own source, the loop below reads CfgReset sections and writes Config
    // sections, so no write alters what a later slot reads.
    const ini::Document& factory = factoryThere ? factoryDoc : doc;
    WriteSlotRecord(doc, SlotSection(1), defaults);
    for (int32_t slot = kUserSlots; slot >= 2; --slot) {
      WriteSlotRecord(doc, SlotSection(slot), FactorySlot(factory, slot));
    }
    saved = Logged(doc.Save(configFile_, files_));
  }
  ForgetStoredSlot();
  // The model holds the defaults of slot 1 up to here; with slot 3 current, this puts slot 3's
  // restored record in their place. After a failed save it brings back what the file still holds.
  Load(configFile_, shared_.Snapshot().currentSlot, false);
  if (hooks_.resetMacros) hooks_.resetMacros();
  // Runs with fileMutex_ released, which a recorded apply needs for SaveApplied and Save, and
  // after the reload, so that it applies the restored slot.
  if (hooks_.apply) hooks_.apply();
  return saved;
}

}  // namespace velmora

#include "config/config_store.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "config/decimal.h"
#include "device/handover.h"
#include "platform/log.h"

namespace velmora {
namespace {

// Buffer sizes of the reads, in characters including the terminator: values
// are cut to 4 characters (9 for the DPI_SET keys) before they are parsed.
constexpr std::size_t kShortValue = 5;
constexpr std::size_t kLevelValue = 10;

constexpr const char* kInitSection = "Init";
constexpr const char* kCurrentSlotKey = "CurConfig";

std::string ButtonKey(int n) {
  return "K" + std::to_string(n);
}
std::string LevelKey(int level) {
  return "DPI_SET" + std::to_string(level + 1);
}
std::string LevelEnabledKey(int level) {
  return "DPI_SET_EN" + std::to_string(level + 1);
}

// The keys of a slot record, in the order Save writes them.
std::vector<std::string> SlotRecordKeys() {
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
  return i < value.size() && value[i] >= '0' && value[i] <= '9';
}

void SetStepsInEffect(ConfigState& state) {
  state.applied.dpiStepsInEffect = state.config.dpiSteps;
  for (int level = 0; level < kDpiLevels; ++level) {
    state.sliderStops[static_cast<std::size_t>(level)] =
        SliderStop(level, state.config.dpiSteps[static_cast<std::size_t>(level)]);
  }
}

}  // namespace

std::string SlotSection(int32_t slot, bool factory) {
  return (factory ? "CfgReset" : "Config") + std::to_string(slot);
}

MouseConfig ReadSlotRecord(const ini::Document& doc, std::string_view section) {
  const auto number = [&](const std::string& key, std::size_t buffer) {
    return ParseDecimal(doc.Read(section, key, buffer));
  };
  MouseConfig config;
  for (int n = 1; n <= kButtonKeys; ++n) {
    config.buttonCodes[static_cast<std::size_t>(n - 1)] = number(ButtonKey(n), kShortValue);
  }
  config.wheelStatus = number("WHEEL_STATUS", kShortValue);
  config.macroMode = number("MACRO_MODE2", kShortValue);
  if (config.macroMode != kMacroModeCount && config.macroMode != kMacroModeHold) {
    // The window only ever writes 0 or 1. Any other value came from an edit
    // or a damaged file; taken as it is, it would repeat a macro with no
    // press or release able to stop it.
    LogWarning(LogCategory::Config, "MACRO_MODE2=" + std::to_string(config.macroMode) + " in [" +
                                        std::string(section) + "] is no macro mode; read as 0");
    config.macroMode = kMacroModeCount;
  }
  config.dpiLevel = number("DPI_LEVEL", kShortValue);
  for (int level = 0; level < kDpiLevels; ++level) {
    const auto i = static_cast<std::size_t>(level);
    // Stored in a byte: the low 8 bits of the number count.
    config.dpiSteps[i] = static_cast<uint8_t>(number(LevelKey(level), kLevelValue));
    config.dpiEnabled[i] = number(LevelEnabledKey(level), kLevelValue) != 0;
  }
  config.ledStatus = static_cast<uint8_t>(number("LED_STATUS", kShortValue));
  config.pointerSpeed = static_cast<uint8_t>(number("DPI_SPEED", kShortValue));
  return config;
}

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

ConfigStore::ConfigStore(std::filesystem::path configFile, SharedConfig& shared, Hooks hooks)
    : configFile_(std::move(configFile)), shared_(shared), hooks_(std::move(hooks)) {}

int32_t ConfigStore::ReadCurrentSlot() const {
  return ParseDecimal(ini::ReadString(configFile_, kInitSection, kCurrentSlotKey, kShortValue));
}

void ConfigStore::Load(const std::filesystem::path& file, int32_t slot, bool fromFactory) {
  const MouseConfig loaded = ReadSlotRecord(ini::Document::Load(file), SlotSection(slot, fromFactory));
  std::lock_guard lock(shared_.mutex);
  shared_.state.config = loaded;
  SetStepsInEffect(shared_.state);
}

bool ConfigStore::Save(const std::filesystem::path& file, int32_t slot) {
  return Save(file, slot, shared_.Snapshot().config);
}

bool ConfigStore::Save(const std::filesystem::path& file, int32_t slot, const MouseConfig& config) {
  // One replacement of the file for the 23 keys: the slot is never found
  // half old, half new.
  std::lock_guard lock(fileMutex_);
  ini::Document doc = ini::Document::Load(file);
  WriteSlotRecord(doc, SlotSection(slot), config);
  return doc.Save(file);
}

bool ConfigStore::SaveDpiLevel(const std::filesystem::path& file, int32_t slot) {
  return SaveDpiLevel(file, slot, shared_.Snapshot().config.dpiLevel);
}

bool ConfigStore::SaveDpiLevel(const std::filesystem::path& file, int32_t slot, int32_t level) {
  return WriteKey(file, SlotSection(slot), "DPI_LEVEL", std::to_string(level));
}

bool ConfigStore::SaveLedStatus(const std::filesystem::path& file, int32_t slot) {
  return SaveLedStatus(file, slot, shared_.Snapshot().applied.ledInEffect);
}

bool ConfigStore::SaveLedStatus(const std::filesystem::path& file, int32_t slot, uint8_t led) {
  return WriteKey(file, SlotSection(slot), "LED_STATUS", std::to_string(led));
}

bool ConfigStore::WriteCurrentSlot() {
  return WriteKey(configFile_, kInitSection, kCurrentSlotKey, std::to_string(shared_.Snapshot().currentSlot));
}

bool ConfigStore::SaveApplied(int32_t slot, const MouseConfig& config) {
  std::lock_guard lock(fileMutex_);
  ini::Document doc = ini::Document::Load(configFile_);
  doc.Write(kInitSection, kCurrentSlotKey, std::to_string(slot));
  WriteSlotRecord(doc, SlotSection(kAppliedSlot), config);
  return doc.Save(configFile_);
}

std::string ConfigStore::Import(const std::filesystem::path& file) {
  const std::string name = file.string();
  std::ifstream in(file, std::ios::binary);
  std::error_code ec;
  if (!in || std::filesystem::is_directory(file, ec)) {
    const std::string why = std::filesystem::exists(file, ec) ? "cannot read " : "no such file: ";
    return why + name;
  }
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return "cannot read " + name;

  const ini::Document doc = ini::Document::Parse(bytes);
  const std::string section = SlotSection(kExchangeSlot);
  bool anyKey = false;
  std::string problem;
  for (const std::string& key : SlotRecordKeys()) {
    if (!doc.Contains(section, key)) {
      if (problem.empty()) problem = "has no " + key;
      continue;
    }
    anyKey = true;
    const std::string value = doc.Read(section, key, key.starts_with("DPI_SET") ? kLevelValue : kShortValue);
    if (problem.empty() && !HoldsNumber(value)) problem = key + "=" + value + " is not a number";
  }
  if (!anyKey) return name + " holds no exported settings (no [" + section + "] section)";
  if (!problem.empty()) return name + " is damaged: [" + section + "] " + problem;

  const MouseConfig loaded = ReadSlotRecord(doc, section);
  std::lock_guard lock(shared_.mutex);
  shared_.state.config = loaded;
  SetStepsInEffect(shared_.state);
  return {};
}

std::string ConfigStore::Export(const std::filesystem::path& file) {
  if (Save(file, kExchangeSlot)) return {};
  std::error_code ec;
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  if (!std::filesystem::is_directory(folder, ec)) return "cannot write " + file.string() + ": no such folder";
  return "cannot write " + file.string() + " (a read-only file or folder, or a full disk)";
}

bool ConfigStore::WriteKey(const std::filesystem::path& file, std::string_view section, std::string_view key,
                           const std::string& value) {
  std::lock_guard lock(fileMutex_);
  return ini::WriteString(file, section, key, value);
}

void ConfigStore::RestoreDefaults() {
  MouseConfig defaults;
  {
    std::lock_guard lock(shared_.mutex);
    SetDefaultConfiguration(shared_.state.config);
    SetStepsInEffect(shared_.state);
    defaults = shared_.state.config;
  }
  // Slot 1 from the built-in defaults; slots 5..2 each a copy of their
  // factory section, passed through memory, so a key missing there is
  // written as 0. All of it lands in one replacement of the file.
  {
    std::lock_guard lock(fileMutex_);
    ini::Document doc = ini::Document::Load(configFile_);
    WriteSlotRecord(doc, SlotSection(1), defaults);
    for (int32_t slot = kUserSlots; slot >= 2; --slot) {
      WriteSlotRecord(doc, SlotSection(slot), ReadSlotRecord(doc, SlotSection(slot, true)));
    }
    doc.Save(configFile_);  // a failed write is not reported; the reload shows what is there
  }
  Load(configFile_, shared_.Snapshot().currentSlot, false);
  if (hooks_.resetMacros) hooks_.resetMacros();
  if (hooks_.apply) hooks_.apply();
}

}  // namespace velmora

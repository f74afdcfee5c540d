#include "config/config_store.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

#include "config/file_messages.h"
#include "platform/log.h"
#include "tests/test_support.h"
#include "tests/warning_log.h"

namespace velmora {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

class ConfigStoreTest : public ::testing::Test {
 protected:
  MouseConfig Sample() const {
    MouseConfig c;
    c.buttonCodes = {1, 31, 3, 17, 4, 6, 70, -8, 0, 1234};
    c.wheelStatus = 1;
    c.macroMode = 1;
    c.dpiLevel = 2;
    c.dpiSteps = {4, 3, 2, 1};
    c.dpiEnabled = {true, false, true, true};
    c.ledStatus = 2;
    c.pointerSpeed = 9;
    return c;
  }
  void SetConfig(const MouseConfig& c) {
    shared.Update([&](ConfigState& state) { state.config = c; });
  }
  ConfigState State() const { return shared.Snapshot(); }

  TempDir dir;
  ConfigModel shared;
  ConfigStore store{dir / "config.ini", shared, velmora::testing::TestFiles()};
};

TEST_F(ConfigStoreTest, SaveWritesTheSlotRecordInItsOrder) {
  SetConfig(Sample());
  ASSERT_TRUE(store.Save(store.configFile(), 3));
  EXPECT_EQ(ReadFile(store.configFile()),
            "[Config3]\r\nK1=1\r\nK2=31\r\nK3=3\r\nK4=17\r\nK5=4\r\nK6=6\r\nK7=70\r\nK8=-8\r\n"
            "K9=0\r\nK10=1234\r\nDPI_LEVEL=2\r\nWHEEL_STATUS=1\r\nMACRO_MODE2=1\r\n"
            "DPI_SET1=4\r\nDPI_SET_EN1=1\r\nDPI_SET2=3\r\nDPI_SET_EN2=0\r\nDPI_SET3=2\r\n"
            "DPI_SET_EN3=1\r\nDPI_SET4=1\r\nDPI_SET_EN4=1\r\nLED_STATUS=2\r\nDPI_SPEED=9\r\n");
}

TEST_F(ConfigStoreTest, LoadRestoresWhatSaveWroteAndSetsStepsInEffectAndSliders) {
  SetConfig(Sample());
  store.Save(store.configFile(), 2);
  SetConfig(MouseConfig{});
  store.Load(store.configFile(), 2, false);
  const ConfigState s = State();
  EXPECT_EQ(s.config, Sample());
  EXPECT_EQ(s.applied.dpiStepsInEffect, Sample().dpiSteps);
  EXPECT_EQ(s.sliderStops, (std::array<int32_t, 4>{49, 53, 57, 61}));
}

// An edit is unsaved until Save writes the slot, and a key the executor
// writes by itself (the level a button chose) is no edit.
TEST_F(ConfigStoreTest, UnsavedChangesFollowTheSlotAsTheFileHoldsIt) {
  SetConfig(Sample());
  ASSERT_TRUE(store.Save(store.configFile(), 2));
  shared.Update([](ConfigState& state) { state.currentSlot = 2; });
  EXPECT_FALSE(store.UnsavedChanges());

  shared.Update([](ConfigState& state) { state.config.wheelStatus = 0; });
  EXPECT_TRUE(store.UnsavedChanges());
  ASSERT_TRUE(store.Save(store.configFile(), 2));
  EXPECT_FALSE(store.UnsavedChanges());

  shared.Update([](ConfigState& state) { state.config.dpiLevel = 3; });
  EXPECT_TRUE(store.UnsavedChanges());
  ASSERT_TRUE(store.SaveDpiLevel(store.configFile(), 2, 3));
  EXPECT_FALSE(store.UnsavedChanges());

  // Another slot is compared with its own section; a slot the file lacks
  // reads as its factory values, as Load would give them.
  shared.Update([](ConfigState& state) { state.currentSlot = 4; });
  EXPECT_TRUE(store.UnsavedChanges());
  store.Load(store.configFile(), 4, false);
  EXPECT_FALSE(store.UnsavedChanges());
}

TEST_F(ConfigStoreTest, ReadLimitsAndLowByteStorage) {
  WriteFile(store.configFile(),
            "[Config1]\r\nK4=12345\r\nK5=  -3x\r\nDPI_SET2=260\r\nDPI_SET_EN1=000000000001\r\n"
            "DPI_SET_EN2=000000001\r\nLED_STATUS=259\r\nDPI_SPEED=abc\r\nDPI_LEVEL=77777\r\n");
  store.Load(store.configFile(), 1, false);
  const MouseConfig c = State().config;
  EXPECT_EQ(c.buttonCodes[3], 1234);  // first four characters only
  EXPECT_EQ(c.buttonCodes[4], -3);
  EXPECT_EQ(c.dpiSteps[1], 4);    // 260 keeps its low 8 bits
  EXPECT_FALSE(c.dpiEnabled[0]);  // nine zeros read, the 1 is cut off
  EXPECT_TRUE(c.dpiEnabled[1]);
  EXPECT_EQ(c.ledStatus, 3);
  EXPECT_EQ(c.pointerSpeed, 0);
  EXPECT_EQ(c.dpiLevel, 7777);
  EXPECT_EQ(LevelIndex(c.dpiLevel), 3);

  store.Save(store.configFile(), 1);
  EXPECT_EQ(ini::ReadString(store.configFile(), "Config1", "DPI_SET2", 10), "4");
}

MouseConfig BuiltInFactory() {
  MouseConfig c;
  SetDefaultConfiguration(c);
  c.pointerSpeed = 10;
  return c;
}

// A missing, empty, unreadable or garbage config.ini, or one whose slot or
// keys are missing, loads a usable slot: CurConfig outside 1..5 is slot 1,
// missing keys take their factory values, and some button is always the left
// click. Nothing is written by loading, and no section outside 1..7 ever.
TEST_F(ConfigStoreTest, DamagedConfigFileNeverTakesTheLeftClick) {
  MouseConfig factory2 = BuiltInFactory();
  factory2.buttonCodes[3] = 31;
  MouseConfig partial = BuiltInFactory();
  partial.buttonCodes[1] = 40;
  MouseConfig noLeftClick = BuiltInFactory();
  noLeftClick.buttonCodes = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const struct {
    const char* name;
    std::optional<std::string> file;
    int32_t slot;
    MouseConfig config;
  } cases[] = {
      {"missing", std::nullopt, 1, BuiltInFactory()},
      {"empty", "", 1, BuiltInFactory()},
      {"garbage", std::string("\x01\xFF\x00garbage\x80\n==[[", 16), 1, BuiltInFactory()},
      {"slot 0", "[Init]\r\nCurConfig=0\r\n", 1, BuiltInFactory()},
      {"slot 9999", "[Init]\r\nCurConfig=9999\r\n", 1, BuiltInFactory()},
      {"slot text", "[Init]\r\nCurConfig=abc\r\n", 1, BuiltInFactory()},
      {"section missing", "[Init]\r\nCurConfig=2\r\n[CfgReset2]\r\nK4=31\r\n", 2, factory2},
      {"keys missing", "[Init]\r\nCurConfig=3\r\n[Config3]\r\nK2=40\r\n", 3, partial},
      {"all buttons off",
       "[Init]\r\nCurConfig=4\r\n[Config4]\r\nK1=0\r\nK2=0\r\nK3=0\r\nK4=0\r\nK5=0\r\nK6=0\r\n"
       "K7=0\r\nK8=0\r\nK9=0\r\nK10=0\r\n",
       4, noLeftClick},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(store.configFile());
    if (c.file) WriteFile(store.configFile(), *c.file);
    SetConfig(Sample());
    const int32_t slot = store.ReadCurrentSlot();
    EXPECT_EQ(slot, c.slot) << c.name;
    store.Load(store.configFile(), slot, false);
    EXPECT_EQ(State().config, c.config) << c.name;
    EXPECT_EQ(std::filesystem::exists(store.configFile()), c.file.has_value()) << c.name;
  }
  for (const int32_t slot : {0, 8, 9999, -1}) {
    EXPECT_FALSE(store.Save(store.configFile(), slot)) << slot;
    EXPECT_FALSE(store.SaveDpiLevel(store.configFile(), slot, 1)) << slot;
  }
  EXPECT_FALSE(ini::Document::Load(store.configFile()).Contains("Config0", "K1"));
}

TEST_F(ConfigStoreTest, CurrentSlotReadsAtMostFourCharacters) {
  const struct {
    const char* value;
    int32_t slot;
  } cases[] = {{"3", 3}, {"0005", 5}, {"00002", 1}, {"x2", 1}, {" 4 ", 4}, {"6", 1}};
  for (const auto& c : cases) {
    WriteFile(store.configFile(), std::string("[Init]\r\nCurConfig=") + c.value + "\r\n");
    EXPECT_EQ(store.ReadCurrentSlot(), c.slot) << c.value;
  }
  shared.Update([&](ConfigState& state) { state.currentSlot = 5; });
  store.WriteCurrentSlot();
  EXPECT_EQ(store.ReadCurrentSlot(), 5);
}

TEST_F(ConfigStoreTest, SingleKeySavesTouchOnlyTheirKey) {
  SetConfig(Sample());
  store.Save(store.configFile(), 4);
  const std::string before = ReadFile(store.configFile());
  shared.Update([&](ConfigState& state) {
    state.config.dpiLevel = 0;
    state.config.ledStatus = 1;  // the LED save writes the mode in effect, not this
    state.applied.ledInEffect = 3;
  });
  store.SaveDpiLevel(store.configFile(), 4);
  store.SaveLedStatus(store.configFile(), 4);
  std::string expected = before;
  expected.replace(expected.find("DPI_LEVEL=2"), 11, "DPI_LEVEL=0");
  expected.replace(expected.find("LED_STATUS=2"), 12, "LED_STATUS=3");
  EXPECT_EQ(ReadFile(store.configFile()), expected);
}

// The executor saves the resolution level while the window saves a slot:
// each write must land on top of the other, never replace the file with a
// copy read before the other's change.
TEST_F(ConfigStoreTest, WritesFromTwoThreadsNeverUndoEachOther) {
  SetConfig(Sample());
  std::thread executor([this] {
    for (int i = 0; i < 200; ++i) store.SaveDpiLevel(store.configFile(), 1, i % 4);
  });
  MouseConfig config = Sample();
  for (int32_t code = 1; code <= 100; ++code) {
    config.buttonCodes[0] = code;
    store.Save(store.configFile(), 2, config);
  }
  executor.join();
  const std::string file = ReadFile(store.configFile());
  const std::string slot2 = file.substr(file.find("[Config2]"));
  EXPECT_EQ(slot2.substr(0, slot2.find("\r\nK2=")), "[Config2]\r\nK1=100");
  const std::string slot1 = file.substr(file.find("[Config1]"));
  EXPECT_EQ(slot1.substr(0, slot1.find("\r\n", slot1.find("DPI_LEVEL="))), "[Config1]\r\nDPI_LEVEL=3");
}

TEST_F(ConfigStoreTest, ExportThenImportThroughConfig7) {
  const auto exchange = dir / "mine.ini";
  WriteFile(exchange, "[Other]\r\nKeep=1\r\n");
  SetConfig(Sample());
  shared.Update([&](ConfigState& state) { state.applied.dpiStepsInEffect = {0, 0, 0, 0}; });
  ASSERT_EQ(store.Export(exchange), "");
  SetConfig(MouseConfig{});
  ASSERT_EQ(store.Import(exchange), "");
  EXPECT_EQ(State().config, Sample());
  EXPECT_EQ(State().applied.dpiStepsInEffect, Sample().dpiSteps);
  EXPECT_EQ(ini::ReadString(exchange, "Other", "Keep", 5), "1");
  EXPECT_TRUE(ini::Document::Load(exchange).Contains("Config7", "DPI_SPEED"));
}

// A file that would load as zeros (every button off, left click included) is
// refused with a message naming the file and the fault, and nothing changes.
TEST_F(ConfigStoreTest, ImportRefusesADamagedFileAndChangesNothing) {
  const auto good = dir / "good.ini";
  SetConfig(Sample());
  ASSERT_EQ(store.Export(good), "");
  const std::string exported = ReadFile(good);
  const auto replaced = [&](const std::string& line, const std::string& by) {
    std::string text = exported;
    text.replace(text.find(line), line.size(), by);
    return text;
  };
  struct Case {
    const char* name;
    std::optional<std::string> bytes;  // nothing: the file does not exist
    std::string message;
  };
  const std::vector<Case> cases = {
      {"missing.ini", std::nullopt, "no such file: "},
      {"empty.ini", "", kMessageNotSettingsFileText},
      {"other.ini", "[Config3]\r\nK1=1\r\n", kMessageNotSettingsFileText},
      {"garbage.ini", "\x89PNG\r\n\x1a\n\x00\x00binary", kMessageNotSettingsFileText},
      {"cut.ini", replaced("DPI_SPEED=9\r\n", ""), std::string(kMessageSettingMissingText) + "\n"},
      {"word.ini", replaced("K1=1\r\n", "K1=one\r\n"), "\nK1 = one"},
  };
  SetConfig(MouseConfig{});
  const ConfigState before = State();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto file = dir / c.name;
    if (c.bytes) WriteFile(file, *c.bytes);
    const std::string message = store.Import(file);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_EQ(State().config, before.config);
    EXPECT_EQ(State().applied, before.applied);
  }
  // A folder is no file, and a file in a missing folder cannot be written.
  EXPECT_EQ(store.Import(dir.path()).find("cannot read "), 0u);
  EXPECT_NE(store.Export(dir / "no" / "such.ini").find("no such folder"), std::string::npos);
}

TEST_F(ConfigStoreTest, RestoreDefaultsWithCurrentSlotFour) {
  WriteFile(store.configFile(),
            "[Init]\r\nCurConfig=4\r\n"
            "[CfgReset2]\r\nK1=1\r\nK2=2\r\nDPI_SET_EN1=1\r\n"
            "[CfgReset3]\r\nK1=3\r\nK2=1\r\n"
            "[CfgReset4]\r\nK1=1\r\nK2=33\r\nK6=17\r\nDPI_LEVEL=1\r\nDPI_SET1=3\r\nDPI_SET2=4\r\n"
            "DPI_SET_EN1=1\r\nDPI_SET_EN2=1\r\nLED_STATUS=2\r\nDPI_SPEED=8\r\nMACRO_MODE2=1\r\n"
            "[CfgReset5]\r\nK1=1\r\n"
            "[Config4]\r\nK1=6\r\nK3=9\r\n");
  std::vector<std::string> calls;
  store.SetHooks({[&] { calls.push_back("macros"); }, [&] { calls.push_back("apply"); }});
  MouseConfig edited = Sample();
  SetConfig(edited);
  shared.Update([&](ConfigState& state) { state.currentSlot = 4; });
  store.RestoreDefaults();

  EXPECT_EQ(calls, (std::vector<std::string>{"macros", "apply"}));
  const ini::Document doc = ini::Document::Load(store.configFile());
  EXPECT_EQ(ReadSlotRecord(doc, "Config4"), FactorySlot(doc, 4));
  EXPECT_EQ(doc.Read("Config4", "K3", 5), "3");  // missing in the factory section: the built-in value
  EXPECT_EQ(State().config, FactorySlot(doc, 4));
  EXPECT_EQ(State().config.buttonCodes[1], 33);

  // Slot 1 gets the defaults with the macro mode and pointer speed in memory.
  MouseConfig slot1 = edited;
  SetDefaultConfiguration(slot1);
  EXPECT_EQ(ReadSlotRecord(doc, "Config1"), slot1);
  for (int slot : {2, 3, 5}) {
    EXPECT_EQ(ReadSlotRecord(doc, SlotSection(slot)), FactorySlot(doc, slot)) << slot;
  }
}

// A save that fails says which file and why, in the log and in its result.
TEST_F(ConfigStoreTest, AFailedSaveIsLoggedWithTheFileAndTheReason) {
  testing::WarningLog log;
  SetLogSink(&log);
  const auto file = dir / "gone" / "config.ini";
  const SaveResult saved = store.Save(file, 2, Sample());
  SetLogSink(nullptr);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find(file.string()), std::string::npos) << saved.error();
  EXPECT_NE(saved.error().find("No such file or directory"), std::string::npos) << saved.error();
  EXPECT_EQ(log.warnings, std::vector<std::string>{"not saved: " + saved.error()});
}

TEST_F(ConfigStoreTest, RestoreDefaultsReadsTheFactorySlotsFromTheFactoryFileWhenThereIsOne) {
  // The user's copy of the factory slots is stale (an upgrade changed them);
  // the installation's file holds.
  // (Button 2 keeps the left click in both.)
  WriteFile(store.configFile(), "[CfgReset3]\r\nK1=3\r\nK2=1\r\n[Config3]\r\nK1=9\r\n");
  WriteFile(dir / "factory.ini", "[CfgReset3]\r\nK1=17\r\nK2=1\r\nDPI_SPEED=10\r\n");
  store.SetFactoryFile(dir / "factory.ini");
  shared.Update([](ConfigState& state) { state.currentSlot = 3; });
  store.RestoreDefaults();
  EXPECT_EQ(State().config.buttonCodes[0], 17);
  EXPECT_EQ(State().config.pointerSpeed, 10);
  EXPECT_EQ(ReadFile(dir / "factory.ini"), "[CfgReset3]\r\nK1=17\r\nK2=1\r\nDPI_SPEED=10\r\n");  // only read

  // Without the factory file the user's copy serves.
  store.SetFactoryFile(dir / "gone.ini");
  store.RestoreDefaults();
  EXPECT_EQ(State().config.buttonCodes[0], 3);
}

}  // namespace
}  // namespace velmora

/*
 * Runs a MacroStore against files in a temporary folder and compares the shared macro table, the
 * file contents and the messages shown. Saving and exporting write the macros in use from the
 * table to a file; loading and importing bring them back; a reset loads the default set and then
 * saves it as Macro.dat. The tests often overwrite or wipe the table between the two directions,
 * so a match has to come from the file. Damaged, missing, oversized and special files each have
 * their own outcome for the table.
 */
#include "macros/macro_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "tests/test_support.h"

namespace velmora {
namespace {

using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Builds a record that differs for each n. The repeat count lies above 255 so that both of its
// bytes matter, and all slots are filled although eventCount is 2, which exposes any loss in
// unused ones. Keys wrap at 256: n = 11 with k = 254 gives 9.
MacroRecord Numbered(int n) {
  MacroRecord r;
  SetMacroName(r, u"宏" + std::u16string(1, static_cast<char16_t>(u'0' + n)));
  r.repeatMode = 1;
  r.repeatCount = static_cast<uint16_t>(300 + n);
  r.eventCount = 2;
  for (std::size_t k = 0; k < kMacroEventSlots; ++k) {
    r.events[k] = {static_cast<uint8_t>(n + k), static_cast<uint8_t>(k % 3)};
    r.delayAfter[k] = static_cast<uint16_t>(n * 1000 + k);
  }
  return r;
}

class MacroStoreTest : public ::testing::Test {
 protected:
  MacroStoreTest() {
    // The hooks are set in the constructor body because they use messages, refills and
    // advancedPage, which are declared after the store.
    store.SetHooks({[this](const std::string& m) { messages.push_back(m); }, [this] { ++refills; },
                    [this] { return advancedPage; }});
  }
  void Fill(int count) {
    shared.Update([&](MacroTable& table) {
      table.macroNum = static_cast<int16_t>(count);
      // All 12 records are filled whatever the count, so a test can tell whether those beyond
      // macroNum were touched.
      for (int i = 0; i < 12; ++i) table.records[static_cast<std::size_t>(i)] = Numbered(i);
    });
  }

  TempDir dir;
  MacroModel shared;
  MacroStore store{dir / "Macro.dat", dir / "skins" / "defMacro.dat", shared, velmora::testing::TestFiles()};
  std::vector<std::string> messages;
  int refills = 0;
  bool advancedPage = false;
};

TEST_F(MacroStoreTest, SaveThenLoadRestoresEveryByteOfRecordsInUse) {
  Fill(3);
  ASSERT_TRUE(store.SaveMacroFile());
  const MacroTable saved = shared.Snapshot();
  shared.Update([](MacroTable& table) { table = MacroTable{}; });
  store.LoadMacros(store.macroFile());
  const MacroTable loaded = shared.Snapshot();
  EXPECT_EQ(loaded.macroNum, 3);
  // Loading selects the last macro, here 3 - 1 = 2.
  EXPECT_EQ(loaded.selectedMacro, 2);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(EncodeRecord(loaded.records[i]), EncodeRecord(saved.records[i])) << i;
  }
  EXPECT_EQ(loaded.records[0].events[254], saved.records[0].events[254]);
  EXPECT_EQ(loaded.records[3], MacroRecord{});  // not in the file, left as it was
  EXPECT_TRUE(messages.empty());
}

TEST_F(MacroStoreTest, FileTextIsMacroNumThenOneKeyPerRecord) {
  Fill(1);
  store.SaveMacroFile();
  EXPECT_EQ(ReadFile(store.macroFile()),
            "[Macros]\r\nmacroNum=1\r\n0=" + EncodeRecordText(Numbered(0)) + "\r\n");
  // A smaller save leaves the higher keys, which macroNum then hides.
  Fill(2);
  store.SaveMacroFile();
  Fill(1);
  store.SaveMacroFile();
  // Saving replaces the keys it writes and keeps the rest, so key 1 from the two-macro save is
  // still in the file.
  EXPECT_TRUE(ini::Document::Load(store.macroFile()).Contains("Macros", "1"));
  store.LoadMacros(store.macroFile());
  EXPECT_EQ(shared.Snapshot().macroNum, 1);
}

// The file always offers 12 records, so only the macroNum text decides the result. Text that gives
// no positive number yields 0, and the selection is then 0 rather than -1.
TEST_F(MacroStoreTest, MacroNumIsBoundedToTheTable) {
  const struct {
    const char* value;
    int16_t macroNum;
    int32_t selected;
  } cases[] = {{"0", 0, 0}, {"123", 12, 11}, {"-3", 0, 0}, {"x1", 0, 0}, {"", 0, 0}, {"7", 7, 6}};
  for (const auto& c : cases) {
    std::string text = std::string("[Macros]\r\nmacroNum=") + c.value + "\r\n";
    for (int i = 0; i < 12; ++i) text += std::to_string(i) + "=" + EncodeRecordText(Numbered(i)) + "\r\n";
    WriteFile(dir / "m.dat", text);
    store.LoadMacros(dir / "m.dat");
    const MacroTable t = shared.Snapshot();
    EXPECT_EQ(t.macroNum, c.macroNum) << c.value;
    EXPECT_EQ(t.selectedMacro, c.selected) << c.value;
    if (t.macroNum > 0) {
      EXPECT_EQ(t.records[static_cast<std::size_t>(t.macroNum - 1)], Numbered(t.macroNum - 1));
    }
  }
}

TEST_F(MacroStoreTest, DamagedRecordTextLoadsWhatItCan) {
  WriteFile(dir / "m.dat", "[Macros]\r\nmacroNum=2\r\n0=065000999\r\n1=\r\n");
  // This leaves old data in the records while none is in use, so the zeros expected below must
  // come from the load.
  Fill(0);
  store.LoadMacros(dir / "m.dat");
  const MacroTable t = shared.Snapshot();
  EXPECT_EQ(MacroName(t.records[0]).substr(0, 1), u"A");
  // The group 999 gives the low byte 231, and the text ends before the high byte, which stays 0.
  EXPECT_EQ(t.records[0].name[1], 231);
  EXPECT_EQ(t.records[0].eventCount, 0);
  EXPECT_EQ(t.records[1], MacroRecord{});  // an empty value is an all-zero record
}

TEST_F(MacroStoreTest, MissingFileShowsTheMessageAndEmptiesTheList) {
  Fill(4);
  store.LoadMacros(dir / "nowhere.dat");
  // The message names the file first and its folder on a line of its own.
  EXPECT_EQ(messages, (std::vector<std::string>{"找不到配置文件\nnowhere.dat\n" + dir.path().string()}));
  EXPECT_EQ(shared.Snapshot().macroNum, 0);
  EXPECT_EQ(shared.Snapshot().records[2], Numbered(2));  // free slots keep their data
}

TEST_F(MacroStoreTest, ExportThenImportReproducesTheRecordsInUse) {
  Fill(2);
  ASSERT_TRUE(store.ExportMacros(dir / "out.dat"));
  shared.Update([](MacroTable& table) { table = MacroTable{}; });
  store.ImportMacros(dir / "out.dat");
  // The refill happens although advancedPage is false here, so an import does not depend on that
  // page being shown.
  EXPECT_EQ(refills, 1);
  EXPECT_EQ(shared.Snapshot().macroNum, 2);
  EXPECT_EQ(shared.Snapshot().records[1], Numbered(1));
  EXPECT_FALSE(std::filesystem::exists(store.macroFile()));  // import never writes Macro.dat
}

// Walks one table through edits, saves and imports. What counts is whether the macros in use equal
// those in Macro.dat, not whether something was done since the last save, so reloading or
// importing equal macros clears the state again.
TEST_F(MacroStoreTest, UnsavedChangesUntilMacroDatHoldsTheMacrosInUse) {
  Fill(2);
  ASSERT_TRUE(store.SaveMacroFile());
  EXPECT_FALSE(store.UnsavedChanges());
  shared.Update([](MacroTable& table) { table.selectedMacro = 1; });  // choosing a macro changes nothing
  EXPECT_FALSE(store.UnsavedChanges());
  shared.Update([](MacroTable& table) { table.records[1].delayAfter[0] = 7; });
  EXPECT_TRUE(store.UnsavedChanges());
  store.LoadMacros(store.macroFile());
  EXPECT_FALSE(store.UnsavedChanges());
  shared.Update([](MacroTable& table) { table.macroNum = 1; });  // a deleted macro
  EXPECT_TRUE(store.UnsavedChanges());
  ASSERT_TRUE(store.ExportMacros(dir / "out.dat"));
  EXPECT_TRUE(store.UnsavedChanges());  // an export is no save of Macro.dat
  ASSERT_TRUE(store.SaveMacroFile());
  store.ImportMacros(dir / "out.dat");
  EXPECT_FALSE(store.UnsavedChanges());  // the same macros as Macro.dat holds
  Fill(3);
  ASSERT_TRUE(store.ExportMacros(dir / "three.dat"));
  // Three macros are now in use while Macro.dat holds one, and importing does not make the
  // imported file the new point of comparison.
  store.ImportMacros(dir / "three.dat");
  EXPECT_TRUE(store.UnsavedChanges());
}

TEST_F(MacroStoreTest, ResetLoadsTheDefaultsAndSavesThem) {
  // The folder must exist before the export, since saving does not create missing folders.
  std::filesystem::create_directories(dir / "skins");
  Fill(1);
  store.ExportMacros(dir / "skins" / "defMacro.dat");
  // Five macros replace the one just exported, so a count of 1 after the reset can only come from
  // the default set.
  Fill(5);
  advancedPage = true;
  store.ResetMacros();
  EXPECT_EQ(refills, 1);
  EXPECT_EQ(shared.Snapshot().macroNum, 1);
  EXPECT_EQ(ini::ReadString(store.macroFile(), "Macros", "macroNum", 3), "1");

  // Without the default set: the message, an empty list, and a Macro.dat
  // saying so.
  std::filesystem::remove(dir / "skins" / "defMacro.dat");
  advancedPage = false;
  store.ResetMacros();
  EXPECT_EQ(messages, (std::vector<std::string>{FileMissingMessage(dir / "skins" / "defMacro.dat")}));
  EXPECT_EQ(refills, 1);
  EXPECT_EQ(ini::ReadString(store.macroFile(), "Macros", "macroNum", 3), "0");
}

// A Macro.dat far larger than any macro table (here 128 MB, sparse) is not
// read: one clear message, the table as it was, the file untouched.
TEST_F(MacroStoreTest, AHugeFileIsRefusedAndLeftAsItIs) {
  Fill(3);
  const auto file = store.macroFile();
  // The file says 1 while the table has 3, so reading it would show in macroNum. Unlike a missing
  // file, a refused one does not empty the list.
  WriteFile(file, "[Macros]\r\nmacroNum=1\r\n");
  std::filesystem::resize_file(file, std::uintmax_t{128} << 20);
  // Taken after the resize, so that only a write by the store could change it.
  const auto written = std::filesystem::last_write_time(file);
  store.LoadMacros(file);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], FileTooLargeMessage(file, std::uintmax_t{128} << 20, kMaxMacroFileBytes));
  EXPECT_EQ(shared.Snapshot().macroNum, 3);
  EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t{128} << 20);
  EXPECT_EQ(std::filesystem::last_write_time(file), written);
}

// An import of a FIFO (which would hold the window until someone wrote into
// it) or of /dev/zero (which never ends) is refused at once with a message;
// the table stays as it was.
TEST_F(MacroStoreTest, AFifoOrADeviceIsRefusedWithoutBeingRead) {
  Fill(3);
  const auto fifo = dir / "fifo.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Nothing ever writes to the FIFO, so a store that tried to read it would hang the test instead
  // of failing a check.
  for (const std::filesystem::path& file : {fifo, std::filesystem::path("/dev/zero")}) {
    messages.clear();
    store.ImportMacros(file);
    EXPECT_EQ(messages, (std::vector<std::string>{FileUnreadableMessage(file, "not a regular file")}));
    EXPECT_EQ(shared.Snapshot().macroNum, 3);
  }
}

// Every save of macros is the user's own doing: a failure is shown.
TEST_F(MacroStoreTest, AFailedSaveIsShownWithTheFileAndTheReason) {
  Fill(1);
  const auto file = dir / "no-such-folder" / "out.dat";
  const SaveResult saved = store.ExportMacros(file);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().find(file.string()), std::string::npos);
  // The caller gets the failure as a result and the user sees the same failure as a single
  // message.
  EXPECT_EQ(messages, std::vector<std::string>{SaveFailedMessage(saved)});
}

}  // namespace
}  // namespace velmora

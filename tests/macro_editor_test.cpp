#include "macros/macro_editor.h"

#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "tests/fake_macro_controls.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

using testing::FakeMacroControls;

// Builds a record whose waits differ by position: event 0 gets 100, event 1 gets 101, and so on. A
// test can therefore tell whether a wait moved together with its event.
MacroRecord Named(std::u16string_view name, std::vector<MacroEvent> events = {}) {
  MacroRecord r;
  SetMacroName(r, name);
  r.repeatCount = 1;
  r.eventCount = static_cast<uint8_t>(events.size());
  for (std::size_t k = 0; k < events.size(); ++k) {
    r.events[k] = events[k];
    r.delayAfter[k] = static_cast<uint16_t>(100 + k);
  }
  return r;
}

class MacroEditorTest : public ::testing::Test {
 protected:
  MacroEditorTest()
      : store(dir / "Macro.dat", dir / "defMacro.dat", shared, testing::TestFiles()),
        editor(shared, store, controls) {}

  // Overwrites only the first records.size() slots; later slots keep their old content, and
  // macroNum marks them as unused. The list is filled after Update returns, which also shows the
  // events of the selected macro.
  void Load(std::vector<MacroRecord> records, int selected = 0) {
    shared.Update([&](MacroTable& table) {
      for (std::size_t i = 0; i < records.size(); ++i) table.records[i] = records[i];
      table.macroNum = static_cast<int16_t>(records.size());
      table.selectedMacro = selected;
    });
    editor.FillMacroList();
  }
  // Returns a copy, so a reference bound to the result keeps its values but does not follow later
  // edits; call it again after changing the table.
  MacroRecord Record(int i) const { return shared.Snapshot().records[static_cast<std::size_t>(i)]; }
  // A right-click on line `line` of the event list, then a menu command.
  void Command(int line, int command) {
    editor.RightButtonReleased(line, true);
    editor.MenuCommand(command);
  }

  // Declaration order matters: dir must exist before store gets its paths, and shared, store and
  // controls before editor, which is handed all three.
  testing::TempDir dir;
  MacroModel shared;
  MacroStore store;
  FakeMacroControls controls;
  MacroEditor editor;
};

TEST_F(MacroEditorTest, AddMacroAppendsANewNameAndRefusesTheThirteenth) {
  for (int i = 0; i < 12; ++i) {
    controls.nameText = "m" + std::to_string(i);
    editor.AddMacro();
  }
  EXPECT_EQ(shared.Snapshot().macroNum, 12);
  EXPECT_EQ(controls.macroLines.size(), 12u);
  EXPECT_EQ(controls.macroSelection, 11);
  EXPECT_EQ(MacroName(Record(11)), u"m11");
  EXPECT_EQ(Record(11).repeatCount, 1);

  // With twelve macros the table is full: nothing is stored or listed, and focus goes to the macro
  // list.
  controls.nameText = "thirteenth";
  editor.AddMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 12);
  EXPECT_EQ(controls.macroLines.size(), 12u);
  EXPECT_EQ(controls.focus, "macros");
}

TEST_F(MacroEditorTest, AddingAnExistingNameSelectsItAndShowsItsEvents) {
  // Starts on b, whose press, wait and release make three lines, so the switch to a's single line
  // proves that the event list was refilled.
  Load({Named(u"a", {{65, 1}}), Named(u"b", {{66, 1}, {66, 2}})}, 1);
  ASSERT_EQ(controls.eventLines.size(), 3u);
  controls.nameText = "a";
  editor.AddMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 2);
  EXPECT_EQ(controls.macroLines.size(), 2u);
  EXPECT_EQ(controls.macroSelection, 0);
  EXPECT_EQ(shared.Snapshot().selectedMacro, 0);
  EXPECT_EQ(controls.eventLines.size(), 1u);  // a's line
  EXPECT_EQ(editor.pressLines(), 1);
  EXPECT_EQ(editor.releaseLines(), 0);

  controls.nameText = "";
  editor.AddMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 2);
}

// The 26 letters are cut after "s", the nineteenth. The lookup for duplicates has to compare the
// cut form, or the full text would never match the stored name.
TEST_F(MacroEditorTest, ALongNameIsCutToNineteenCharactersInRecordAndList) {
  controls.nameText = "abcdefghijklmnopqrstuvwxyz";
  editor.AddMacro();
  EXPECT_EQ(MacroName(Record(0)), u"abcdefghijklmnopqrs");
  EXPECT_EQ(controls.macroLines.at(0), "abcdefghijklmnopqrs");
  // The same long text again finds the cut name instead of adding a twin.
  editor.AddMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 1);
}

TEST_F(MacroEditorTest, DeletingTheFirstOfThreeSelectsTheNewFirst) {
  Load({Named(u"a", {{65, 1}}), Named(u"b", {{66, 1}, {66, 2}}), Named(u"c")});
  controls.SelectMacroLine(0);
  editor.DeleteMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 2);
  // The records behind the deleted one move down a slot, so b becomes 0 and c becomes 1.
  EXPECT_EQ(controls.macroLines, (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(controls.macroSelection, 0);
  EXPECT_EQ(shared.Snapshot().selectedMacro, 0);
  EXPECT_EQ(controls.nameText, "b");
  EXPECT_EQ(controls.eventLines, (std::vector<std::string>{"[↓]B", "    100ms", "[↑]B"}));
  // The old last slot is free now; it keeps its name but is reset.
  EXPECT_EQ(MacroName(Record(2)), u"c");
  // The two are equal because c was loaded with no events and a repeat count of 1, the same state
  // the freed slot is reset to.
  EXPECT_EQ(Record(1), Record(2));
}

TEST_F(MacroEditorTest, DeletingTheLastMacroEmptiesTheBoxes) {
  Load({Named(u"a", {{65, 1}})});
  // Values other than the defaults, so that the reset to "1" and disabled is visible.
  controls.repeatText = "7";
  controls.repeatEnabled = true;
  editor.DeleteMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 0);
  EXPECT_TRUE(controls.macroLines.empty());
  EXPECT_EQ(controls.nameText, "");
  EXPECT_EQ(controls.repeatText, "1");
  EXPECT_FALSE(controls.repeatEnabled);
  EXPECT_TRUE(controls.eventLines.empty());
  editor.DeleteMacro();  // nothing left: nothing happens
  EXPECT_EQ(shared.Snapshot().macroNum, 0);
}

TEST_F(MacroEditorTest, DeleteMacroIsRefusedWhileRecordingOrWithoutSelection) {
  Load({Named(u"a"), Named(u"b")});
  editor.SetRecording(true);
  editor.DeleteMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 2);
  editor.SetRecording(false);
  // Load left the table's selectedMacro at 0, so it is the list's own selection of -1 that stops
  // the deletion.
  controls.macroSelection = -1;
  editor.DeleteMacro();
  EXPECT_EQ(shared.Snapshot().macroNum, 2);
}

TEST_F(MacroEditorTest, SaveRepeatCountBoundsTheValueAndWritesTheFile) {
  Load({Named(u"a")});
  // Leading blanks are skipped and reading stops at the first other character, so "  42x" gives
  // 42. A value within 1 to 65535 leaves the typed text alone; one outside is bounded and the box
  // rewritten. The eleven-digit case exceeds 32 bits and must end at the upper bound instead of
  // wrapping.
  const struct {
    const char* typed;
    int stored;
    const char* shown;
  } cases[] = {{"0", 1, "1"},
               {"", 1, "1"},
               {"-5", 1, "1"},
               {"  42x", 42, "  42x"},
               {"65535", 65535, "65535"},
               {"65536", 65535, "65535"},
               {"99999999999", 65535, "65535"}};
  for (const auto& c : cases) {
    controls.repeatText = c.typed;
    editor.SaveRepeatCount();
    EXPECT_EQ(Record(0).repeatCount, c.stored) << c.typed;
    EXPECT_EQ(controls.repeatText, c.shown) << c.typed;
  }
  EXPECT_EQ(Record(0).repeatMode, 0);
  // Reading the file into a fresh table proves the count reached the disk, not just the model;
  // 65535 is what the last case stored.
  const ini::Document saved = ini::Document::Load(dir / "Macro.dat");
  MacroTable reread;
  ReadMacroDocument(saved, reread);
  EXPECT_EQ(reread.records[0].repeatCount, 65535);
}

TEST_F(MacroEditorTest, ToggleRepeatModeShowsTheCountOnlyWhenOn) {
  MacroRecord damaged = Named(u"a", {{65, 1}});
  // A mode other than 0 and 1 is shown like off: the box reads "1" and is disabled although 9 is
  // stored. The count itself survives both toggles and reappears once the mode is 1.
  damaged.repeatMode = 2;
  damaged.repeatCount = 9;
  Load({damaged});
  EXPECT_EQ(controls.repeatText, "1");
  EXPECT_FALSE(controls.repeatEnabled);
  editor.ToggleRepeatMode();  // 2 counts as on, so it turns off
  EXPECT_EQ(Record(0).repeatMode, 0);
  editor.ToggleRepeatMode();
  EXPECT_EQ(Record(0).repeatMode, 1);
  EXPECT_EQ(controls.repeatText, "9");
  EXPECT_TRUE(controls.repeatEnabled);
  EXPECT_GT(controls.redraws, 0);
}

TEST_F(MacroEditorTest, FillEventListCountsPressesAndReleasesAndSelectsTheRememberedLine) {
  // Five events give 2*5-1 = 9 lines, the last event at index 8. Its action 0 is neither press (1)
  // nor release (2), so it is drawn without an arrow and left out of both counters, which stay at
  // 2.
  Load({Named(u"a", {{160, 1}, {65, 1}, {65, 2}, {160, 2}, {65, 0}})});
  editor.SetRememberedLine(2);
  editor.FillEventList(0);
  EXPECT_EQ(controls.eventLines.size(), 9u);
  EXPECT_EQ(controls.eventLines[0], "[↓]LSHIFT");
  EXPECT_EQ(controls.eventLines[1], "    100ms");
  EXPECT_EQ(controls.eventLines[8], "A");
  EXPECT_EQ(editor.pressLines(), 2);
  EXPECT_EQ(editor.releaseLines(), 2);
  EXPECT_EQ(controls.eventSelection, 2);
}

TEST_F(MacroEditorTest, RightClickPicksTheLineAndOffersTheMenu) {
  Load({Named(u"a", {{65, 1}, {65, 2}})});
  EXPECT_EQ(MacroEditor::LineAt(16, 0, 140, 100), 2);
  EXPECT_EQ(MacroEditor::LineAt(16, 3, 100, 100), 3);
  EXPECT_EQ(MacroEditor::LineAt(0, 3, 500, 100), 0);

  EXPECT_TRUE(editor.RightButtonReleased(1, true));
  EXPECT_EQ(editor.rememberedLine(), 1);
  EXPECT_EQ(editor.menuEvent(), 0);
  EXPECT_EQ(editor.menuLineCount(), 3);
  EXPECT_EQ(editor.menuMacro(), 0);
  EXPECT_FALSE(editor.RightButtonReleased(3, true));  // below the last line
  EXPECT_EQ(editor.menuEvent(), 0);                   // no selection gives event 0
  EXPECT_FALSE(editor.RightButtonReleased(1, false));
}

TEST_F(MacroEditorTest, InsertAfterIntoAnEmptyListCreatesOneEvent) {
  Load({Named(u"a")});
  EXPECT_TRUE(editor.RightButtonReleased(5, true));  // anywhere over an empty list
  editor.MenuCommand(kCmdAfterLeftPress);
  ASSERT_EQ(Record(0).eventCount, 1);
  EXPECT_EQ(Record(0).events[0], (MacroEvent{240, 1}));
  EXPECT_EQ(Record(0).delayAfter[0], 30);
  // The inserted event has a stored wait of 30, but as the last event it shows no wait line.
  EXPECT_EQ(controls.eventLines, (std::vector<std::string>{"[↓]Left_Key"}));
  EXPECT_EQ(editor.rememberedLine(), 0);
  EXPECT_EQ(controls.eventSelection, 0);
}

TEST_F(MacroEditorTest, InsertCommandsPlaceTheirButtonBeforeOrAfter) {
  const struct {
    int command;
    int line;
    int position;
    MacroEvent event;
  } cases[] = {
      {32802, 0, 0, {240, 1}}, {32803, 2, 1, {240, 2}}, {32804, 1, 0, {241, 1}}, {32805, 0, 0, {241, 2}},
      {32806, 2, 1, {242, 1}}, {32807, 2, 1, {242, 2}}, {32809, 0, 1, {240, 1}}, {32810, 1, 1, {240, 2}},
      {32811, 2, 2, {241, 1}}, {32812, 2, 2, {241, 2}}, {32813, 0, 1, {242, 1}}, {32814, 1, 1, {242, 2}},
  };
  for (const auto& c : cases) {
    Load({Named(u"a", {{65, 1}, {65, 2}})});
    editor.SetRememberedLine(0);
    Command(c.line, c.command);
    const MacroRecord& r = Record(0);
    ASSERT_EQ(r.eventCount, 3) << c.command;
    EXPECT_EQ(r.events[static_cast<std::size_t>(c.position)], c.event) << c.command;
    EXPECT_EQ(r.delayAfter[static_cast<std::size_t>(c.position)], 30) << c.command;
    // The events around it keep their own waits.
    const std::size_t other = c.position == 0 ? 1 : 0;
    EXPECT_EQ(r.events[other], (MacroEvent{65, 1})) << c.command;
    EXPECT_EQ(r.delayAfter[other], 100) << c.command;
    // One more event adds two lines, itself and a wait, so the remembered line moves by two.
    EXPECT_EQ(editor.rememberedLine(), c.line + 2) << c.command;
  }
}

TEST_F(MacroEditorTest, TheTwoHundredFiftyFifthEventIsRefused) {
  // 254 events is the most a macro takes: a further insert only shows the message, while going
  // from 253 to 254 still works and adds no second message.
  MacroRecord full = Named(u"a");
  full.eventCount = 254;
  Load({full});
  const MacroRecord before = Record(0);
  Command(0, kCmdBeforeLeftPress);
  EXPECT_EQ(controls.messages, (std::vector<std::string>{"Overflow!!!"}));
  EXPECT_EQ(Record(0), before);

  shared.Update([](MacroTable& table) { table.records[0].eventCount = 253; });
  Command(0, kCmdBeforeLeftPress);
  EXPECT_EQ(Record(0).eventCount, 254);
  EXPECT_EQ(controls.messages.size(), 1u);
}

TEST_F(MacroEditorTest, APositionPastTheMacroIsPutAtItsEnd) {
  Load({Named(u"a", {{65, 1}}), Named(u"b", {{66, 1}, {66, 2}, {67, 1}})}, 1);
  controls.SelectMacroLine(0);  // the list still shows b's five lines
  Command(4, kCmdAfterLeftPress);
  ASSERT_EQ(Record(0).eventCount, 2);
  EXPECT_EQ(Record(0).events[1], (MacroEvent{240, 1}));
}

TEST_F(MacroEditorTest, CommandsWithoutAMacroOrWhileRecordingDoNothing) {
  editor.RightButtonReleased(0, true);
  EXPECT_EQ(editor.menuMacro(), -1);
  const MacroTable before = shared.Snapshot();
  // The result tells whether the command is known, not whether it changed something: these return
  // true even without a macro, while 32808 returns false.
  for (int command : {32802, 32809, 32781, 32780}) EXPECT_TRUE(editor.MenuCommand(command));
  EXPECT_EQ(shared.Snapshot().records, before.records);
  EXPECT_FALSE(editor.MenuCommand(32808));

  Load({Named(u"a", {{65, 1}})});
  editor.RightButtonReleased(0, true);
  // Recording starts after the right-click, so the refusal has to come from MenuCommand itself.
  editor.SetRecording(true);
  editor.MenuCommand(kCmdAfterLeftPress);
  editor.MenuCommand(kCmdDeleteEvent);
  EXPECT_EQ(Record(0).eventCount, 1);
}

TEST_F(MacroEditorTest, DeleteEventTakesItsWaitAlong) {
  Load({Named(u"a", {{65, 1}, {66, 1}, {67, 1}})});
  // Event 1 goes with its wait of 101; the third event moves to index 1 and keeps its 102.
  Command(2, kCmdDeleteEvent);  // event 1
  const MacroRecord& r = Record(0);
  ASSERT_EQ(r.eventCount, 2);
  EXPECT_EQ(r.events[0], (MacroEvent{65, 1}));
  EXPECT_EQ(r.delayAfter[0], 100);
  EXPECT_EQ(r.events[1], (MacroEvent{67, 1}));
  EXPECT_EQ(r.delayAfter[1], 102);
  EXPECT_EQ(editor.rememberedLine(), 0);
  EXPECT_EQ(controls.eventLines.size(), 3u);
}

TEST_F(MacroEditorTest, DeletingTheOnlyEventLeavesAnEmptyList) {
  Load({Named(u"a", {{65, 1}})});
  Command(0, kCmdDeleteEvent);
  EXPECT_EQ(Record(0).eventCount, 0);
  EXPECT_TRUE(controls.eventLines.empty());
  // Deleting from an empty list must leave the count at 0 rather than take it below.
  Command(0, kCmdDeleteEvent);
  EXPECT_EQ(Record(0).eventCount, 0);
  EXPECT_EQ(editor.rememberedLine(), 0);
}

TEST_F(MacroEditorTest, ModifyDelayOpensTheEditorOnWaitLinesOnly) {
  Load({Named(u"a", {{65, 1}, {65, 2}})});
  Command(0, kCmdModifyDelay);
  EXPECT_EQ(controls.editorOpened, 0);
  Command(1, kCmdModifyDelay);
  EXPECT_EQ(controls.editorOpened, 1);
  editor.SetRecording(true);
  Command(1, kCmdModifyDelay);
  EXPECT_EQ(controls.editorOpened, 1);
}

TEST_F(MacroEditorTest, DelayEditedStoresTheTypedWait) {
  // Parsed like the repeat count, but the lower bound is 0, so "abc" and "-40" store no wait. The
  // list's own form, "    250ms", must read back as 250, since the editor starts from such text.
  const struct {
    const char* typed;
    uint16_t stored;
  } cases[] = {{"250", 250}, {"    250ms", 250}, {"12ms34", 12}, {"abc", 0},
               {"-40", 0},   {"70000", 65535},   {"", 0},        {"  65535ms", 65535}};
  for (const auto& c : cases) {
    Load({Named(u"a", {{65, 1}, {65, 2}})});
    Command(1, kCmdModifyDelay);
    controls.eventLines[1] = c.typed;  // what the in-place editor left in the line
    editor.DelayEdited();
    EXPECT_EQ(Record(0).delayAfter[0], c.stored) << c.typed;
    EXPECT_EQ(controls.eventLines[1], "    " + std::to_string(c.stored) + "ms") << c.typed;
    EXPECT_EQ(controls.eventSelection, 1) << c.typed;
  }
}

TEST_F(MacroEditorTest, AnEditEndingOnAnEventLineStoresNothing) {
  Load({Named(u"a", {{65, 1}, {65, 2}})});
  editor.RightButtonReleased(0, true);
  controls.eventLines[0] = "5";  // the list's editor opened by Ctrl+A on the event line
  editor.DelayEdited();
  EXPECT_EQ(Record(0).delayAfter[0], 100);
  EXPECT_EQ(controls.eventLines[0], "[↓]A");
}

}  // namespace
}  // namespace velmora

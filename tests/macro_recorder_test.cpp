/*
 * Drives a MacroRecorder with hand-made key messages and a hand-set clock, then reads back the
 * stored record and the simulated controls. One toggle starts recording into the macro selected in
 * the list, and the next one ends it. In between, accepted presses and releases turn up both as
 * lines in the controls and as events in the shared table. Time moves only when a test changes the
 * clock, so the expected waits are exact.
 */
#include "macros/macro_recorder.h"

#include <gtest/gtest.h>

#include "tests/fake_macro_controls.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

using testing::FakeMacroControls;

constexpr int kA = 65;
constexpr int kB = 66;
constexpr int kLShift = 160;

class MacroRecorderTest : public ::testing::Test {
 protected:
  MacroRecorderTest()
      : store(dir / "Macro.dat", dir / "defMacro.dat", shared, testing::TestFiles()),
        editor(shared, store, controls),
        recorder(shared, editor,
                 {[this] { ++captureStarts; }, [this] { ++captureStops; }, [this] { return clock; }}) {
    for (const char* name : {"first", "second"}) {
      controls.nameText = name;
      editor.AddMacro();
    }
    controls.SelectMacroLine(0);
  }

  void Down(int key) { recorder.PreTranslateKey(key, KeyDirection::kPress); }
  void Up(int key) { recorder.PreTranslateKey(key, KeyDirection::kRelease); }
  // Returns a copy, so a record already read does not follow later updates. Tests that bind it to
  // a const reference keep that copy alive for the rest of their scope.
  MacroRecord Record(int i) const { return shared.Snapshot().records[static_cast<std::size_t>(i)]; }

  testing::TempDir dir;
  // Members are built in declaration order, and the store, editor and recorder are built from
  // members above them, so this order has to stay.
  MacroModel shared;
  MacroStore store;
  FakeMacroControls controls;
  MacroEditor editor;
  int captureStarts = 0;
  int captureStops = 0;
  int64_t clock = 1000;
  MacroRecorder recorder;
};

TEST_F(MacroRecorderTest, PressAndReleaseGiveTwoEventsWithTheMeasuredWait) {
  controls.SelectMacroLine(1);
  recorder.ToggleRecording();
  EXPECT_TRUE(recorder.recording());
  EXPECT_TRUE(editor.recording());
  EXPECT_EQ(captureStarts, 1);
  Down(kA);
  clock += 125;
  Up(kA);
  EXPECT_EQ(controls.eventLines, (std::vector<std::string>{"[↓]A", "    125ms", "[↑]A"}));
  EXPECT_EQ(controls.eventSelection, 2);  // the newest line while recording
  EXPECT_EQ(editor.pressLines(), 1);
  EXPECT_EQ(editor.releaseLines(), 1);
  recorder.ToggleRecording();
  EXPECT_FALSE(recorder.recording());
  EXPECT_EQ(captureStops, 1);
  const MacroRecord& r = Record(1);
  EXPECT_EQ(r.eventCount, 2);
  EXPECT_EQ(r.events[0], (MacroEvent{kA, 1}));
  EXPECT_EQ(r.events[1], (MacroEvent{kA, 2}));
  EXPECT_EQ(r.delayAfter[0], 125);
  // No event follows the last one, so there is no measured wait and it gets 30. A recording of a
  // single event ends with 0 instead, as the single-press test below shows.
  EXPECT_EQ(r.delayAfter[1], 30);
  EXPECT_EQ(MacroName(r), u"second");
}

TEST_F(MacroRecorderTest, ShiftAAndAHeldKeyRecordEachPressOnce) {
  recorder.ToggleRecording();
  Down(kLShift);
  for (int i = 0; i < 5; ++i) Down(kLShift);  // auto-repeat
  Down(kA);
  Down(kA);
  Up(kA);
  Up(kLShift);
  recorder.ToggleRecording();
  const MacroRecord& r = Record(0);
  ASSERT_EQ(r.eventCount, 4);
  EXPECT_EQ(r.events[0], (MacroEvent{kLShift, 1}));
  EXPECT_EQ(r.events[1], (MacroEvent{kA, 1}));
  EXPECT_EQ(r.events[2], (MacroEvent{kA, 2}));
  EXPECT_EQ(r.events[3], (MacroEvent{kLShift, 2}));
}

TEST_F(MacroRecorderTest, StartingClearsTheRecordButKeepsTheName) {
  shared.Update([](MacroTable& table) {
    MacroRecord& r = table.records[0];
    r.eventCount = 3;
    r.events[0] = {kB, 1};
    r.repeatMode = 1;
    r.repeatCount = 9;
  });
  controls.repeatText = "9";
  controls.repeatEnabled = true;
  controls.eventLines = {"x"};
  controls.SelectMacroLine(0);
  // Recording is only started, not ended, before the checks: the old events and repeat settings
  // are cleared at the start.
  recorder.ToggleRecording();
  const MacroRecord r = Record(0);
  EXPECT_EQ(r.eventCount, 0);
  EXPECT_EQ(r.events[0], (MacroEvent{}));
  EXPECT_EQ(r.repeatMode, 0);
  EXPECT_EQ(r.repeatCount, 1);
  EXPECT_EQ(MacroName(r), u"first");
  EXPECT_EQ(controls.repeatText, "1");
  EXPECT_FALSE(controls.repeatEnabled);
  EXPECT_TRUE(controls.eventLines.empty());
  EXPECT_EQ(controls.focus, "events");
}

TEST_F(MacroRecorderTest, NothingStartsWithAnEmptyMacroList) {
  // Only the list control is emptied; the shared table still holds both macros. The refusal
  // therefore follows what the list shows.
  controls.macroLines.clear();
  recorder.ToggleRecording();
  EXPECT_FALSE(recorder.recording());
  EXPECT_EQ(captureStarts, 0);
}

TEST_F(MacroRecorderTest, AReleaseOfAKeyHeldBeforeIsIgnoredAndASinglePressHasNoWait) {
  recorder.ToggleRecording();
  // No press of this key was recorded, so its release has no partner and is dropped.
  Up(kB);
  Down(kA);
  recorder.ToggleRecording();
  const MacroRecord& r = Record(0);
  ASSERT_EQ(r.eventCount, 1);
  EXPECT_EQ(r.events[0], (MacroEvent{kA, 1}));
  EXPECT_EQ(r.delayAfter[0], 0);
}

TEST_F(MacroRecorderTest, TheLastKeyMessageSurvivesIntoTheNextRecording) {
  recorder.ToggleRecording();
  Down(kA);
  // A's press is the last message here, with no release after it, and the next recording still
  // compares against it.
  recorder.ToggleRecording();
  recorder.ToggleRecording();
  Down(kA);  // still the previous recording's repeating key
  Down(kB);
  recorder.ToggleRecording();
  ASSERT_EQ(Record(0).eventCount, 1);
  EXPECT_EQ(Record(0).events[0], (MacroEvent{kB, 1}));
}

TEST_F(MacroRecorderTest, AltReturnIsRecordedAndPassedOnWhilePlainReturnIsSwallowed) {
  recorder.ToggleRecording();
  EXPECT_TRUE(recorder.PreTranslateKey(13, KeyDirection::kPress));
  Up(13);
  Down(0x12);
  EXPECT_FALSE(recorder.PreTranslateKey(13, KeyDirection::kPress));
  Up(13);
  Up(0x12);
  EXPECT_TRUE(recorder.PreTranslateKey(13, KeyDirection::kPress));  // Alt is up again
  // Three events for Return and Alt's own press come before the last three: 2 for the first tap, 4
  // for Alt and the Return inside it, 1 for the final press, 7 in all.
  EXPECT_EQ(recorder.recordedCount(), 7);
  // Recording is still on, so this also shows that events reach the shared table as they happen,
  // not at the end.
  EXPECT_EQ(Record(0).events[2], (MacroEvent{0x12, 1}));
  EXPECT_EQ(Record(0).events[3], (MacroEvent{13, 1}));
}

TEST_F(MacroRecorderTest, PressesStopAt108WhileReleasesGoOnTo216) {
  recorder.ToggleRecording();
  // 100 taps, then 8 presses held with a ninth refused by the limit.
  for (int i = 0; i < 100; ++i) {
    Down(kA + i % 2);
    Up(kA + i % 2);
  }
  // Eight held keys stay under the limit of nine tested below, so the next press can only be
  // refused by the press limit. The count is 100 + 8 = 108 presses and 200 + 8 = 208 events.
  for (int key = 1; key <= 8; ++key) Down(key);
  ASSERT_EQ(editor.pressLines(), 108);
  Down(kA);
  EXPECT_EQ(recorder.recordedCount(), 208);
  EXPECT_TRUE(recorder.PreTranslateKey(27, KeyDirection::kPress));  // neither recorded nor acted on
  EXPECT_TRUE(recorder.PreTranslateKey(13, KeyDirection::kPress));
  // Releases of recorded presses are still taken after the press limit, so no key is left down in
  // the macro: 208 + 8 = 216.
  for (int key = 1; key <= 8; ++key) Up(key);
  EXPECT_EQ(recorder.recordedCount(), 216);
  recorder.ToggleRecording();
  EXPECT_EQ(Record(0).eventCount, 216);
  EXPECT_EQ(Record(0).events[215], (MacroEvent{8, 2}));
}

TEST_F(MacroRecorderTest, NothingIsRecordedAfter216Events) {
  recorder.ToggleRecording();
  for (int i = 0; i < 120; ++i) {  // 108 taps fill the presses; 216 events in all
    Down(kA + i % 2);
    Up(kA + i % 2);
  }
  EXPECT_EQ(recorder.recordedCount(), 216);
  // 216 event lines with a wait line between each two neighbours: 216 + 215 = 431.
  EXPECT_EQ(controls.eventLines.size(), 431u);
  recorder.ToggleRecording();
  EXPECT_EQ(Record(0).eventCount, 216);
}

TEST_F(MacroRecorderTest, NineHeldKeysStopFurtherPresses) {
  recorder.ToggleRecording();
  for (int key = 1; key <= 10; ++key) Down(key);
  EXPECT_EQ(recorder.recordedCount(), 9);
  // Key 10 was refused on the way down, so its release is ignored too and 9 + 9 = 18 events
  // remain. With the keys up again, the next press is accepted.
  for (int key = 1; key <= 10; ++key) Up(key);
  EXPECT_EQ(recorder.recordedCount(), 18);
  Down(kA);
  EXPECT_EQ(recorder.recordedCount(), 19);
}

TEST_F(MacroRecorderTest, ElapsedMsWrapsAtMidnightAndStopsAt65535) {
  const struct {
    int64_t from;
    int64_t to;
    int elapsed;
  } cases[] = {{1000, 1250, 250},
               {1000, 1000 + 70'000, 65535},
               {kMsPerDay - 100, 200, 300},
               {5000, 5000, 0},
               {0, 65535, 65535}};
  for (const auto& c : cases) {
    clock = c.from;
    // The result is dropped on purpose: each call measures from the previous one, so this one sets
    // the starting time.
    recorder.ElapsedMs();
    clock = c.to;
    EXPECT_EQ(recorder.ElapsedMs(), c.elapsed) << c.from << " -> " << c.to;
  }
}

TEST_F(MacroRecorderTest, WaitsAcrossMidnightAndOverSeventySecondsAreStored) {
  recorder.ToggleRecording();
  // The jump from 1000 to this time comes before the first event, so it is stored as no wait. The
  // first stored wait is 40 ms before midnight plus 60 after it.
  clock = kMsPerDay - 40;
  Down(kA);
  clock = 60;
  Up(kA);
  clock += 70'000;
  Down(kB);
  recorder.ToggleRecording();
  EXPECT_EQ(Record(0).delayAfter[0], 100);
  EXPECT_EQ(Record(0).delayAfter[1], 65535);
  EXPECT_EQ(Record(0).delayAfter[2], 30);
}

// Direction matters for 27 and 13, whose releases pass, but not for 121, which is consumed both
// ways.
TEST(FinalFilter, ConsumesPlainEscapeReturnAndAnyF10Only) {
  constexpr KeyDirection kPress = KeyDirection::kPress;
  constexpr KeyDirection kRelease = KeyDirection::kRelease;
  const struct {
    KeyDirection direction;
    int key;
    bool altHeld;
    bool consumed;
  } cases[] = {
      {kPress, 27, false, true},
      {kPress, 13, false, true},
      {kRelease, 27, false, false},
      {kRelease, 13, false, false},
      {kPress, 121, false, true},
      {kRelease, 121, false, true},
      {kPress, 65, false, false},
      {kRelease, 65, false, false},
      // With Alt held a key is a system key: only F10 is still swallowed.
      {kPress, 13, true, false},
      {kPress, 27, true, false},
      {kPress, 121, true, true},
      {kRelease, 121, true, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(FinalFilterConsumes(c.key, c.direction, c.altHeld), c.consumed)
        << (c.direction == kPress ? "press " : "release ") << c.key << (c.altHeld ? " with Alt" : "");
}

TEST(UtcClock, IsATimeOfDay) {
  const int64_t ms = UtcMsSinceMidnight();
  // The range matters to ElapsedMs, which takes a later time that is smaller than the earlier one
  // as a passed midnight.
  EXPECT_GE(ms, 0);
  EXPECT_LT(ms, kMsPerDay);
}

}  // namespace
}  // namespace velmora

#include "actions/action_executor.h"

#include <gtest/gtest.h>

#include "actions/macro_player.h"
#include "actions/virtual_keys.h"
#include "config/decimal.h"
#include "config/ini_file.h"
#include "tests/driver_rig.h"
#include "tests/warning_log.h"

namespace velmora {
namespace {

using testing::ConfigWithButtons;
using testing::DriverRig;
using testing::InputEvent;
using testing::RecordingInputSink;
using testing::WaitUntil;
using Bytes = std::vector<uint8_t>;
using std::chrono::milliseconds;

constexpr uint32_t kUp = kKeyEventKeyUp;
constexpr uint32_t kExt = kKeyEventExtended;

// Button 1 stays the left click; buttons 2..6 get the codes under test.
MouseConfig Buttons(int32_t b2, int32_t b3 = 3, int32_t b4 = 5, int32_t b5 = 4, int32_t b6 = 1) {
  return ConfigWithButtons({1, b2, b3, b4, b5, b6});
}

struct Running : DriverRig {
  explicit Running(const MouseConfig& config, int32_t slot = 1) {
    Configure(config, slot);
    StartThreads();
    ApplyAndHandOver();
    mouse->ClearFeatureReports();
  }
  std::size_t Reports() const { return mouse->featureReports().size(); }
  int32_t SavedLevel() const {
    return ParseDecimal(
        ini::ReadString(store.configFile(), SlotSection(State().currentSlot), "DPI_LEVEL", 5));
  }
};

TEST(NextDpiLevel, MovesOverTheEnabledLevels) {
  const std::array<bool, 4> l013 = {true, true, false, true};
  const std::array<bool, 4> only2 = {false, false, true, false};
  const std::array<bool, 4> none = {false, false, false, false};
  const struct {
    int32_t action, from;
    std::array<bool, 4> enabled;
    int32_t to;
  } cases[] = {
      {kDpiCycle, 1, l013, 3},
      {kDpiCycle, 3, l013, 0},
      {kDpiCycle, 0, l013, 1},
      {kDpiUp, 1, l013, 3},
      {kDpiUp, 3, l013, 3},
      {kDpiDown, 1, l013, 0},
      {kDpiDown, 0, l013, 0},
      {kDpiCycle, 2, only2, 2},
      {kDpiUp, 0, only2, 2},
      {kDpiCycle, 1, none, 1},
      {kDpiUp, 1, none, 1},
      {kDpiDown, 3, none, 3},
      {kDpiNone, 2, l013, 2},
      // Out of range: taken as the nearest level; unchanged when nothing fits.
      {kDpiDown, 9, l013, 1},
      {kDpiUp, -5, l013, 1},
      {kDpiUp, 9, l013, 9},
      {kDpiCycle, 9, l013, 0},
      {kDpiDown, -5, l013, -5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(NextDpiLevel(c.action, c.from, c.enabled), c.to) << "action " << c.action << " from " << c.from;
  }
}

TEST(NextSlot, WrapsAfterTheFifth) {
  const std::pair<int32_t, int32_t> cases[] = {{1, 2}, {4, 5}, {5, 1}, {6, 1}, {0, 1}, {-3, 1}, {400, 1}};
  for (const auto& [from, to] : cases) EXPECT_EQ(NextSlot(from), to) << from;
}

TEST(ActionExecutor, ResolutionButtonsStepOverTheEnabledLevels) {
  MouseConfig config = Buttons(6, 17, 18);  // button 2 cycle, 3 up, 4 down
  config.dpiEnabled = {true, true, false, true};
  config.dpiSteps = {1, 2, 4, 0};
  config.dpiLevel = 1;
  Running rig(config);

  // Each press sends the level with its step and the LED mode, and saves it.
  const struct {
    int button;
    int32_t level;
    uint8_t byte3;
  } presses[] = {
      {2, 3, 0x80}, {2, 0, 0x90}, {2, 1, 0xA0},  // cycle 1 -> 3 -> 0 -> 1
      {3, 3, 0x80},                              // up from 1
      {3, 3, 0x80},                              // up from 3 stays, still reported
      {4, 1, 0xA0}, {4, 0, 0x90}, {4, 0, 0x90},  // down
  };
  std::size_t reports = 0;
  for (const auto& p : presses) {
    ASSERT_TRUE(rig.Click(p.button));
    EXPECT_EQ(rig.Reports(), ++reports);
    EXPECT_EQ(rig.State().config.dpiLevel, p.level);
    Bytes expected = {7, 0x09, static_cast<uint8_t>(p.level), p.byte3};
    expected.resize(9);
    EXPECT_EQ(rig.mouse->featureReports().back(), expected);
    EXPECT_EQ(rig.SavedLevel(), p.level);
    // The notice counts the level among the enabled ones (0, 1 and 3).
    const std::vector<FeedbackEvent> shown = rig.notifier.Feedbacks();
    ASSERT_EQ(shown.size(), reports);
    EXPECT_EQ(shown.back().kind, FeedbackEvent::Kind::kDpiLevel);
    EXPECT_EQ(shown.back().levelPlace, p.level == 3 ? 3 : p.level + 1);
    EXPECT_EQ(shown.back().enabledLevels, 3);
    EXPECT_EQ(shown.back().resolution,
              StepToResolution(rig.State().applied.dpiStepsInEffect[static_cast<std::size_t>(p.level)]));
  }
  EXPECT_GE(rig.notifier.invalidations.load(), static_cast<int>(std::size(presses)));
}

TEST(ActionExecutor, CycleWithOneLevelReturnsToItAndReports) {
  MouseConfig config = Buttons(6);
  config.dpiEnabled = {false, false, true, false};
  config.dpiLevel = 2;
  Running rig(config);
  ASSERT_TRUE(rig.Click(2));
  EXPECT_EQ(rig.Reports(), 1u);
  EXPECT_EQ(rig.State().config.dpiLevel, 2);
  EXPECT_EQ(rig.mouse->state().dpiLevel, 2);
  ASSERT_EQ(rig.notifier.Feedbacks().size(), 1u);
  EXPECT_EQ(rig.notifier.Feedbacks()[0].levelPlace, 1);
  EXPECT_EQ(rig.notifier.Feedbacks()[0].enabledLevels, 1);
}

TEST(ActionExecutor, ResolutionUsesTheActionOfTheLastApply) {
  Running rig(Buttons(17));
  // edited in the window but not applied
  rig.shared.Update([](ConfigState& state) { state.config.buttonCodes[1] = 26; });
  ASSERT_TRUE(rig.Click(2));
  EXPECT_EQ(rig.Reports(), 1u);
  EXPECT_EQ(rig.State().config.dpiLevel, 1);
  EXPECT_EQ(rig.input.count(), 0u);
}

TEST(ActionExecutor, LedSwitchTogglesBetweenDarkAndTheFirstMode) {
  MouseConfig config = Buttons(19);
  config.ledStatus = 2;
  Running rig(config);
  testing::WarningLog log;
  SetLogSink(&log);
  for (const uint8_t expected : {3, 0, 3}) {
    const std::size_t before = rig.Reports();
    ASSERT_TRUE(rig.Click(2));
    EXPECT_EQ(rig.Reports(), before + 1);
    const ConfigState state = rig.State();
    EXPECT_EQ(state.config.ledStatus, expected);
    EXPECT_EQ(state.applied.ledInEffect, expected);
    EXPECT_EQ(rig.mouse->state().ledMode, expected);
    EXPECT_EQ(ini::ReadString(rig.store.configFile(), "Config1", "LED_STATUS", 5), std::to_string(expected));
    const FeedbackEvent shown = rig.notifier.Feedbacks().back();
    EXPECT_EQ(shown.kind, FeedbackEvent::Kind::kLight);
    EXPECT_EQ(shown.ledMode, expected);
  }
  SetLogSink(nullptr);
  // The debug line names the function, not only its number.
  const std::vector<std::string> lines = log.Lines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "button 2: function 19 (light on/off)"), lines.end());
}

TEST(ActionExecutor, KeyFunctionsSendTheirExactEvents) {
  const struct {
    int32_t code;
    std::vector<InputEvent> events;
  } cases[] = {
      {26, {InputEvent::Key(0xAD, 0, 0), InputEvent::Key(0xAD, 0, kUp)}},
      {31,
       {InputEvent::Key(0x11, 0, 0), InputEvent::Key(0x43, 0x2E, 0), InputEvent::Key(0x43, 0x2E, kUp),
        InputEvent::Key(0x11, 0, kUp)}},
      {32,
       {InputEvent::Key(0x11, 0, 0), InputEvent::Key(0x56, 0x2F, 0), InputEvent::Key(0x56, 0x2F, kUp),
        InputEvent::Key(0x11, 0, kUp)}},
      {33,
       {InputEvent::Key(0x11, 0, 0), InputEvent::Key(0x41, 0x1E, 0), InputEvent::Key(0x41, 0x1E, kUp),
        InputEvent::Key(0x11, 0, kUp)}},
      {34,
       {InputEvent::Key(0x11, 0, 0), InputEvent::Key(0x5A, 0x2C, 0), InputEvent::Key(0x5A, 0x2C, kUp),
        InputEvent::Key(0x11, 0, kUp)}},
      {35,
       {InputEvent::Key(0x12, 0, 0), InputEvent::Key(0x73, 0x3E, 0), InputEvent::Key(0x73, 0x3E, kUp),
        InputEvent::Key(0x12, 0, kUp)}},
  };
  for (const auto& c : cases) {
    Running rig(Buttons(c.code));
    ASSERT_TRUE(rig.Click(2));
    ASSERT_EQ(rig.input.events(), c.events) << "code " << c.code;
    const auto times = rig.input.times();
    // The Ctrl shortcuts hold the letter for 20 ms; Alt+F4 does not wait.
    if (c.code >= 31 && c.code <= 34) {
      EXPECT_GE(times[2] - times[1], milliseconds(20)) << "code " << c.code;
    }
  }
}

TEST(ActionExecutor, EveryPressHandedOverIsPerformedOnce) {
  // Presses back to back, each sent as soon as the one before is finished:
  // none may be lost between the listener and the executor, none doubled.
  Running rig(Buttons(26));
  constexpr int kPresses = 500;
  for (int i = 0; i < kPresses; ++i) ASSERT_TRUE(rig.Click(2)) << "press " << i;
  EXPECT_EQ(rig.executor.pressesHandled(), static_cast<uint64_t>(kPresses));
  EXPECT_EQ(rig.input.count(), 2 * static_cast<std::size_t>(kPresses));  // mute down and up
}

TEST(ActionExecutor, DesktopFunctionsGoToTheShellAndUnusedCodesDoNothing) {
  Running rig(ConfigWithButtons({1, 36, 37, 38, 39, 27}));
  const std::vector<std::string> expected = {"computer", "lock", "calculator", "terminal"};
  for (int n = 2; n <= 5; ++n) ASSERT_TRUE(rig.Click(n));
  EXPECT_EQ(rig.shell.calls(), expected);
  // Code 27 is reported by the mouse but does nothing on the computer; the
  // mute press after it is the only thing that happens.
  ASSERT_TRUE(rig.Click(6));
  rig.shared.Update([&](ConfigState& state) { state.config.buttonCodes[5] = 26; });
  ASSERT_TRUE(rig.Click(6));
  EXPECT_EQ(rig.input.events(),
            (std::vector<InputEvent>{InputEvent::Key(0xAD, 0, 0), InputEvent::Key(0xAD, 0, kUp)}));
  EXPECT_EQ(rig.shell.calls(), expected);
  EXPECT_EQ(rig.Reports(), 0u);

  // A lock that worked says nothing; one that found no way to lock is told
  // to the window, for the user.
  EXPECT_EQ(rig.notifier.notLocked.load(), 0);
  rig.shell.locks = false;
  ASSERT_TRUE(rig.Click(3));
  EXPECT_EQ(rig.notifier.notLocked.load(), 1);
}

MacroRecord TypeA(uint8_t mode, uint16_t count, uint16_t delay = 0) {
  MacroRecord record;
  record.repeatMode = mode;
  record.repeatCount = count;
  record.eventCount = 2;
  record.events[0] = {0x41, kActionPress};
  record.events[1] = {0x41, kActionRelease};
  record.delayAfter[0] = delay;
  record.delayAfter[1] = delay;
  return record;
}

void SetMacros(DriverRig& rig, std::initializer_list<MacroRecord> records) {
  rig.macros.Update([&](MacroTable& table) {
    std::size_t i = 0;
    for (const auto& r : records) table.records[i++] = r;
    table.macroNum = static_cast<int16_t>(records.size());
  });
}

std::size_t Presses(const std::vector<InputEvent>& events, uint8_t vk) {
  return static_cast<std::size_t>(
      std::ranges::count(events, InputEvent::Key(vk, VirtualKeyToScanCode(vk), 0)));
}

TEST(ActionExecutor, AMacroPlaysItsCountInMacroModeZero) {
  Running rig(Buttons(42));  // macro 1
  SetMacros(rig, {TypeA(0, 0), TypeA(1, 3)});
  ASSERT_TRUE(rig.Click(2));
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(rig.input.count(), 6u);
  EXPECT_EQ(Presses(rig.input.events(), 0x41), 3u);
}

TEST(ActionExecutor, InMacroModeOneAMacroRepeatsUntilTheRelease) {
  MouseConfig config = Buttons(41, 3, 5, 4, 26);
  config.macroMode = 1;
  Running rig(config);
  SetMacros(rig, {TypeA(1, 3, 1)});
  ASSERT_TRUE(rig.mouse->Press(2));
  ASSERT_TRUE(WaitUntil([&] { return rig.input.count() >= 20; }));  // well past three plays
  ASSERT_TRUE(rig.mouse->Press(6));                                 // dropped in mode 1: no mute, no stop
  ASSERT_TRUE(rig.mouse->Release(6));                               // the release is what stops it
  ASSERT_TRUE(WaitUntil([&] { return rig.executor.pressesHandled() == 1; }));
  const std::size_t after = rig.input.count();
  std::this_thread::sleep_for(milliseconds(20));
  EXPECT_EQ(rig.input.count(), after);  // it stopped
  // Ended on an even number of events: the A that was down has gone up.
  const auto events = rig.input.events();
  EXPECT_EQ(events.back(), InputEvent::Key(0x41, 0x1E, kUp));
  EXPECT_EQ(std::ranges::count(events, InputEvent::Key(0xAD, 0, 0)), 0);
  ASSERT_TRUE(rig.mouse->Release(2));
}

TEST(ActionExecutor, AFurtherPressStopsAMacroInModeZeroAndReleasesWhatItHeld) {
  MacroRecord record;
  record.repeatMode = 1;
  record.repeatCount = 50;
  record.eventCount = 4;
  record.events[0] = {0xA0, kActionPress};  // left Shift
  record.events[1] = {kKeyLeftButton, kActionPress};
  record.events[2] = {0x41, kActionPress};
  record.events[3] = {0x41, kActionRelease};
  record.delayAfter = {};
  record.delayAfter[3] = 5;
  Running rig(Buttons(41, 26));
  SetMacros(rig, {record});
  ASSERT_TRUE(rig.mouse->Press(2));
  ASSERT_TRUE(WaitUntil([&] { return rig.input.count() >= 8; }));
  ASSERT_TRUE(rig.mouse->Press(3));  // mute's button: here only a stop request
  ASSERT_TRUE(WaitUntil([&] { return rig.executor.pressesHandled() == 1; }));
  const auto events = rig.input.events();
  ASSERT_GE(events.size(), 3u);
  EXPECT_LT(Presses(events, 0x41), 50u);
  // Released at the stop, last pressed first: the button, then Shift.
  EXPECT_EQ(events[events.size() - 2], InputEvent::Button(MouseButtonEvent::kLeftUp));
  EXPECT_EQ(events.back(), InputEvent::Key(0xA0, 0x2A, kUp));
  EXPECT_EQ(std::ranges::count(events, InputEvent::Key(0xAD, 0, 0)),
            0);  // the stopping press did nothing else
}

TEST(ActionExecutor, AMacroPlaysFromACopyAndAMissingMacroDoesNothing) {
  Running rig(Buttons(41, 43));
  SetMacros(rig, {TypeA(0, 0, 40)});
  ASSERT_TRUE(rig.mouse->Press(2));
  ASSERT_TRUE(WaitUntil([&] { return rig.input.count() == 1; }));
  // edited in the window while it plays
  rig.macros.Update([](MacroTable& table) { table.records[0].events[1] = {0x42, kActionPress}; });
  ASSERT_TRUE(WaitUntil([&] { return rig.executor.pressesHandled() == 1; }));
  ASSERT_EQ(rig.input.count(), 2u);
  EXPECT_EQ(rig.input.events().back(), InputEvent::Key(0x41, 0x1E, kUp));

  ASSERT_TRUE(rig.Click(3));  // macro 2 does not exist
  EXPECT_EQ(rig.input.count(), 2u);
}

TEST(ActionExecutor, NextSlotFromTheFifthLoadsAndAppliesTheFirst) {
  DriverRig seed;
  Running rig(Buttons(40), 5);
  // Slot 1 in config.ini: buttons 1..6 = 1, 2, 3, 5, 4, 17 and level 3.
  MouseConfig slot1 = ConfigWithButtons({1, 2, 3, 5, 4, 17});
  slot1.dpiLevel = 3;
  {
    auto doc = ini::Document::Load(rig.store.configFile());
    WriteSlotRecord(doc, "Config1", slot1);
    ASSERT_TRUE(doc.Save(rig.store.configFile(), velmora::testing::TestFiles()));
  }
  ASSERT_TRUE(rig.Click(2));
  const ConfigState state = rig.State();
  EXPECT_EQ(state.currentSlot, 1);
  EXPECT_EQ(state.config, slot1);
  EXPECT_EQ(rig.mouse->state().buttonDeviceCodes, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 31}));
  EXPECT_EQ(rig.mouse->state().dpiLevel, 3);
  EXPECT_EQ(ini::ReadString(rig.store.configFile(), "Init", "CurConfig", 5), "1");
  // Slot 1 makes button 6 PC-side: the new hand-over waits for its click.
  EXPECT_FALSE(rig.flags.driverRunning);
  EXPECT_EQ(rig.prompt.buttonToClick, 6);
  ASSERT_EQ(rig.notifier.Feedbacks().size(), 1u);
  EXPECT_EQ(rig.notifier.Feedbacks()[0].kind, FeedbackEvent::Kind::kSlot);
  EXPECT_EQ(rig.notifier.Feedbacks()[0].slot, 1);
}

TEST(MacroPlayer, SendsExtendedKeysSpecialScanCodesAndMouseButtons) {
  MacroRecord record;
  const std::pair<uint8_t, uint8_t> events[] = {
      {0x2C, kActionPress},   {0x2C, kActionRelease}, {0x13, kActionPress},
      {0x13, kActionRelease}, {0x5B, kActionPress},   {0x5B, kActionRelease},
      {0xA3, kActionPress},   {0xA3, kActionRelease}, {0xF1, kActionPress},
      {0xF1, kActionRelease}, {0xF7, kActionPress},   {0xF7, kActionRelease},
      {0xF0, kActionPress},   {0xF0, kActionRelease}, {0x41, 7},  // other actions send nothing
  };
  record.eventCount = static_cast<uint8_t>(std::size(events));
  for (std::size_t k = 0; k < std::size(events); ++k) record.events[k] = {events[k].first, events[k].second};

  RecordingInputSink sink;
  MacroPlayer player(
      sink, [](MacroPlayer::Clock::time_point) { return true; }, [] { return false; });
  EXPECT_EQ(player.Play(record, 1), MacroPlayer::Outcome::kFinished);
  const std::vector<InputEvent> expected = {
      InputEvent::Key(0x2C, 0x37, kExt),
      InputEvent::Key(0x2C, 0x37, kExt | kUp),
      InputEvent::Key(0x13, 0x45, 0),
      InputEvent::Key(0x13, 0x45, kUp),
      InputEvent::Key(0x5B, 0x5B, kExt),
      InputEvent::Key(0x5B, 0x5B, kExt | kUp),
      InputEvent::Key(0xA3, 0x1D, kExt),
      InputEvent::Key(0xA3, 0x1D, kExt | kUp),
      InputEvent::Button(MouseButtonEvent::kRightDown),
      InputEvent::Button(MouseButtonEvent::kRightUp),
      InputEvent::Button(MouseButtonEvent::kMiddleDown),
      InputEvent::Button(MouseButtonEvent::kMiddleUp),
      InputEvent::Button(MouseButtonEvent::kLeftDown),
      InputEvent::Button(MouseButtonEvent::kLeftUp),
  };
  EXPECT_EQ(sink.events(), expected);
}

TEST(MacroPlayer, RepetitionsFollowTheModes) {
  EXPECT_EQ(Repetitions(TypeA(0, 9), 0), 1u);
  EXPECT_EQ(Repetitions(TypeA(1, 3), 0), 3u);
  EXPECT_EQ(Repetitions(TypeA(1, 0), 0), 0u);
  EXPECT_EQ(Repetitions(TypeA(0, 0), 1), kRepeatUntilStopped);

  RecordingInputSink sink;
  MacroPlayer player(
      sink, [](MacroPlayer::Clock::time_point) { return true; }, [] { return false; });
  player.Play(TypeA(1, 0), Repetitions(TypeA(1, 0), 0));
  EXPECT_EQ(sink.count(), 0u);
}

// MACRO_MODE2 as config.ini holds it decides how often a macro plays and
// what stops it. Only 0 and 1 are modes: any other stored value reads as 0,
// so that a further press still stops the macro.
TEST(MacroMode, TheStoredModeGivesTheRepetitionsAndWhatStopsTheMacro) {
  const struct {
    const char* stored;
    int32_t mode;
    uint32_t repetitions;  // of a record set to play 3 times
    bool pressStops, releaseStops;
  } cases[] = {
      {"0", 0, 3, true, false},  {"1", 1, kRepeatUntilStopped, false, true},
      {"2", 0, 3, true, false},  {"3", 0, 3, true, false},
      {"-1", 0, 3, true, false}, {"255", 0, 3, true, false},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const auto file = dir / "config.ini";
    testing::WriteFile(file, std::string("[Config1]\r\nK1=1\r\nMACRO_MODE2=") + c.stored + "\r\n");
    ConfigModel shared;
    ConfigStore store(file, shared, testing::TestFiles());
    store.Load(file, 1, false);
    const int32_t mode = shared.Snapshot().config.macroMode;
    EXPECT_EQ(mode, c.mode) << c.stored;
    EXPECT_EQ(Repetitions(TypeA(1, 3), mode), c.repetitions) << c.stored;

    ClickPrompt prompt;
    RuntimeFlags pressed;
    pressed.pendingEvent = true;  // a macro runs
    HandleInputReport(Bytes{kReportIdSignal, 0xF2}, mode, pressed, prompt);
    EXPECT_EQ(pressed.stopRequest.load(), c.pressStops) << c.stored;
    RuntimeFlags released;
    released.pendingEvent = true;
    HandleInputReport(Bytes{kReportIdSignal, kSignalRelease}, mode, released, prompt);
    EXPECT_EQ(released.stopRequest.load(), c.releaseStops) << c.stored;
  }
}

TEST(MacroPlayer, AStopReleasesExactlyWhatThePlaybackStillHolds) {
  // Ctrl down, Shift down, A down, A up, [stop] ... Shift up, Ctrl up never come.
  MacroRecord record;
  record.eventCount = 6;
  record.events[0] = {0x11, kActionPress};
  record.events[1] = {0xA1, kActionPress};
  record.events[2] = {0x41, kActionPress};
  record.events[3] = {0x41, kActionRelease};
  record.events[4] = {0xA1, kActionRelease};
  record.events[5] = {0x11, kActionRelease};

  RecordingInputSink sink;
  MacroPlayer player(
      sink, [](MacroPlayer::Clock::time_point) { return true; }, [&] { return sink.count() >= 4; });
  EXPECT_EQ(player.Play(record, 1), MacroPlayer::Outcome::kStopped);
  const std::vector<InputEvent> expected = {
      InputEvent::Key(0x11, 0x1D, 0),
      InputEvent::Key(0xA1, 0x36, kExt),
      InputEvent::Key(0x41, 0x1E, 0),
      InputEvent::Key(0x41, 0x1E, kUp),
      // the mend: what is still down goes up, last pressed first
      InputEvent::Key(0xA1, 0x36, kExt | kUp),
      InputEvent::Key(0x11, 0x1D, kUp),
  };
  EXPECT_EQ(sink.events(), expected);
}

// A macro that ends by itself with keys and buttons down (recorded so, or
// cut short in the editor) leaves none of them held either: on X nothing but
// the synthetic device itself could release them.
TEST(MacroPlayer, AMacroThatEndsByItselfReleasesWhatItStillHolds) {
  MacroRecord record;
  record.eventCount = 3;
  record.events[0] = {0xA2, kActionPress};  // left Ctrl
  record.events[1] = {kKeyRightButton, kActionPress};
  record.events[2] = {0x41, kActionPress};
  RecordingInputSink sink;
  MacroPlayer player(
      sink, [](MacroPlayer::Clock::time_point) { return true; }, [] { return false; });
  EXPECT_EQ(player.Play(record, 1), MacroPlayer::Outcome::kFinished);
  const std::vector<InputEvent> expected = {
      InputEvent::Key(0xA2, 0x1D, 0),
      InputEvent::Button(MouseButtonEvent::kRightDown),
      InputEvent::Key(0x41, 0x1E, 0),
      InputEvent::Key(0x41, 0x1E, kUp),
      InputEvent::Button(MouseButtonEvent::kRightUp),
      InputEvent::Key(0xA2, 0x1D, kUp),
  };
  EXPECT_EQ(sink.events(), expected);
}

// Every event is due at the previous event's due time plus its wait, on one
// timeline from the start: a wait that ends late (here each by 3 ms) moves
// no later due time.
TEST(MacroPlayer, EventsAreDueOnOneTimelineWhateverTheLatenessOfEachWait) {
  MacroRecord record = TypeA(1, 3);
  record.delayAfter[0] = 10;
  record.delayAfter[1] = 25;
  RecordingInputSink sink;
  std::vector<MacroPlayer::Clock::time_point> dues;
  MacroPlayer player(
      sink,
      [&](MacroPlayer::Clock::time_point due) {
        dues.push_back(due);
        std::this_thread::sleep_until(due + milliseconds(3));
        return true;
      },
      [] { return false; });
  ASSERT_EQ(player.Play(record, 3), MacroPlayer::Outcome::kFinished);
  ASSERT_EQ(dues.size(), 6u);
  const milliseconds expected[] = {milliseconds(10), milliseconds(35), milliseconds(45),
                                   milliseconds(70), milliseconds(80), milliseconds(105)};
  for (std::size_t k = 1; k < dues.size(); ++k) {
    EXPECT_EQ(dues[k] - dues[0], expected[k] - expected[0]) << "event " << k;
  }
}

// A stop asked for during a long wait ends the macro at once, not when the
// wait is over; what the macro held goes up.
TEST(ActionExecutor, AStopEndsTheCurrentWaitAtOnce) {
  MacroRecord record = TypeA(0, 0);
  record.delayAfter[0] = 60000;  // A stays down for a minute
  Running rig(Buttons(41));
  SetMacros(rig, {record});
  ASSERT_TRUE(rig.mouse->Press(2));
  ASSERT_TRUE(WaitUntil([&] { return rig.input.count() == 1; }));
  ASSERT_TRUE(rig.mouse->Press(2));  // mode 0: a further press stops it
  ASSERT_TRUE(WaitUntil([&] { return rig.executor.pressesHandled() == 1; })) << "still waiting";
  EXPECT_EQ(rig.input.events(),
            (std::vector<InputEvent>{InputEvent::Key(0x41, 0x1E, 0), InputEvent::Key(0x41, 0x1E, kUp)}));
}

// Stopping the executor (the program ending) ends a macro in its wait too and
// leaves nothing held.
TEST(ActionExecutor, StoppingTheExecutorEndsAMacroAndReleasesWhatItHeld) {
  MacroRecord record;
  record.eventCount = 3;
  record.events[0] = {0xA0, kActionPress};
  record.events[1] = {kKeyMiddleButton, kActionPress};
  record.events[2] = {0xA0, kActionRelease};
  record.delayAfter[1] = 60000;
  Running rig(Buttons(41));
  SetMacros(rig, {record});
  ASSERT_TRUE(rig.mouse->Press(2));
  ASSERT_TRUE(WaitUntil([&] { return rig.input.count() == 2; }));
  rig.executor.Stop();
  EXPECT_EQ(rig.input.events(),
            (std::vector<InputEvent>{
                InputEvent::Key(0xA0, 0x2A, 0), InputEvent::Button(MouseButtonEvent::kMiddleDown),
                InputEvent::Button(MouseButtonEvent::kMiddleUp), InputEvent::Key(0xA0, 0x2A, kUp)}));
}

}  // namespace
}  // namespace velmora

/*
 * Runs the applier against a simulated mouse and checks what one apply leaves behind: reports
 * sent, prompt, pointer speed, shared state and configuration file. A test loads a configuration
 * with the rig's Configure, which also takes the slot number, calls Apply, then reads the results
 * back from the rig's parts. Apply acts on what Configure last stored, so Configure has to come
 * first. Only the hand-over test starts the rig's threads, since it alone needs button events
 * handled after the apply.
 */
#include "config/apply.h"

#include <gtest/gtest.h>

#include "config/ini_file.h"
#include "tests/driver_rig.h"

namespace velmora {
namespace {

using testing::ConfigWithButtons;
using testing::DriverRig;
using testing::WaitUntil;
using Bytes = std::vector<uint8_t>;

// Zero-fills a report's leading bytes to the full report length, 9 for the rig's default mouse. A
// head longer than length would be cut, because resize also shrinks.
Bytes Padded(Bytes head, std::size_t length = 9) {
  head.resize(length, 0);
  return head;
}

TEST(Apply, TheDefaultConfigurationSendsTheEightReports) {
  DriverRig rig;
  MouseConfig config;
  SetDefaultConfiguration(config);
  rig.Configure(config, 1);
  rig.applier.Apply();

  // Six button reports come first, in button order, then one 0x11 report and the 0x09 resolution
  // report. The third byte is the position in the mouse, the fourth the device code. Buttons 4 and
  // 5 are crossed: button 4 goes to position 5 and button 5 to position 4.
  const std::vector<Bytes> expected = {
      Padded({7, 0x10, 1, 1}), Padded({7, 0x10, 2, 2}),    Padded({7, 0x10, 3, 3}),
      Padded({7, 0x10, 5, 5}), Padded({7, 0x10, 4, 4}),    Padded({7, 0x10, 6, 0x1F}),
      Padded({7, 0x11, 0, 0}), Padded({7, 0x09, 0, 0x90}),
  };
  EXPECT_EQ(rig.mouse->featureReports(), expected);
  // This array is in the mouse's position order, so it reads 4, 5 where the driver's own button
  // codes read 5, 4.
  EXPECT_EQ(rig.mouse->state().buttonDeviceCodes, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 31}));

  const ConfigState state = rig.State();
  // Button 6 sends 31 to the mouse, which makes it PC-side, so its resolution action is kept here
  // for the driver to carry out; the other five have none.
  EXPECT_EQ(state.applied.dpiActions, (std::array<int32_t, 6>{0, 0, 0, 0, 0, kDpiCycle}));
  EXPECT_EQ(state.applied.dpiStepsInEffect, kDefaultDpiSteps);
  EXPECT_EQ(rig.notifier.invalidations.load(), 1);
}

TEST(Apply, FeatureLengthOfTheWriteCollectionSetsThePadding) {
  // The 33 given here must come back as the size of each report, in place of the default 9.
  DriverRig rig(SimulatedMouse::Options{8, 33});
  rig.Configure(ConfigWithButtons({1, 2, 3, 5, 4, 1}));
  rig.applier.Apply();
  const auto reports = rig.mouse->featureReports();
  ASSERT_EQ(reports.size(), 8u);
  for (const auto& r : reports) EXPECT_EQ(r.size(), 33u);
  EXPECT_EQ(rig.mouse->state().commandsReceived, 8u);
}

TEST(Apply, APcSideButtonStartsTheFirstClickHandOver) {
  DriverRig rig;
  MouseConfig config;
  SetDefaultConfiguration(config);
  rig.Configure(config);
  rig.StartThreads();

  rig.applier.Apply();
  EXPECT_FALSE(rig.flags.driverRunning);
  EXPECT_EQ(rig.prompt.buttonToClick, 6);
  EXPECT_TRUE(rig.prompt.numberShown);
  EXPECT_TRUE(rig.prompt.blinkerStartedByApply);
  EXPECT_EQ(rig.notifier.blinkerStarts.load(), 1);

  // A second apply while the prompt waits starts no second blinker.
  rig.applier.Apply();
  EXPECT_EQ(rig.notifier.blinkerStarts.load(), 1);
  EXPECT_FALSE(rig.flags.driverRunning);

  // The press that precedes the first release does nothing; the release
  // turns the driver on.
  const std::size_t reportsBefore = rig.mouse->featureReports().size();
  ASSERT_TRUE(rig.mouse->Press(6));
  ASSERT_TRUE(rig.mouse->Release(6));
  // The release is handled on one of the rig's threads, so the flag has to be waited for.
  ASSERT_TRUE(WaitUntil([&] { return rig.flags.driverRunning.load(); }));
  EXPECT_FALSE(rig.prompt.numberShown);
  EXPECT_FALSE(rig.prompt.blinkerStartedByApply);
  // The click that ends the prompt is not also carried out as the button's function: no report
  // goes out and the level stays 0.
  EXPECT_EQ(rig.mouse->featureReports().size(), reportsBefore);
  EXPECT_EQ(rig.State().config.dpiLevel, 0);

  // From now on the button works: resolution cycle from level 0 to 1.
  ASSERT_TRUE(rig.Click(6));
  EXPECT_EQ(rig.mouse->featureReports().size(), reportsBefore + 1);
  EXPECT_EQ(rig.State().config.dpiLevel, 1);
  EXPECT_EQ(rig.mouse->featureReports().back(), Padded({7, 0x09, 1, 0xA0}));

  // And a new apply restarts the hand-over with a new blinker.
  rig.applier.Apply();
  EXPECT_FALSE(rig.flags.driverRunning);
  // The count rises this time because the release cleared blinkerStartedByApply; while that prompt
  // was waiting, a repeated apply left it at 1.
  EXPECT_EQ(rig.notifier.blinkerStarts.load(), 2);
}

TEST(Apply, TheFirstPcSideButtonIsTheOneToClick) {
  // Codes 31, 38, 27, 40 and 41 make a button PC-side. In the first row buttons 2 and 5 both are,
  // and the lower number, 2, is the one prompted for.
  const struct {
    std::array<int32_t, 6> codes;
    int buttonToClick;  // 0: no prompt
  } cases[] = {
      {{1, 31, 3, 4, 38, 2}, 2},   {{1, 2, 3, 27, 5, 40}, 4},  {{1, 2, 3, 4, 5, 41}, 6},
      {{1, 11, 16, 21, 25, 5}, 0}, {{1, 7, 20, -4, 99, 0}, 0},  // codes without a device code never become
                                                                // PC-side
  };
  for (const auto& c : cases) {
    // Each case needs a fresh rig: the blinker count adds up, and a prompt still waiting would
    // keep the next apply from starting a blinker.
    DriverRig rig;
    rig.Configure(ConfigWithButtons(c.codes));
    rig.applier.Apply();
    EXPECT_EQ(rig.flags.driverRunning.load(), c.buttonToClick == 0);
    EXPECT_EQ(rig.notifier.blinkerStarts.load(), c.buttonToClick == 0 ? 0 : 1);
    if (c.buttonToClick != 0) {
      EXPECT_EQ(rig.prompt.buttonToClick.load(), c.buttonToClick);
    }
  }
}

TEST(Apply, CodesWithoutADeviceCodeKeepTheButtonsOwnFunction) {
  // The first six rows fall back to the button's own code, which is 5 for button 4, 4 for button 5
  // and 0 for button 6.
  const struct {
    int button;
    int32_t code;
    int device;
  } cases[] = {
      {1, 7, 1},
      {2, 10, 2},
      {3, 20, 3},
      {4, -1, 5},
      {5, 53, 4},
      {6, 9999, 0},
      // Codes with a device code send it.
      {1, 0, 0},
      {4, 11, 7},
      {6, 6, 31},
      {2, 25, 17},
      {3, 52, 31},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ButtonDeviceCode(c.button, c.code), c.device) << c.button << "/" << c.code;

  DriverRig rig;
  rig.Configure(ConfigWithButtons({8, 2, 3, 5, 4, 20}));
  rig.applier.Apply();
  // Code 8 on button 1 falls back to 1 and code 20 on button 6 to 0; the 5 and 4 of buttons 4 and
  // 5 land crossed, as 4, 5.
  EXPECT_EQ(rig.mouse->state().buttonDeviceCodes, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 0}));
}

TEST(Apply, SetsThePointerSpeedOnlyWhenItCanBeRead) {
  // A stored choice of 8 sets speed 7; the other choices tried are set unchanged.
  const struct {
    uint8_t choice;
    int expected;
  } cases[] = {{8, 7}, {9, 9}, {10, 10}, {0, 0}, {15, 15}};
  for (const auto& c : cases) {
    DriverRig rig;
    MouseConfig config = ConfigWithButtons({1, 2, 3, 5, 4, 1});
    config.pointerSpeed = c.choice;
    rig.Configure(config);
    rig.applier.Apply();
    EXPECT_EQ(rig.pointer.current.load(), c.expected) << int{c.choice};
  }
  DriverRig rig;
  rig.pointer.readable = false;
  MouseConfig config = ConfigWithButtons({1, 2, 3, 5, 4, 1});
  config.pointerSpeed = 8;
  rig.Configure(config);
  rig.applier.Apply();
  // Counting the sets shows that no call was made at all, which comparing the speed alone could
  // not.
  EXPECT_EQ(rig.pointer.sets.load(), 0);
}

TEST(Apply, RecordsTheSlotAndTheConfigurationInEffect) {
  DriverRig rig;
  MouseConfig config = ConfigWithButtons({1, 31, 3, 5, 4, 18});
  config.dpiSteps = {3, 0, 2, 4};
  config.ledStatus = 2;
  config.dpiLevel = 2;
  config.buttonCodes[8] = 77;  // K9 is carried along
  rig.Configure(config, 3);
  rig.applier.Apply();

  const auto doc = ini::Document::Load(rig.store.configFile());
  // The fallback 5 differs from the expected 3, so a missing key cannot pass for a recorded slot.
  EXPECT_EQ(doc.Read("Init", "CurConfig", 5), "3");
  // The applied configuration is written twice, to Config6 and to the record of its own slot, here
  // Config3.
  EXPECT_EQ(ReadSlotRecord(doc, "Config6"), config);
  EXPECT_EQ(ReadSlotRecord(doc, "Config3"), config);
  // Level 2 picks step 2 out of {3, 0, 2, 4}; together with LED status 2 that gives 0xA2.
  EXPECT_EQ(rig.mouse->featureReports().back(), Padded({7, 0x09, 2, 0xA2}));
  const ConfigState state = rig.State();
  EXPECT_EQ(state.applied.dpiStepsInEffect, config.dpiSteps);
  EXPECT_EQ(state.applied.ledInEffect, 2);
  EXPECT_EQ(state.applied.dpiActions, (std::array<int32_t, 6>{0, 0, 0, 0, 0, kDpiDown}));
}

TEST(Apply, AnUnrecordedApplyDoesAllButWriteTheFile) {
  DriverRig rig;
  MouseConfig config = ConfigWithButtons({1, 31, 3, 5, 4, 18});
  config.pointerSpeed = 7;
  rig.Configure(config, 2);
  rig.applier.Apply();
  // A recorded apply of slot 2 comes first, so that the file and recordedSlot hold something the
  // unrecorded one could wrongly change.
  ASSERT_EQ(rig.applier.recordedSlot(), 2);
  const auto reportsBefore = rig.mouse->featureReports().size();
  const std::string fileBefore = ini::Document::Load(rig.store.configFile()).Serialize();

  MouseConfig other = ConfigWithButtons({1, 2, 3, 5, 4, 1});
  other.pointerSpeed = 12;
  rig.Configure(other, 4);
  EXPECT_TRUE(rig.applier.Apply(ApplyRecord::kNone));

  EXPECT_EQ(rig.mouse->featureReports().size(), reportsBefore + 8);
  EXPECT_EQ(rig.mouse->state().buttonDeviceCodes, (std::array<uint8_t, 6>{1, 2, 3, 4, 5, 1}));
  EXPECT_EQ(rig.pointer.current.load(), 12);
  // After an unrecorded apply the two slots differ: the mouse holds 4 while the file and
  // recordedSlot stay at 2.
  EXPECT_EQ(rig.State().applied.slotInMouse, 4);
  EXPECT_EQ(rig.notifier.invalidations.load(), 2);
  EXPECT_EQ(ini::Document::Load(rig.store.configFile()).Serialize(), fileBefore);
  EXPECT_EQ(rig.applier.recordedSlot(), 2);
}

TEST(Apply, WithoutAMouseEverythingButTheReportsStillHappens) {
  DriverRig rig({}, /*attachMouse=*/false);
  MouseConfig config;
  SetDefaultConfiguration(config);
  config.pointerSpeed = 9;
  rig.Configure(config, 2);
  rig.applier.Apply();
  EXPECT_TRUE(rig.mouse->featureReports().empty());
  EXPECT_FALSE(rig.flags.driverRunning);  // the prompt still shows
  EXPECT_EQ(rig.prompt.buttonToClick, 6);
  EXPECT_EQ(rig.pointer.current.load(), 9);
  EXPECT_EQ(ReadSlotRecord(ini::Document::Load(rig.store.configFile()), "Config2"), config);
}

TEST(Apply, ALevelOutsideTheFourNeverIndexesPastThem) {
  for (const int32_t level : {-7, 4, 1000}) {
    DriverRig rig;
    MouseConfig config = ConfigWithButtons({1, 2, 3, 5, 4, 1});
    config.dpiLevel = level;
    rig.Configure(config);
    rig.applier.Apply();
    // A negative level is clamped to 0 and one above 3 to 3, so -7 gives 0 while 4 and 1000 give
    // 3. The report carries the clamped level together with that level's step.
    const uint8_t expectedLevel = level < 0 ? 0 : 3;
    EXPECT_EQ(rig.mouse->featureReports().back(),
              Padded({7, 0x09, expectedLevel, DpiLedArgument(config.dpiSteps[expectedLevel], 0)}));
  }
}

}  // namespace
}  // namespace velmora

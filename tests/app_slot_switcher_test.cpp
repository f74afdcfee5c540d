#include "core/app_slot_switcher.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "config/ini_file.h"
#include "tests/driver_rig.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using testing::ConfigWithButtons;
using testing::DriverRig;
using testing::WaitUntil;

constexpr uint32_t kOwnPid = 777;
constexpr char kOwnAppId[] = "velmora";
constexpr auto kSettle = 60ms;

FocusedApplication Window(const char* appId, const char* title = "", uint32_t pid = 100) {
  return {.appId = appId, .instanceName = "", .title = title, .pid = pid};
}

// The core on the simulated mouse, each slot with its own button 6 code so
// that the mouse's state tells the slots apart, and a switcher whose apply
// does what the window does for a slot chosen by a rule.
class AppSlotSwitcherTest : public ::testing::Test {
 protected:
  AppSlotSwitcherTest() {
    for (int32_t slot = 1; slot <= 5; ++slot) {
      rig.Configure(ConfigWithButtons({1, 2, 3, 5, 4, slot}), slot);
      EXPECT_TRUE(rig.store.Save(rig.store.configFile(), slot, rig.State().config));
    }
    rig.Configure(ConfigWithButtons({1, 2, 3, 5, 4, 1}), 1);
    rig.applier.Apply();
    EXPECT_TRUE(rules.Set(
        {true, {{AppRule::Kind::kApp, "game", 3, true}, {AppRule::Kind::kTitle, "chess", 4, true}}}));
  }

  AppSlotSwitcher::Services Services() {
    return {.rules = rules,
            .executableOf = {},
            .baseSlot = [this] { return rig.applier.recordedSlot(); },
            .slotInEffect = [this] { return rig.State().currentSlot; },
            .busy = [this] { return SlotSwitchMustWait(rig.flags); },
            .apply =
                [this](int32_t slot) {
                  rig.shared.Update([&](ConfigState& state) { state.currentSlot = slot; });
                  rig.store.Load(rig.store.configFile(), slot, false);
                  rig.applier.Apply(ApplyRecord::kNone);
                  const std::lock_guard lock(appliedMutex);
                  applied.push_back(slot);
                },
            .ownPid = kOwnPid,
            .ownAppId = kOwnAppId,
            .settle = kSettle,
            .busyRecheck = 5ms};
  }

  std::vector<int32_t> Applied() {
    const std::lock_guard lock(appliedMutex);
    return applied;
  }
  uint8_t Button6InMouse() { return rig.mouse->state().buttonDeviceCodes[5]; }

  DriverRig rig;
  AppRules rules{rig.dir.path() / "app-slots.conf", testing::TestFiles()};
  std::mutex appliedMutex;
  std::vector<int32_t> applied;
};

TEST_F(AppSlotSwitcherTest, RuleSlotAfterSettlingBaseSlotWhenFocusLeavesAndConfigIniUntouched) {
  AppSlotSwitcher switcher(Services());
  const std::string configBefore = ini::Document::Load(rig.store.configFile()).Serialize();

  switcher.OnFocus(Window("Game"));
  ASSERT_TRUE(WaitUntil([&] { return Applied().size() == 1; }));
  EXPECT_EQ(Applied(), std::vector<int32_t>{3});
  EXPECT_EQ(Button6InMouse(), 3);

  switcher.OnFocus(Window("xterm", "chess game notes"));  // a title rule
  ASSERT_TRUE(WaitUntil([&] { return Applied().size() == 2; }));
  switcher.OnFocus(Window("xterm", "bash"));
  ASSERT_TRUE(WaitUntil([&] { return Applied().size() == 3; }));
  EXPECT_EQ(Applied(), (std::vector<int32_t>{3, 4, 1}));
  EXPECT_EQ(Button6InMouse(), 1);
  EXPECT_EQ(ini::Document::Load(rig.store.configFile()).Serialize(), configBefore);
}

TEST_F(AppSlotSwitcherTest, AltTabThroughFiveWindowsSwitchesOnceAndOnlyForTheLast) {
  AppSlotSwitcher switcher(Services());
  for (const char* app : {"game", "xterm", "game", "firefox", "game"}) {
    switcher.OnFocus(Window(app));
    std::this_thread::sleep_for(kSettle / 6);
  }
  ASSERT_TRUE(WaitUntil([&] { return switcher.switches() == 1; }));
  std::this_thread::sleep_for(kSettle * 3);
  EXPECT_EQ(Applied(), std::vector<int32_t>{3});
}

TEST_F(AppSlotSwitcherTest, NothingHappensForTheSlotInEffectTheDriversOwnWindowsOrWhileFocusStays) {
  AppSlotSwitcher switcher(Services());
  switcher.OnFocus(Window("firefox"));  // no rule: the base slot, already in effect
  switcher.OnFocus(Window("game"));
  ASSERT_TRUE(WaitUntil([&] { return switcher.switches() == 1; }));

  // The driver's own window and its menus, reached through a moment of no
  // window in front as window managers do: the game's slot stays.
  switcher.OnFocus(FocusedApplication{});
  switcher.OnFocus(Window("velmora", "Velmora", kOwnPid));
  switcher.OnFocus(Window("velmora", "", kOwnPid));
  // A source that knows no pid (wlroots' list) tells it by its application id.
  switcher.OnFocus(Window(kOwnAppId, "Velmora", 0));
  std::this_thread::sleep_for(kSettle * 2);
  EXPECT_EQ(switcher.active(), Window("game"));
  switcher.OnFocus(Window("game"));  // the same window again
  std::this_thread::sleep_for(kSettle * 2);
  const uint64_t wakeups = switcher.wakeups();
  std::this_thread::sleep_for(kSettle * 4);
  EXPECT_EQ(switcher.wakeups(), wakeups);
  EXPECT_EQ(Applied(), std::vector<int32_t>{3});
  EXPECT_EQ(switcher.active(), Window("game"));
}

TEST_F(AppSlotSwitcherTest, APressInProgressDelaysTheSwitchUntilItEnds) {
  AppSlotSwitcher switcher(Services());
  // What the listener sets while a press is executed (a macro playing, a
  // PC-side button held).
  rig.flags.pendingEvent.store(true);
  switcher.OnFocus(Window("game"));
  std::this_thread::sleep_for(kSettle * 3);
  EXPECT_TRUE(Applied().empty());
  rig.flags.pendingEvent.store(false);
  ASSERT_TRUE(WaitUntil([&] { return Applied().size() == 1; }));
  EXPECT_EQ(Applied(), std::vector<int32_t>{3});
}

TEST_F(AppSlotSwitcherTest, RuleChangesAndAHandChosenBaseSlotApplyAtOnce) {
  AppSlotSwitcher switcher(Services());
  switcher.OnFocus(Window("firefox"));
  std::this_thread::sleep_for(kSettle * 2);
  ASSERT_TRUE(Applied().empty());

  ASSERT_TRUE(rules.Set({true, {{AppRule::Kind::kApp, "FIREFOX", 5, true}}}));
  switcher.Reevaluate();
  ASSERT_TRUE(WaitUntil([&] { return Applied().size() == 1; }));
  EXPECT_EQ(Button6InMouse(), 5);

  // The user chooses slot 2 by hand while the rule is in effect: it becomes
  // the base slot, which comes back when the feature is switched off.
  rig.shared.Update([&](ConfigState& state) { state.currentSlot = 2; });
  rig.store.Load(rig.store.configFile(), 2, false);
  rig.applier.Apply();
  ASSERT_TRUE(rules.Set({false, rules.Snapshot().rules}));
  switcher.Reevaluate();
  std::this_thread::sleep_for(kSettle * 2);
  EXPECT_EQ(Applied(), std::vector<int32_t>{5});
  EXPECT_EQ(rig.State().currentSlot, 2);
}

}  // namespace
}  // namespace velmora

// FeedbackNotifier with the driver's own notice window as its sink (on Qt's
// offscreen platform): a burst of events from the executor's thread becomes
// one notice showing the last of them, the switch stops notices and is kept
// in the settings file, and the tray's check item follows and drives it.
#include "app/feedback_notifier.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTest>
#include <memory>
#include <thread>

#include "app/notice_window.h"
#include "config/ini_file.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

FeedbackEvent DpiEvent(int place) {
  return {
      .kind = FeedbackEvent::Kind::kDpiLevel, .levelPlace = place, .enabledLevels = 4, .resolution = 1600};
}

class FeedbackNotifierTest : public ::testing::Test {
 protected:
  FeedbackNotifierTest() : settings(dir.path() / "velmora.ini", testing::TestFiles()) {
    settings.Load();
    auto window = std::make_unique<NoticeWindow>();
    notice = window.get();
    notifier = std::make_unique<FeedbackNotifier>(settings, std::move(window));
  }

  testing::TempDir dir;
  DriverSettings settings;
  NoticeWindow* notice = nullptr;
  std::unique_ptr<FeedbackNotifier> notifier;
};

TEST_F(FeedbackNotifierTest, ABurstFromAnotherThreadIsShownAtOnceAndEndsAtItsLastEvent) {
  std::thread executor([&] {
    for (int place = 1; place <= 4; ++place)
      for (int repeat = 0; repeat < 3; ++repeat) notifier->Post(DpiEvent(place));
  });
  executor.join();
  ASSERT_TRUE(QTest::qWaitFor([&] { return notice->isVisible(); }, 2000));
  // Twelve events within the gathering interval: at most the first and the
  // last are shown.
  QTest::qWait(2 * FeedbackNotifier::kGatherInterval.count());
  EXPECT_LE(notifier->shown(), 2);
  EXPECT_EQ(notice->text(), QStringLiteral("DPI 档位 4/4：1600 DPI"));

  // A later event, after the interval, is shown again.
  notifier->Post({.kind = FeedbackEvent::Kind::kSlot, .slot = 3});
  ASSERT_TRUE(QTest::qWaitFor([&] { return notice->text() == QStringLiteral("配置 3"); }, 2000));
}

TEST_F(FeedbackNotifierTest, SwitchedOffNothingIsShownAndTheChoiceIsKeptInTheSettingsFile) {
  QSignalSpy changed(notifier.get(), &FeedbackNotifier::enabledChanged);
  ASSERT_TRUE(notifier->SetEnabled(false));
  EXPECT_EQ(changed.count(), 1);
  EXPECT_EQ(ini::ReadString(dir.path() / "velmora.ini", "Velmora", "ON_SCREEN_FEEDBACK", 8), "0");
  notifier->Post(DpiEvent(2));
  EXPECT_FALSE(notifier->ShowText(QStringLiteral("mouse found")));
  QTest::qWait(3 * FeedbackNotifier::kGatherInterval.count());
  EXPECT_EQ(notifier->shown(), 0);
  EXPECT_FALSE(notice->isVisible());
  // Set again to what it is: no change announced.
  ASSERT_TRUE(notifier->SetEnabled(false));
  EXPECT_EQ(changed.count(), 1);
}

TEST_F(FeedbackNotifierTest, TheTrayCheckItemShowsTheSwitchAndFlipsIt) {
  QMenu menu;
  menu.addAction(QStringLiteral("Show window"));
  QAction* quit = menu.addAction(QStringLiteral("Quit"));
  QAction* item = AddFeedbackSwitch(menu, *notifier);
  // Before Quit, checked while notices are on.
  ASSERT_EQ(menu.actions().size(), 3);
  EXPECT_EQ(menu.actions()[1], item);
  EXPECT_EQ(menu.actions()[2], quit);
  EXPECT_EQ(item->text(), QStringLiteral("屏幕提示"));
  EXPECT_TRUE(item->isCheckable());
  EXPECT_TRUE(item->isChecked());

  item->trigger();
  EXPECT_FALSE(notifier->enabled());
  EXPECT_EQ(ini::ReadString(dir.path() / "velmora.ini", "Velmora", "ON_SCREEN_FEEDBACK", 8), "0");
  // Switched elsewhere (D-Bus, the command line): the item follows.
  notifier->SetEnabled(true);
  EXPECT_TRUE(item->isChecked());
}

}  // namespace
}  // namespace velmora

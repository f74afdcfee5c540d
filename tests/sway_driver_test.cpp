// The driver on a real sway 1.7 (headless): the build's program on the
// simulated mouse (velmora-sim) as a native Wayland client, following the
// window in front through the compositor's foreign-toplevel list. Two foot
// terminals of different app_id, focus moved with swaymsg. One sway for the
// program; exits 77 (skipped) where sway or foot is missing.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QTest>
#include <iostream>

#include "config/ini_file.h"
#include "tests/desktop_test_main.h"
#include "tests/sim_run.h"
#include "tests/sway_session.h"

namespace velmora {
namespace {

using testing::kDefaultApply;
using testing::SimRun;
using testing::SwaySession;

constexpr char kGame[] = "velmora-slot-game";
constexpr char kEditor[] = "velmora-slot-editor";
constexpr int kWaitMs = 20000;

SwaySession* g_sway = nullptr;

// As in a sway session: the compositor's socket (a full path: the driver
// keeps a runtime folder of its own), its bus, no X display.
QProcessEnvironment DriverEnvironment() {
  QProcessEnvironment env;
  for (const auto& [name, value] : g_sway->session().environment())
    if (name != "XDG_RUNTIME_DIR") env.insert(QString::fromStdString(name), QString::fromStdString(value));
  env.insert(QStringLiteral("WAYLAND_DISPLAY"),
             QString::fromStdString((g_sway->session().runtimeDir() / g_sway->waylandDisplay()).string()));
  env.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
  env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("sway"));
  // The switcher's steps, for a failure's message.
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.config.debug=true"));
  return env;
}

bool Focus(const std::string& criteria) {
  return g_sway->Msg({"[" + criteria + "] focus"}).exitCode == 0;
}

// A rule's window in front puts its slot into the mouse once the focus has
// settled, and a window without a rule brings the base slot back.
TEST(SwayDriver, ARulesWindowInFrontSwitchesTheMouseToItsSlotAndBack) {
  ASSERT_TRUE(g_sway->StartClient(kEditor));
  ASSERT_TRUE(g_sway->StartClient(kGame));

  SimRun sim(DriverEnvironment());
  testing::WriteFile(sim.folder() / "app-slots.conf",
                     std::string("velmora-app-slots 1\non 3 app ") + kGame + "\n");
  // Slot 3 tells itself apart by button 5's report.
  ASSERT_TRUE(ini::WriteString(sim.folder() / "config.ini", "Config3", "K5", "1", testing::TestFiles()));
  ASSERT_TRUE(sim.StartOnDesktop()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return sim.errors().contains(
            QStringLiteral("application in front: the compositor's wlroots foreign-toplevel list"));
      },
      kWaitMs))
      << sim.errors().toStdString();

  ASSERT_TRUE(Focus(std::string("app_id=") + kGame));
  const std::vector<std::string> slot3 = sim.NextCommands(8);
  ASSERT_EQ(slot3.size(), 8u) << sim.errors().toStdString();
  EXPECT_EQ(slot3[4], "07 10 04 01");  // button 5 as slot 3 has it

  ASSERT_TRUE(Focus(std::string("app_id=") + kEditor));
  EXPECT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();

  // The driver's own window in front is no change: the rule's slot stays.
  ASSERT_TRUE(Focus(std::string("app_id=") + kGame));
  EXPECT_EQ(sim.NextCommands(8), slot3) << sim.errors().toStdString();
  ASSERT_TRUE(Focus("pid=" + sim.pid().toStdString()));
  EXPECT_EQ(sim.NextLine(1500), std::nullopt) << sim.errors().toStdString();

  sim.CloseFromTheWindow();
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  return velmora::testing::RunDesktopTests(argc, argv, velmora::testing::SwaySession::MissingComponents(),
                                           [] {
                                             velmora::testing::SwaySession sway;
                                             std::string error;
                                             if (!sway.Start(error) || !sway.session().StartBus()) {
                                               std::cerr << "sway did not start: " << error << "\n";
                                               return 1;
                                             }
                                             velmora::g_sway = &sway;
                                             return RUN_ALL_TESTS();
                                           });
}

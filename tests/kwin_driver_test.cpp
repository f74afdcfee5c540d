// The driver inside a real KWin 5.27 (virtual output, XWayland): the build's
// program on the simulated mouse (velmora-sim) started with a Plasma Wayland
// session's environment, where it takes XWayland by itself; the tray through
// kded5's StatusNotifier watcher. One KWin for the whole program. Exits 77
// (skipped) where KWin, XWayland or kded5 is not installed.
//
// Application slots: the driver loads its own KWin script and follows the
// activations of two X windows of different classes under XWayland.
//
// The pointer speed is not tried here: the virtual backend has no input
// devices, so KWin has none of the objects the driver writes it to
// (kwin_pointer_speed_test covers that binding against a stand-in).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <iostream>

#include "config/ini_file.h"
#include "tests/desktop_test_main.h"
#include "tests/kwin_session.h"
#include "tests/sim_run.h"
// Last: Xlib's macros (None, Bool) clash with Qt's and GoogleTest's names.
#include "tests/x_probe_windows.h"

namespace velmora {
namespace {

using testing::kDefaultApply;
using testing::KWinSession;
using testing::KWinWindow;
using testing::SimRun;

constexpr char kWindowTitle[] = "ZarvokRT-537游戏鼠标驱动";
constexpr char kWindowQuery[] = "ZarvokRT";
constexpr int kWaitMs = 20000;

KWinSession* g_kwin = nullptr;

QProcessEnvironment DriverEnvironment() {
  QProcessEnvironment env;
  for (const auto& [name, value] : g_kwin->clientEnvironment())
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  return env;
}

std::optional<KWinWindow> MainWindow() {
  if (const auto windows = g_kwin->Windows(kWindowQuery))
    for (const KWinWindow& window : *windows)
      if (window.caption == kWindowTitle) return window;
  return std::nullopt;
}

std::string Describe(const std::optional<std::vector<KWinWindow>>& windows) {
  if (!windows) return "(KWin did not answer)";
  std::string text;
  for (const KWinWindow& w : *windows) text += "[" + w.id + " \"" + w.caption + "\"] ";
  return text.empty() ? "(no windows)" : text;
}

// The window maps under XWayland; hidden, the driver is an item of kded's
// watcher, and the item's Activate (the panel's click) brings it back.
TEST(KWinDriver, TheWindowMapsUnderXWaylandAndTheTrayItemRestoresIt) {
  SimRun sim(DriverEnvironment());
  ASSERT_TRUE(sim.StartOnDesktop()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  EXPECT_TRUE(sim.errors().contains(
      QStringLiteral("window: XWayland (DISPLAY=%1)").arg(QString::fromStdString(g_kwin->x11Display()))))
      << sim.errors().toStdString();
  std::optional<KWinWindow> window;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (window = MainWindow()).has_value(); }, kWaitMs))
      << "KWin lists no driver window: " << Describe(g_kwin->Windows(kWindowQuery)) << "\n"
      << sim.errors().toStdString();
  EXPECT_TRUE(g_kwin->ActivateWindow(window->id));

  ASSERT_TRUE(g_kwin->session().WaitForOwner("org.velmora.Driver1", std::chrono::milliseconds(kWaitMs)))
      << sim.errors().toStdString();
  const testing::CommandResult hidden =
      g_kwin->session().Call("org.velmora.Driver1", "/org/velmora/Driver1", "org.velmora.Driver1.Hide");
  ASSERT_EQ(hidden.exitCode, 0) << hidden.errors;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindow(); }, kWaitMs))
      << Describe(g_kwin->Windows(kWindowQuery));

  std::vector<std::string> items;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(items = g_kwin->TrayItems()).empty(); }, kWaitMs))
      << "no item registered with kded's StatusNotifier watcher\n"
      << sim.errors().toStdString();
  ASSERT_EQ(items.size(), 1u);
  // "name/path", or the bare name for the item's default path.
  const std::size_t slash = items.front().find('/');
  const std::string service = items.front().substr(0, slash);
  const std::string path = slash == std::string::npos ? "/StatusNotifierItem" : items.front().substr(slash);
  const testing::CommandResult activated =
      g_kwin->session().Call(service, path, "org.kde.StatusNotifierItem.Activate", {"0", "0"});
  ASSERT_EQ(activated.exitCode, 0) << activated.errors;
  EXPECT_TRUE(QTest::qWaitFor([&] { return MainWindow().has_value(); }, kWaitMs))
      << "Activate did not bring the window back: " << Describe(g_kwin->Windows(kWindowQuery));
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_kwin->TrayItems().empty(); }, kWaitMs));

  sim.CloseFromTheWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !MainWindow(); }, kWaitMs));
}

// A rule's window in front puts its slot into the mouse once the focus has
// settled, and a window without a rule brings the base slot back. The driver
// learns the window in front from its own script, loaded into KWin for real;
// started into the tray (as at login) while the rule's window is in front,
// it takes the script's first report, which comes as the script runs.
TEST(KWinDriver, ARulesWindowInFrontSwitchesTheMouseToItsSlotAndBack) {
  testing::XProbeWindows x(g_kwin->x11Display());
  ASSERT_TRUE(x.ok());
  x.Open("VelmoraSlotEditor", "slot-editor", "Slot editor window");
  x.Open("VelmoraSlotGame", "slot-game", "Slot game window");
  const auto activate = [](const std::string& caption) {
    const auto windows = g_kwin->Windows(caption);
    return windows && !windows->empty() && g_kwin->ActivateWindow(windows->front().id);
  };
  ASSERT_TRUE(QTest::qWaitFor([&] { return activate("Slot game window"); }, kWaitMs))
      << Describe(g_kwin->Windows("Slot"));

  QProcessEnvironment env = DriverEnvironment();
  // The switcher's steps, for a failure's message.
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.config.debug=true"));
  SimRun sim(env);
  testing::WriteFile(sim.folder() / "app-slots.conf", "velmora-app-slots 1\non 3 app velmoraslotgame\n");
  // Slot 3 tells itself apart by button 5's report.
  ASSERT_TRUE(ini::WriteString(sim.folder() / "config.ini", "Config3", "K5", "1", testing::TestFiles()));
  ASSERT_TRUE(sim.StartOnDesktop({QStringLiteral("--hidden")})) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  const std::vector<std::string> slot3 = sim.NextCommands(8);
  ASSERT_EQ(slot3.size(), 8u) << sim.errors().toStdString();
  EXPECT_EQ(slot3[4], "07 10 04 01");  // button 5 as slot 3 has it
  EXPECT_TRUE(sim.errors().contains(QStringLiteral("application in front: the driver's KWin script")))
      << sim.errors().toStdString();

  ASSERT_TRUE(activate("Slot editor window"));
  EXPECT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  ASSERT_TRUE(activate("Slot game window"));
  EXPECT_EQ(sim.NextCommands(8), slot3) << sim.errors().toStdString();
  sim.CloseFromTheWindow();
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  return velmora::testing::RunDesktopTests(argc, argv, velmora::testing::KWinSession::MissingComponents(),
                                           [] {
                                             velmora::testing::KWinSession kwin;
                                             std::string error;
                                             if (!kwin.Start(error)) {
                                               std::cerr << "KWin did not start: " << error << "\n";
                                               return 1;
                                             }
                                             velmora::testing::UseXAuthorityOf(kwin.clientEnvironment());
                                             velmora::g_kwin = &kwin;
                                             return RUN_ALL_TESTS();
                                           });
}

// The driver inside a real KWin 5.27 (virtual output, XWayland): the build's
// program on the simulated mouse (velmora-sim) started with a Plasma Wayland
// session's environment, where it takes XWayland by itself; the tray through
// kded5's StatusNotifier watcher. One KWin for the whole program. Exits 77
// (skipped) where KWin, XWayland or kded5 is not installed.
//
// The pointer speed is not tried here: the virtual backend has no input
// devices, so KWin has none of the objects the driver writes it to
// (kwin_pointer_speed_test covers that binding against a stand-in).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <iostream>

#include "tests/kwin_session.h"
#include "tests/sim_run.h"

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

void Close(SimRun& sim) {
  sim.Send("close");
  EXPECT_EQ(sim.NextLine(), std::optional<std::string>(testing::kCloseReport)) << sim.errors().toStdString();
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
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

  Close(sim);
  EXPECT_TRUE(QTest::qWaitFor([&] { return !MainWindow(); }, kWaitMs));
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const std::string missing = velmora::testing::KWinSession::MissingComponents();
  if (!missing.empty()) {
    std::cerr << "skipped: not installed: " << missing << "\n";
    return 77;
  }
  // The driver's environment is the KWin session's alone.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM", "VELMORA_INPUT",
                           "DBUS_SESSION_BUS_ADDRESS", "XDG_CURRENT_DESKTOP", "XDG_SESSION_TYPE"})
    unsetenv(name);
  QCoreApplication app(argc, argv);
  int result = 1;
  {
    velmora::testing::KWinSession kwin;
    std::string error;
    if (!kwin.Start(error)) {
      std::cerr << "KWin did not start: " << error << "\n";
      return 1;
    }
    velmora::g_kwin = &kwin;
    result = RUN_ALL_TESTS();
  }
  return result;
}

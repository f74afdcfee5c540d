// The driver inside a real GNOME Shell 43, headless on Wayland: the build's
// program on the simulated mouse (velmora-sim) as a client of the shell,
// whose own control extension lists windows and reads settings as the shell
// sees them. One shell for the whole program. Exits 77 (skipped) where
// GNOME Shell or its AppIndicator extension is not installed.
//
// Built twice: without XWayland the driver is a native Wayland client;
// with it (VELMORA_GNOME_XWAYLAND, DISPLAY set as in a GNOME session) the
// driver takes XWayland by itself.
//
// The driver's own GNOME Shell extension is installed in the session and
// enabled: application slots follow two windows of different class, foot
// terminals on Wayland or X windows under XWayland.
#include <gtest/gtest.h>

#include <signal.h>
#include <QCoreApplication>
#include <QImage>
#include <QSet>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <set>

#include "config/ini_file.h"
#include "tests/desktop_test_main.h"
#include "tests/gnome_shell_session.h"
#include "tests/sim_run.h"
#ifdef VELMORA_GNOME_XWAYLAND
// Last: Xlib's macros clash with Qt's and GoogleTest's names.
#include "tests/x_probe_windows.h"
#endif

namespace velmora {
namespace {

using testing::GnomeShellSession;
using testing::kDefaultApply;
using testing::ShellWindow;
using testing::SimRun;

constexpr char kWindowTitle[] = "ZarvokRT-537游戏鼠标驱动";
constexpr char kInputProblemTitle[] = "Velmora：宏和快捷功能不可用";
#ifdef VELMORA_GNOME_XWAYLAND
constexpr bool kXWayland = true;
#else
constexpr bool kXWayland = false;
#endif
constexpr int kWaitMs = 20000;
constexpr char kFocusExtension[] = VELMORA_SOURCE_DIR "/packaging/gnome-shell/velmora-focus@velmora.org";

GnomeShellSession* g_shell = nullptr;

QProcessEnvironment DriverEnvironment(const testing::Environment& extra = {}) {
  QProcessEnvironment env;
  for (const auto& [name, value] : g_shell->clientEnvironment())
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  for (const auto& [name, value] : extra)
    env.insert(QString::fromStdString(name), QString::fromStdString(value));
  return env;
}

// The driver's main window as the shell lists it, once it is there.
std::optional<ShellWindow> MainWindow(int timeoutMs = kWaitMs) {
  std::optional<ShellWindow> found;
  (void)QTest::qWaitFor(
      [&] {
        if (const auto windows = g_shell->Windows())
          for (const ShellWindow& window : *windows)
            if (window.title == kWindowTitle) found = window;
        return found.has_value();
      },
      timeoutMs);
  return found;
}

std::string Describe(const std::optional<std::vector<ShellWindow>>& windows) {
  if (!windows) return "(the shell did not answer)";
  std::string text;
  for (const ShellWindow& w : *windows)
    text += "[" + w.wmClass + " \"" + w.title + "\" pid " + std::to_string(w.pid) +
            (w.showing ? " showing" : "") + (w.focus ? " focused" : "") + "] ";
  return text.empty() ? "(no windows)" : text;
}

// The window maps on the shell's screen; on a Wayland desktop where
// /dev/uinput cannot be opened the user is told so in a window beside it,
// and in the log; a click on a button's field opens its function menu.
TEST(GnomeShellDriver, TheWindowIsOnScreenAndAMissingUinputIsTold) {
  SimRun sim(DriverEnvironment());
  ASSERT_TRUE(sim.StartOnDesktop()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  const std::optional<ShellWindow> window = MainWindow();
  ASSERT_TRUE(window) << "no driver window in the shell: " << Describe(g_shell->Windows()) << "\n"
                      << sim.errors().toStdString();
  EXPECT_EQ(QString::number(window->pid), sim.pid());
  const QString windowSystem =
      kXWayland ? QStringLiteral("window: XWayland (DISPLAY=%1)")
                      .arg(QString::fromStdString(g_shell->clientEnvironment().at("DISPLAY")))
                : QStringLiteral("window: native Wayland");
  EXPECT_TRUE(sim.errors().contains(windowSystem)) << sim.errors().toStdString();

  // Raised out of the overview the shell starts in, the window's skin is
  // on the screen: a screenshot through the shell's own interface.
  ASSERT_TRUE(g_shell->ActivateTitled(kWindowTitle));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        bool overview = true;
        return g_shell->Windows(&overview) && !overview && g_shell->WindowTitled(kWindowTitle) &&
               g_shell->WindowTitled(kWindowTitle)->showing;
      },
      kWaitMs))
      << Describe(g_shell->Windows());
  // The desktop behind is one flat colour; the skin is a picture. The
  // shell draws the window a few frames after it raised it.
  const std::optional<ShellWindow> shown = g_shell->WindowTitled(kWindowTitle);
  ASSERT_TRUE(shown);
  const std::filesystem::path shot = g_shell->session().root() / "screen.png";
  QRect frame;
  qsizetype colourCount = 0;
  const bool drawn = QTest::qWaitFor(
      [&] {
        if (!g_shell->Screenshot(shot)) return false;
        const QImage screen(QString::fromStdString(shot.string()));
        frame = QRect(shown->x, shown->y, shown->width, shown->height).intersected(screen.rect());
        QSet<QRgb> colours;
        for (int y = frame.top(); y <= frame.bottom(); y += 2)
          for (int x = frame.left(); x <= frame.right(); x += 2) colours.insert(screen.pixel(x, y));
        colourCount = colours.size();
        return screen.size() == QSize(1280, 800) && frame.width() * frame.height() > 200 * 200 &&
               colourCount > 500;
      },
      kWaitMs);
  EXPECT_TRUE(drawn) << "the window's place (" << frame.x() << "," << frame.y() << " " << frame.width() << "x"
                     << frame.height() << ") shows " << colourCount << " colours, no skin\n"
                     << g_shell->log();

  // The message names what is wrong: no node (the module is not loaded),
  // or a node this user may not open (no udev rule). The test never
  // touches /dev: it checks the case this machine is in.
  const bool uinputExists = access("/dev/uinput", F_OK) == 0;
  const bool uinputOpens = access("/dev/uinput", R_OK | W_OK) == 0;
  const auto messageShown = [&] {
    if (const auto windows = g_shell->Windows())
      for (const ShellWindow& w : *windows)
        if (w.pid == window->pid && w.title == kInputProblemTitle && w.showing) return true;
    return false;
  };
  if (uinputOpens) {
    EXPECT_FALSE(sim.errors().contains(QStringLiteral("synthetic input: none")))
        << sim.errors().toStdString();
    EXPECT_FALSE(messageShown()) << Describe(g_shell->Windows());
  } else {
    EXPECT_TRUE(sim.errors().contains(QStringLiteral("synthetic input: none, /dev/uinput")))
        << sim.errors().toStdString();
    EXPECT_TRUE(sim.errors().contains(uinputExists ? QStringLiteral("71-velmora-uinput.rules")
                                                   : QStringLiteral("modprobe uinput")))
        << sim.errors().toStdString();
    // A window of the driver's own beside the main window.
    EXPECT_TRUE(QTest::qWaitFor(messageShown, kWaitMs))
        << "no message window: " << Describe(g_shell->Windows());
  }

  // A click on button 6's field (the skin's Button6: 266,273 196x26 in the
  // window, below where the message sits) opens its function menu, a window
  // of the driver's own. Under XWayland the driver places it below the
  // field; on native Wayland the desktop places it.
  constexpr QRect kButton6Field(266, 273, 196, 26);
  const std::optional<std::vector<ShellWindow>> before = g_shell->Windows();
  ASSERT_TRUE(before);
  const auto newWindow = [&]() -> std::optional<ShellWindow> {
    if (const auto windows = g_shell->Windows())
      for (const ShellWindow& w : *windows) {
        const bool known = std::any_of(before->begin(), before->end(), [&](const ShellWindow& b) {
          return b.title == w.title && b.pid == w.pid;
        });
        if (w.pid == window->pid && !known && w.showing) return w;
      }
    return std::nullopt;
  };
  // The simulator's companion window comes after the driver's first frame
  // and takes the focus (which would close an open menu), and the shell may
  // move the main window as it places it: once the companion is there, the
  // main window is activated again and clicked when it has the focus and
  // stands still.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const std::optional<std::vector<ShellWindow>> windows = g_shell->Windows();
        return windows && std::any_of(windows->begin(), windows->end(), [](const ShellWindow& w) {
                 return w.title.rfind("velmora-sim", 0) == 0 && w.showing;
               });
      },
      kWaitMs))
      << Describe(g_shell->Windows());
  ASSERT_TRUE(g_shell->ActivateTitled(kWindowTitle));
  std::optional<ShellWindow> now;
  const bool settled = QTest::qWaitFor(
      [&] {
        const std::optional<ShellWindow> previous = now;
        QTest::qWait(300);
        now = g_shell->WindowTitled(kWindowTitle);
        return now && now->focus && previous && previous->x == now->x && previous->y == now->y;
      },
      kWaitMs);
  ASSERT_TRUE(settled) << Describe(g_shell->Windows());
  ASSERT_TRUE(g_shell->Click(now->x + kButton6Field.center().x(), now->y + kButton6Field.center().y()));
  std::optional<ShellWindow> menu;
  EXPECT_TRUE(QTest::qWaitFor([&] { return (menu = newWindow()).has_value(); }, kWaitMs))
      << "no function menu: " << Describe(g_shell->Windows());
  if (menu && kXWayland) {
    EXPECT_NEAR(menu->x, now->x + kButton6Field.left(), 40) << Describe(g_shell->Windows());
    EXPECT_NEAR(menu->y, now->y + kButton6Field.bottom(), 40) << Describe(g_shell->Windows());
  }
  sim.CloseFromTheWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return !MainWindow(0); }, kWaitMs)) << Describe(g_shell->Windows());
}

// Hidden, the driver is an item of the AppIndicator extension's
// StatusNotifier watcher; the item's Activate (the panel's click) brings the
// window back.
TEST(GnomeShellDriver, TheTrayItemRegistersWithTheShellAndActivateRestoresTheWindow) {
  SimRun sim(DriverEnvironment());
  ASSERT_TRUE(sim.StartOnDesktop()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  ASSERT_TRUE(MainWindow()) << Describe(g_shell->Windows());

  // The icon goes to the panel as the window leaves it.
  ASSERT_TRUE(g_shell->session().WaitForOwner("org.velmora.Driver1", std::chrono::milliseconds(kWaitMs)))
      << sim.errors().toStdString();
  const testing::CommandResult hidden =
      g_shell->session().Call("org.velmora.Driver1", "/org/velmora/Driver1", "org.velmora.Driver1.Hide");
  ASSERT_EQ(hidden.exitCode, 0) << hidden.errors;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !MainWindow(0); }, kWaitMs)) << Describe(g_shell->Windows());
  std::vector<std::string> items;
  ASSERT_TRUE(QTest::qWaitFor([&] { return !(items = g_shell->TrayItems()).empty(); }, kWaitMs))
      << "no item registered with the StatusNotifier watcher\n"
      << sim.errors().toStdString();
  ASSERT_EQ(items.size(), 1u);
  const std::string& item = items.front();
  const std::size_t slash = item.find('/');
  // "name/path", or "name@/path" as the AppIndicator extension keeps it.
  std::string service = item.substr(0, slash);
  if (!service.empty() && service.back() == '@') service.pop_back();
  const std::string path = slash == std::string::npos ? "/StatusNotifierItem" : item.substr(slash);

  const testing::CommandResult activated =
      g_shell->session().Call(service, path, "org.kde.StatusNotifierItem.Activate", {"0", "0"});
  ASSERT_EQ(activated.exitCode, 0) << activated.errors;
  const std::optional<ShellWindow> back = MainWindow();
  ASSERT_TRUE(back) << "Activate did not bring the window back: " << Describe(g_shell->Windows());
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return g_shell->WindowTitled(kWindowTitle) && g_shell->WindowTitled(kWindowTitle)->showing; },
      kWaitMs))
      << Describe(g_shell->Windows());
  // The icon leaves the panel as the window comes back.
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_shell->TrayItems().empty(); }, kWaitMs));
  sim.CloseFromTheWindow();
}

// The slot's pointer speed goes through real dconf to the shell's own
// settings; the close gives the user's own value back.
TEST(GnomeShellDriver, ThePointerSpeedReachesTheShellAndTheUsersOwnComesBackAtTheEnd) {
  testing::DesktopSession& session = g_shell->session();
  ASSERT_EQ(
      session.Run({"gsettings", "set", "org.gnome.desktop.peripherals.mouse", "speed", "-0.25"}).exitCode, 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return g_shell->MouseSpeed() == -0.25; }, kWaitMs));

  SimRun sim(DriverEnvironment());
  // Every slot at speed 15 of 1..20: 5 steps of 10 above the middle.
  std::string config = testing::ReadFile(sim.folder() / "config.ini");
  for (std::size_t at = config.find("DPI_SPEED="); at != std::string::npos;
       at = config.find("DPI_SPEED=", at + 1)) {
    const std::size_t end = config.find_first_of("\r\n", at);
    config.replace(at, end - at, "DPI_SPEED=15");
  }
  testing::WriteFile(sim.folder() / "config.ini", config);
  ASSERT_TRUE(sim.StartOnDesktop()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8).size(), 8u) << sim.errors().toStdString();
  EXPECT_TRUE(sim.errors().contains(QStringLiteral("pointer speed: GNOME's"))) << sim.errors().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_shell->MouseSpeed() == 0.5; }, kWaitMs))
      << "the shell reads " << g_shell->MouseSpeed().value_or(-9) << "\n"
      << sim.errors().toStdString();
  EXPECT_EQ(session.Run({"gsettings", "get", "org.gnome.desktop.peripherals.mouse", "speed"}).output,
            "0.5\n");

  sim.CloseFromTheWindow();
  EXPECT_TRUE(QTest::qWaitFor([&] { return g_shell->MouseSpeed() == -0.25; }, kWaitMs))
      << "the shell reads " << g_shell->MouseSpeed().value_or(-9);
}

// Two windows of different class for application slots, and the class in
// front. On Wayland, foot terminals (the app_id is the wm_class); under
// XWayland, X windows of the test's own.
class SlotWindows {
 public:
  static constexpr char kGame[] = "velmora-slot-game";
  static constexpr char kEditor[] = "velmora-slot-editor";

  SlotWindows() = default;
  ~SlotWindows() {
    for (const pid_t terminal : terminals_)
      if (terminal > 0) kill(terminal, SIGTERM);
  }
  SlotWindows(const SlotWindows&) = delete;
  SlotWindows& operator=(const SlotWindows&) = delete;

  // Why these windows cannot be made here; empty when they can.
  static std::string Missing() {
    if (!kXWayland && std::system("command -v foot >/dev/null 2>&1") != 0) return "foot is not installed";
    return {};
  }

  bool Open() {
    for (const char* wmClass : {kEditor, kGame}) {
#ifdef VELMORA_GNOME_XWAYLAND
      if (!x_.ok()) return false;
      x_.Open(wmClass, wmClass, std::string(wmClass) + " title");
#else
      terminals_.push_back(
          g_shell->session().Spawn({"foot", std::string("--app-id=") + wmClass, "sleep", "600"}, wmClass,
                                   g_shell->clientEnvironment()));
#endif
      if (!QTest::qWaitFor([&] { return g_shell->Window(wmClass).has_value(); }, kWaitMs)) return false;
    }
    return true;
  }

  // The window of that class in front and staying there (the shell starts
  // in the overview, which the first activation leaves, and a window that
  // has just mapped may still take the focus).
  static bool BringInFront(const char* wmClass) {
    return QTest::qWaitFor(
        [&] {
          g_shell->Activate(wmClass);
          QTest::qWait(300);
          const auto window = g_shell->Window(wmClass);
          return window && window->focus;
        },
        kWaitMs);
  }

 private:
  std::vector<pid_t> terminals_;
#ifdef VELMORA_GNOME_XWAYLAND
  testing::XProbeWindows x_{g_shell->clientEnvironment().at("DISPLAY")};
#endif
};

// A rule's window in front puts its slot into the mouse once the focus has
// settled, and a window without a rule brings the base slot back; the
// driver's extension tells the driver, which is started into the tray (as
// at login) while the rule's window is in front.
TEST(GnomeShellDriver, ARulesWindowInFrontSwitchesTheMouseToItsSlotAndBack) {
  if (const std::string missing = SlotWindows::Missing(); !missing.empty()) GTEST_SKIP() << missing;
  SlotWindows windows;
  ASSERT_TRUE(windows.Open()) << Describe(g_shell->Windows()) << g_shell->log();
  ASSERT_TRUE(SlotWindows::BringInFront(SlotWindows::kGame)) << Describe(g_shell->Windows());

  QProcessEnvironment env = DriverEnvironment();
  // The switcher's steps, for a failure's message.
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.config.debug=true"));
  SimRun sim(env);
  testing::WriteFile(sim.folder() / "app-slots.conf",
                     std::string("velmora-app-slots 1\non 3 app ") + SlotWindows::kGame + "\n");
  // Slot 3 tells itself apart by button 5's report.
  ASSERT_TRUE(ini::WriteString(sim.folder() / "config.ini", "Config3", "K5", "1", testing::TestFiles()));
  ASSERT_TRUE(sim.StartOnDesktop({QStringLiteral("--hidden")})) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  const std::vector<std::string> slot3 = sim.NextCommands(8);
  ASSERT_EQ(slot3.size(), 8u) << sim.errors().toStdString() << g_shell->log();
  EXPECT_EQ(slot3[4], "07 10 04 01");  // button 5 as slot 3 has it
  EXPECT_TRUE(
      sim.errors().contains(QStringLiteral("application in front: the driver's GNOME Shell extension")))
      << sim.errors().toStdString();

  ASSERT_TRUE(g_shell->Activate(SlotWindows::kEditor));
  EXPECT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  ASSERT_TRUE(g_shell->Activate(SlotWindows::kGame));
  EXPECT_EQ(sim.NextCommands(8), slot3) << sim.errors().toStdString();
  sim.CloseFromTheWindow();
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  return velmora::testing::RunDesktopTests(
      argc, argv, velmora::testing::GnomeShellSession::MissingComponents(), [] {
        velmora::testing::GnomeShellSession shell;
        std::string error;
        if (!shell.Start(error, velmora::kXWayland, {velmora::kFocusExtension})) {
          std::cerr << "GNOME Shell did not start: " << error << "\n";
          return 1;
        }
#ifdef VELMORA_GNOME_XWAYLAND
        velmora::testing::UseXAuthorityOf(shell.clientEnvironment());
#endif
        velmora::g_shell = &shell;
        return RUN_ALL_TESTS();
      });
}

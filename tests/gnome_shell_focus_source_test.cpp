// The GNOME Shell focus source against a real GNOME Shell 43 (headless,
// Wayland) running the driver's own extension: two foot terminals of
// different app_id (or, built with VELMORA_GNOME_XWAYLAND, two X windows of
// different class under the shell's XWayland), focus moved through the shell (the tests' control
// extension), a title change, and the extension switched off and on
// through the shell's own interface. The test's connection owns
// org.velmora.Driver1, as the driver's does. One shell for the program;
// exits 77 (skipped) where GNOME Shell or foot is not installed.
#include "platform/linux/gnome_shell_focus_source.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <vector>

#include "platform/linux/focus_report_receiver.h"
#include "tests/desktop_test_main.h"
#include "tests/focus_reports.h"
#include "tests/focused_application_print.h"
#include "tests/gnome_shell_session.h"
#include "tests/warning_log.h"
#ifdef VELMORA_GNOME_XWAYLAND
// Last: Xlib's macros clash with Qt's and GoogleTest's names.
#include "tests/x_probe_windows.h"
#endif

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::GnomeShellSession;

using testing::Describe;
using Reports = testing::FocusReports;

constexpr int kWaitMs = 15000;
constexpr char kExtension[] = VELMORA_SOURCE_DIR "/packaging/gnome-shell/velmora-focus@velmora.org";

GnomeShellSession* g_shell = nullptr;
QDBusConnection* g_bus = nullptr;

bool SetExtension(bool enabled) {
  const auto reply = g_shell->session().Call(
      "org.gnome.Shell", "/org/gnome/Shell",
      enabled ? "org.gnome.Shell.Extensions.EnableExtension" : "org.gnome.Shell.Extensions.DisableExtension",
      {GnomeShellFocusSource::kExtensionUuid});
  return reply.exitCode == 0;
}

#ifndef VELMORA_GNOME_XWAYLAND
// Two foot terminals, native Wayland clients: the app_id is the wm_class,
// and a Wayland window has no instance name of its own. B renames itself
// once a file exists (the shell has no keyboard to type with).
class Probes {
 public:
  bool Open() {
    if (b_ > 0) return true;
    a_ = Start("velmora-probe-a", root() / "never");
    if (!WaitForWindow("velmora-probe-a")) return false;
    b_ = Start("velmora-probe-b", root() / "rename-b");
    return WaitForWindow("velmora-probe-b");
  }
  void RenameB() { std::ofstream(root() / "rename-b").put('\n'); }

  // The shell's pid of a Wayland client is its process.
  FocusedApplication a() const { return {"velmora-probe-a", "", "velmora-probe-a title", Pid(a_)}; }
  FocusedApplication b() const { return {"velmora-probe-b", "", "velmora-probe-b title", Pid(b_)}; }
  FocusedApplication renamedB() const { return {"velmora-probe-b", "", "velmora-probe-b renamed", Pid(b_)}; }

 private:
  static fs::path root() { return g_shell->session().root(); }
  static uint32_t Pid(pid_t pid) { return static_cast<uint32_t>(pid); }
  static bool WaitForWindow(const std::string& wmClass) {
    return QTest::qWaitFor([&] { return g_shell->Window(wmClass).has_value(); }, kWaitMs);
  }
  static pid_t Start(const std::string& appId, const fs::path& renameWhen) {
    const std::string script = "while [ ! -e '" + renameWhen.string() +
                               "' ]; do sleep 0.1; done; printf '\\033]2;%s renamed\\007' " + appId +
                               "; exec sleep 600";
    return g_shell->session().Spawn(
        {"foot", "--app-id=" + appId, "--title=" + appId + " title", "sh", "-c", script}, appId,
        g_shell->clientEnvironment());
  }

  pid_t a_ = -1;
  pid_t b_ = -1;
};
#else
// Two X windows of the test's own under the shell's XWayland: the class is
// the wm_class, and the instance comes along.
class Probes {
 public:
  bool Open() {
    if (b_ != 0) return true;
    if (!x_.ok()) return false;
    x_.Open("velmora-probe-a", "probe-a", "velmora-probe-a title");
    if (!WaitForWindow("velmora-probe-a")) return false;
    b_ = x_.Open("velmora-probe-b", "probe-b", "velmora-probe-b title");
    return WaitForWindow("velmora-probe-b");
  }
  void RenameB() { x_.SetTitle(b_, "velmora-probe-b renamed"); }

  FocusedApplication a() const { return {"velmora-probe-a", "probe-a", "velmora-probe-a title", Pid()}; }
  FocusedApplication b() const { return {"velmora-probe-b", "probe-b", "velmora-probe-b title", Pid()}; }
  FocusedApplication renamedB() const {
    return {"velmora-probe-b", "probe-b", "velmora-probe-b renamed", Pid()};
  }

 private:
  static uint32_t Pid() { return static_cast<uint32_t>(getpid()); }
  static bool WaitForWindow(const std::string& wmClass) {
    return QTest::qWaitFor([&] { return g_shell->Window(wmClass).has_value(); }, kWaitMs);
  }

  testing::XProbeWindows x_{g_shell->clientEnvironment().at("DISPLAY")};
  Window b_ = 0;
};
#endif

// Shared by the cases: the windows stay while the program's shell runs,
// and close before it ends.
std::unique_ptr<Probes> g_probes;
Probes& SharedProbes() {
  if (!g_probes) g_probes = std::make_unique<Probes>();
  return *g_probes;
}

// The shell starts in the overview, which the first activation leaves; and
// a window that has just mapped may still take the focus: B in front and
// staying there.
bool BringBInFront() {
  return QTest::qWaitFor(
      [] {
        g_shell->Activate("velmora-probe-b");
        QTest::qWait(300);
        const auto window = g_shell->Window("velmora-probe-b");
        return window && window->focus;
      },
      kWaitMs);
}

TEST(GnomeShellFocusSourceTest, ReportsFocusAndTitleChangesFromTheDriversExtension) {
  Probes& probes = SharedProbes();
  ASSERT_TRUE(probes.Open()) << g_shell->log();
  ASSERT_TRUE(BringBInFront());

  Reports reports;
  {
    GnomeShellFocusSource source(*g_bus, true);
    ASSERT_TRUE(source.Watch(reports.callback()));
    // The window in front as the source starts.
    ASSERT_TRUE(reports.WaitFor(1)) << g_shell->log();
    ASSERT_TRUE(g_shell->Activate("velmora-probe-a"));
    ASSERT_TRUE(reports.WaitFor(2)) << Describe(reports.seen);
    ASSERT_TRUE(g_shell->Activate("velmora-probe-b"));
    ASSERT_TRUE(reports.WaitFor(3)) << Describe(reports.seen);
    probes.RenameB();
    ASSERT_TRUE(reports.WaitFor(4)) << Describe(reports.seen);
    QTest::qWait(300);
  }
  EXPECT_EQ(reports.seen,
            (std::vector<FocusedApplication>{probes.b(), probes.a(), probes.b(), probes.renamedB()}))
      << Describe(reports.seen);
}

TEST(GnomeShellFocusSourceTest, ADisabledExtensionIsSaidOnceWithTheCommandThenWorksWhenEnabled) {
  const Probes& probes = SharedProbes();
  ASSERT_TRUE(SharedProbes().Open()) << g_shell->log();
  ASSERT_TRUE(BringBInFront());
  ASSERT_TRUE(SetExtension(false));
  testing::WarningLog log;
  SetLogSink(&log);
  Reports reports;
  GnomeShellFocusSource source(*g_bus, true);
  const bool watching = source.Watch(reports.callback());
  SetLogSink(nullptr);
  EXPECT_TRUE(watching);
  ASSERT_EQ(log.warnings.size(), 1u);
  EXPECT_NE(log.warnings[0].find("gnome-extensions enable velmora-focus@velmora.org"), std::string::npos)
      << log.warnings[0];
  EXPECT_TRUE(reports.seen.empty());

  // The user enables it: the window in front comes without a restart.
  ASSERT_TRUE(SetExtension(true));
  ASSERT_TRUE(reports.WaitFor(1));
  // B's title is its first or its new one, as the cases ran.
  EXPECT_EQ(reports.seen.front().appId, probes.b().appId) << Describe(reports.seen);
  EXPECT_EQ(reports.seen.front().instanceName, probes.b().instanceName) << Describe(reports.seen);
  EXPECT_EQ(reports.seen.front().pid, probes.b().pid) << Describe(reports.seen);

  // On X11 the X server's source does the work: no claim, no message.
  ASSERT_TRUE(SetExtension(false));
  testing::WarningLog x11Log;
  SetLogSink(&x11Log);
  GnomeShellFocusSource onX11(*g_bus, false);
  Reports x11Reports;
  EXPECT_FALSE(onX11.Watch(x11Reports.callback()));
  SetLogSink(nullptr);
  EXPECT_TRUE(x11Log.warnings.empty());
  ASSERT_TRUE(SetExtension(true));
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  std::string missing = velmora::testing::GnomeShellSession::MissingComponents();
  if (std::system("command -v foot >/dev/null 2>&1") != 0) missing += missing.empty() ? "foot" : ", foot";
  return velmora::testing::RunDesktopTests(argc, argv, missing, [] {
    velmora::testing::GnomeShellSession shell;
    std::string error;
#ifdef VELMORA_GNOME_XWAYLAND
    constexpr bool xwayland = true;
#else
    constexpr bool xwayland = false;
#endif
    if (!shell.Start(error, xwayland, {velmora::kExtension})) {
      std::cerr << "GNOME Shell did not start: " << error << "\n";
      return 1;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(shell.session().busAddress()), "velmora-driver");
    if (!bus.isConnected() || !bus.registerService(velmora::kFocusReportService)) {
      std::cerr << "cannot own " << velmora::kFocusReportService << " on the session's bus\n";
      return 1;
    }
    velmora::testing::UseXAuthorityOf(shell.clientEnvironment());
    velmora::g_shell = &shell;
    velmora::g_bus = &bus;
    const int run = RUN_ALL_TESTS();
    velmora::g_probes.reset();
    QDBusConnection::disconnectFromBus("velmora-driver");
    return run;
  });
}

// The GNOME Shell focus source against a real GNOME Shell 43 (headless,
// Wayland) running the driver's own extension: two foot terminals of
// different app_id, focus moved through the shell (the tests' control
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
#include <vector>

#include "platform/linux/focus_report_receiver.h"
#include "tests/focused_application_print.h"
#include "tests/gnome_shell_session.h"
#include "tests/warning_log.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::GnomeShellSession;

constexpr int kWaitMs = 15000;
constexpr char kExtension[] = VELMORA_SOURCE_DIR "/packaging/gnome-shell/velmora-focus@velmora.org";

GnomeShellSession* g_shell = nullptr;
QDBusConnection* g_bus = nullptr;

struct Reports {
  std::vector<FocusedApplication> seen;
  FocusSource::Callback callback() {
    return [this](const FocusedApplication& app) { seen.push_back(app); };
  }
  bool WaitFor(size_t count) {
    return QTest::qWaitFor([&] { return seen.size() >= count; }, kWaitMs);
  }
};

std::string Describe(const std::vector<FocusedApplication>& apps) {
  std::string text;
  for (const FocusedApplication& app : apps)
    text += "[" + app.appId + " | " + app.title + " | " + std::to_string(app.pid) + "] ";
  return text;
}

bool SetExtension(bool enabled) {
  const auto reply = g_shell->session().Call(
      "org.gnome.Shell", "/org/gnome/Shell",
      enabled ? "org.gnome.Shell.Extensions.EnableExtension" : "org.gnome.Shell.Extensions.DisableExtension",
      {GnomeShellFocusSource::kExtensionUuid});
  return reply.exitCode == 0;
}

// A foot terminal; it renames its window once `renameWhen` exists.
pid_t StartTerminal(const std::string& appId, const fs::path& renameWhen) {
  const std::string script = "while [ ! -e '" + renameWhen.string() +
                             "' ]; do sleep 0.1; done; printf '\\033]2;%s renamed\\007' " + appId +
                             "; exec sleep 600";
  auto env = g_shell->clientEnvironment();
  return g_shell->session().Spawn(
      {"foot", "--app-id=" + appId, "--title=" + appId + " title", "sh", "-c", script}, appId, env);
}

TEST(GnomeShellFocusSourceTest, ReportsFocusAndTitleChangesFromTheDriversExtension) {
  const fs::path rename = g_shell->session().root() / "rename-b";
  const pid_t a = StartTerminal("velmora-probe-a", g_shell->session().root() / "never");
  ASSERT_TRUE(QTest::qWaitFor([] { return g_shell->Window("velmora-probe-a").has_value(); }, kWaitMs))
      << g_shell->log();
  const pid_t b = StartTerminal("velmora-probe-b", rename);
  ASSERT_TRUE(QTest::qWaitFor([] { return g_shell->Window("velmora-probe-b").has_value(); }, kWaitMs))
      << g_shell->log();
  // The shell starts in the overview, which the first activation leaves; and
  // a window that has just mapped may still take the focus: B in front and
  // staying there.
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        g_shell->Activate("velmora-probe-b");
        QTest::qWait(300);
        const auto window = g_shell->Window("velmora-probe-b");
        return window && window->focus;
      },
      kWaitMs));

  const FocusedApplication probeA{"velmora-probe-a", "", "velmora-probe-a title", static_cast<uint32_t>(a)};
  const FocusedApplication probeB{"velmora-probe-b", "", "velmora-probe-b title", static_cast<uint32_t>(b)};
  const FocusedApplication renamedB{"velmora-probe-b", "", "velmora-probe-b renamed",
                                    static_cast<uint32_t>(b)};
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
    std::ofstream(rename).put('\n');
    ASSERT_TRUE(reports.WaitFor(4)) << Describe(reports.seen);
    QTest::qWait(300);
  }
  // foot's pid is the shell's word for a Wayland client: the process itself.
  EXPECT_EQ(reports.seen, (std::vector<FocusedApplication>{probeB, probeA, probeB, renamedB}))
      << Describe(reports.seen);
}

TEST(GnomeShellFocusSourceTest, ADisabledExtensionIsSaidOnceWithTheCommandThenWorksWhenEnabled) {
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
  EXPECT_EQ(reports.seen.front().appId, "velmora-probe-b") << Describe(reports.seen);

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
  ::testing::InitGoogleTest(&argc, argv);
  std::string missing = velmora::testing::GnomeShellSession::MissingComponents();
  if (std::system("command -v foot >/dev/null 2>&1") != 0) missing += missing.empty() ? "foot" : ", foot";
  if (!missing.empty()) {
    std::cerr << "skipped: not installed: " << missing << "\n";
    return 77;
  }
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS"})
    unsetenv(name);
  QCoreApplication app(argc, argv);
  int result = 1;
  {
    velmora::testing::GnomeShellSession shell;
    std::string error;
    if (!shell.Start(error, false, {velmora::kExtension})) {
      std::cerr << "GNOME Shell did not start: " << error << "\n";
      return 1;
    }
    QDBusConnection bus =
        QDBusConnection::connectToBus(QString::fromStdString(shell.session().busAddress()), "velmora-driver");
    if (!bus.isConnected() || !bus.registerService(velmora::kFocusReportService)) {
      std::cerr << "cannot own " << velmora::kFocusReportService << " on the session's bus\n";
      return 1;
    }
    velmora::g_shell = &shell;
    velmora::g_bus = &bus;
    result = RUN_ALL_TESTS();
  }
  QDBusConnection::disconnectFromBus("velmora-driver");
  return result;
}

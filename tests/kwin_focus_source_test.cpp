// The KWin focus source against a real KWin 5.27 (virtual output, XWayland):
// the driver's own script loaded into it, two X windows of different
// classes under XWayland, focus moved through KWin's window runner. The
// test's connection owns org.velmora.Driver1, as the driver's does. One
// KWin for the program; exits 77 (skipped) where KWin is not installed.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QTest>
#include <iostream>
#include <vector>

#include "platform/linux/focus_report_receiver.h"
#include "platform/linux/kwin_script_focus_source.h"
#include "tests/desktop_test_main.h"
#include "tests/focus_reports.h"
#include "tests/focused_application_print.h"
#include "tests/kwin_session.h"
// Last: Xlib's macros (None, Bool) clash with Qt's and GoogleTest's names.
#include "tests/x_probe_windows.h"

namespace velmora {
namespace {

using testing::KWinSession;

using testing::Describe;
using Reports = testing::FocusReports;

// Upper limit for the polling waits, in milliseconds. QTest::qWaitFor returns as soon as its
// condition holds, so a generous limit costs time only when a test fails.
constexpr int kWaitMs = 10000;
constexpr char kScript[] = VELMORA_SOURCE_DIR "/packaging/kwin/velmora-focus.js";

// Both pointers refer to locals of the lambda in main(), set just before RUN_ALL_TESTS(). They are
// valid only while the tests run.
KWinSession* g_kwin = nullptr;
QDBusConnection* g_bus = nullptr;

// Activates the first window the runner finds for the caption. The caption must be specific enough
// to find the intended one: "Probe" alone matches both windows of the first test. False when KWin
// does not answer, finds nothing or rejects the activation.
bool Activate(const std::string& caption) {
  const auto windows = g_kwin->Windows(caption);
  if (!windows || windows->empty()) return false;
  return g_kwin->ActivateWindow(windows->front().id);
}

// Asks KWin itself rather than the focus source, so the tests check what is really loaded. An
// error reply also counts as not loaded.
bool ScriptLoaded() {
  QDBusMessage call = QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting",
                                                     "isScriptLoaded");
  call << QString::fromLatin1(KWinScriptFocusSource::kScriptName);
  const QDBusReply<bool> reply = g_bus->call(call);
  return reply.isValid() && reply.value();
}

// Follows one source through its life. The expected reports are B at the start, A, B again, then B
// under its new caption: four in all.
TEST(KWinScriptFocusSourceTest, ReportsActivationsAndCaptionChangesThenUnloads) {
  testing::XProbeWindows x(g_kwin->x11Display());
  ASSERT_TRUE(x.ok());
  x.Open("VelmoraProbeA", "probe-a", "Probe A window");
  const Window second = x.Open("VelmoraProbeB", "probe-b", "Probe B window");
  // KWin learns of new X windows asynchronously. The wait also keeps Qt's events running, and
  // "Probe" is the beginning both captions share.
  ASSERT_TRUE(QTest::qWaitFor(
      [] {
        const auto windows = g_kwin->Windows("Probe");
        return windows && windows->size() == 2;
      },
      kWaitMs));
  // Puts B in front before the script is loaded, so that the first report has a known value.
  ASSERT_TRUE(Activate("Probe B window"));

  // This process opens the probe windows itself, so its own pid is the one expected. The expected
  // ids are lower case although the classes are opened with capitals.
  const auto pid = static_cast<uint32_t>(getpid());
  const FocusedApplication a{"velmoraprobea", "probe-a", "Probe A window", pid};
  const FocusedApplication b{"velmoraprobeb", "probe-b", "Probe B window", pid};
  const FocusedApplication bRenamed{"velmoraprobeb", "probe-b", "Probe B renamed", pid};
  Reports reports;
  {
    // The inner scope sets the source's lifetime: leaving it must unload the script, which the
    // checks after the scope rely on.
    KWinScriptFocusSource source(*g_bus, kScript);
    ASSERT_TRUE(source.Watch(reports.callback()));
    EXPECT_TRUE(ScriptLoaded());
    // The window in front when the script starts.
    ASSERT_TRUE(reports.WaitFor(1)) << g_kwin->log();
    EXPECT_EQ(reports.seen.back(), b) << Describe(reports.seen);

    ASSERT_TRUE(Activate("Probe A window"));
    ASSERT_TRUE(reports.WaitFor(2));
    ASSERT_TRUE(Activate("Probe B window"));
    ASSERT_TRUE(reports.WaitFor(3));
    x.SetTitle(second, "Probe B renamed");
    ASSERT_TRUE(reports.WaitFor(4));
    // KWin's empty activation between two windows is no report of its own.
    QTest::qWait(300);
  }
  // Compares the whole sequence, so a surplus or repeated report fails here as well as a missing
  // one.
  EXPECT_EQ(reports.seen, (std::vector<FocusedApplication>{b, a, b, bRenamed})) << Describe(reports.seen);
  EXPECT_FALSE(ScriptLoaded());
  // Unloaded: a later activation reaches nobody.
  ASSERT_TRUE(Activate("Probe A window"));
  QTest::qWait(300);
  EXPECT_EQ(reports.seen.size(), 4u);
}

// A script already loaded under the source's own name must not keep Watch() from working.
TEST(KWinScriptFocusSourceTest, AScriptLeftLoadedIsReplaced) {
  testing::XProbeWindows x(g_kwin->x11Display());
  ASSERT_TRUE(x.ok());
  x.Open("VelmoraProbeC", "probe-c", "Probe C window");
  // Retries the activation until KWin knows the new window, so no separate wait for it is needed.
  ASSERT_TRUE(QTest::qWaitFor([] { return Activate("Probe C window"); }, kWaitMs));
  // As a driver that was killed leaves it.
  QDBusMessage load =
      QDBusMessage::createMethodCall("org.kde.KWin", "/Scripting", "org.kde.kwin.Scripting", "loadScript");
  load << QString::fromLatin1(kScript) << QString::fromLatin1(KWinScriptFocusSource::kScriptName);
  const QDBusReply<int> leftOver = g_bus->call(load);
  // loadScript answers with the script's number, and a negative one means that nothing was loaded.
  ASSERT_TRUE(leftOver.isValid() && leftOver.value() >= 0);

  Reports reports;
  KWinScriptFocusSource source(*g_bus, kScript);
  ASSERT_TRUE(source.Watch(reports.callback()));
  ASSERT_TRUE(reports.WaitFor(1));
  EXPECT_EQ(reports.seen.front().appId, "velmoraprobec") << Describe(reports.seen);
}

// Watch() itself must return false for a script path that does not exist, with no report made and
// nothing left loaded in KWin.
TEST(KWinScriptFocusSourceTest, AMissingScriptIsAClearFailure) {
  Reports reports;
  KWinScriptFocusSource source(*g_bus, "/nonexistent/velmora-focus.js");
  EXPECT_FALSE(source.Watch(reports.callback()));
  QTest::qWait(200);
  EXPECT_TRUE(reports.seen.empty());
  EXPECT_FALSE(ScriptLoaded());
}

}  // namespace
}  // namespace velmora

int main(int argc, char** argv) {
  return velmora::testing::RunDesktopTests(
      argc, argv, velmora::testing::KWinSession::MissingComponents(), [] {
        velmora::testing::KWinSession kwin;
        std::string error;
        if (!kwin.Start(error)) {
          std::cerr << "KWin did not start: " << error << "\n";
          return 1;
        }
        // Has to come before the tests, because XProbeWindows connects to XWayland from this very
        // process.
        velmora::testing::UseXAuthorityOf(kwin.clientEnvironment());
        QDBusConnection bus = QDBusConnection::connectToBus(
            QString::fromStdString(kwin.session().busAddress()), "velmora-driver");
        // The service name is claimed before any test runs, so the reports sent to it have an
        // owner from the first script on.
        if (!bus.isConnected() || !bus.registerService(velmora::kFocusReportService)) {
          std::cerr << "cannot own " << velmora::kFocusReportService << " on the session's bus\n";
          return 1;
        }
        velmora::g_kwin = &kwin;
        velmora::g_bus = &bus;
        const int run = RUN_ALL_TESTS();
        // Qt keeps a named connection open until it is disconnected by name. The result is held in
        // run so that this can happen before the session is destroyed.
        QDBusConnection::disconnectFromBus("velmora-driver");
        return run;
      });
}

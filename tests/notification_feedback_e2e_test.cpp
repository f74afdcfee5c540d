// On-screen feedback through a real notification server: velmora-sim on a
// private session bus that dunst serves (on an Xvfb of its own), the mouse's
// DPI button pressed through the simulator. dunst runs a script for every
// notice it displays, replacements included, which logs what it showed.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config/ini_file.h"
#include "tests/driver_bus_test_spy.h"
#include "tests/private_bus.h"
#include "tests/sim_run.h"
#include "tests/test_support.h"

#include "tests/x_client.h"  // last: Xlib's macros would break the Qt headers

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::kDefaultApply;
using testing::SimRun;

constexpr char kDpiUp[] = "17";
constexpr int kPressPauseMs = 60;

// Xvfb, the private bus and dunst, started once for the whole program.
class NotificationServer {
 public:
  NotificationServer() {
    fs::permissions(runtime_.path(), fs::perms::owner_all, fs::perm_options::replace);
    log_ = runtime_.path() / "notices.log";
    const fs::path script = runtime_.path() / "log-notice.sh";
    // Arguments: appname summary body icon urgency.
    testing::WriteFile(script, "#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$1\" \"$2\" \"$4\" \"$5\" >> '" +
                                   log_.string() + "'\n");
    fs::permissions(script, fs::perms::owner_all);
    const fs::path config = runtime_.path() / "dunstrc";
    // Every matching rule's script runs: a transient notice is logged in a
    // second file too.
    transientLog_ = runtime_.path() / "transient.log";
    const fs::path transientScript = runtime_.path() / "log-transient.sh";
    testing::WriteFile(transientScript,
                       "#!/bin/sh\nprintf '%s\\n' \"$2\" >> '" + transientLog_.string() + "'\n");
    fs::permissions(transientScript, fs::perms::owner_all);
    testing::WriteFile(
        config, "[global]\n  font = Monospace 10\n[log]\n  appname = \"*\"\n  script = " + script.string() +
                    "\n[log-transient]\n  match_transient = yes\n  script = " + transientScript.string() +
                    "\n");

    xvfb_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                 QStringLiteral("0"), QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                 QStringLiteral("tcp"), QStringLiteral("-noreset")});
    if (!xvfb_.waitForStarted(5000) || !xvfb_.waitForReadyRead(10000)) return;
    const QString display = QStringLiteral(":") + QString::fromUtf8(xvfb_.readLine()).trimmed();
    if (bus_.address().isEmpty()) return;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), display);
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.path().string()));
    env.insert(QStringLiteral("HOME"), QString::fromStdString(runtime_.path().string()));
    dunst_.setProcessEnvironment(env);
    dunst_.setProcessChannelMode(QProcess::MergedChannels);
    dunst_.start(QStringLiteral("dunst"),
                 {QStringLiteral("-config"), QString::fromStdString(config.string())});
    if (!dunst_.waitForStarted(5000)) return;
    connection_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(bus_.address(), QStringLiteral("notification-test")));
    ready_ = WaitForName(QStringLiteral("org.freedesktop.Notifications"), 10000);
  }

  ~NotificationServer() {
    for (QProcess* process : {&dunst_, &xvfb_}) {
      process->terminate();
      if (!process->waitForFinished(3000)) process->kill();
      process->waitForFinished(2000);
    }
  }

  bool ready() const { return ready_; }
  QString busAddress() const { return bus_.address(); }
  QDBusConnection& bus() { return *connection_; }

  bool WaitForName(const QString& name, int timeoutMs) {
    return QTest::qWaitFor([&] { return bus().interface()->isServiceRegistered(name).value(); }, timeoutMs);
  }

  // The notices displayed since the last Clear, one "app|summary|icon|urgency"
  // line each; the summaries of those marked transient.
  QStringList Shown() const { return Lines(log_); }
  QStringList TransientShown() const { return Lines(transientLog_); }
  void Clear() {
    fs::remove(log_);
    fs::remove(transientLog_);
  }

  // dunstctl's count of notices on screen ("displayed") or in the history.
  int Count(const char* which) {
    QProcess ctl;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    ctl.setProcessEnvironment(env);
    ctl.start(QStringLiteral("dunstctl"), {QStringLiteral("count"), QString::fromLatin1(which)});
    if (!ctl.waitForFinished(5000)) return -1;
    bool ok = false;
    const int count = QString::fromUtf8(ctl.readAllStandardOutput()).trimmed().toInt(&ok);
    return ok ? count : -1;
  }

  QString output() { return QString::fromUtf8(dunst_.readAll()); }

 private:
  static QStringList Lines(const fs::path& path) {
    QFile file(QString::fromStdString(path.string()));
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  }

  testing::TempDir runtime_;
  fs::path log_;
  fs::path transientLog_;
  testing::PrivateBus bus_;
  QProcess xvfb_;
  QProcess dunst_;
  std::unique_ptr<QDBusConnection> connection_;
  bool ready_ = false;
};

class NotificationFeedbackTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { server = new NotificationServer; }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  void SetUp() override {
    if (!server->ready())
      GTEST_SKIP() << "dunst is needed on a private bus (apt-get install dunst): "
                   << server->output().toStdString();
    server->Clear();
    QProcessEnvironment env;
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), server->busAddress());
    sim = std::make_unique<SimRun>(env);
    // Button 6 is DPI up in slot 1.
    ASSERT_TRUE(
        ini::WriteString(sim->folder() / "config.ini", "Config1", "K6", kDpiUp, testing::TestFiles()));
  }

  void TearDown() override {
    if (!sim) return;
    sim->Send("close");
    sim->WaitForEnd();
  }

  // Starts the driver and hands the PC-side functions over (the first
  // release after the apply).
  void StartDriver(const QStringList& arguments = {}) {
    ASSERT_TRUE(sim->Start(arguments)) << sim->errors().toStdString();
    std::vector<std::string> apply = kDefaultApply;
    apply[5] = "07 10 06 1F";
    ASSERT_EQ(sim->NextCommands(8), apply) << sim->errors().toStdString();
    sim->Send("release 6");
    ASSERT_TRUE(server->WaitForName(QStringLiteral("org.velmora.Driver1"), 10000))
        << sim->errors().toStdString();
  }

  // One DPI-up click, answered by the mouse's level report. The executor
  // takes the next press once it has saved the level (a press before that
  // is dropped, as the mouse's own would be): a short pause after each.
  std::optional<std::string> ClickDpiUp() {
    sim->Send("press 6");
    std::optional<std::string> report = sim->NextLine();
    sim->Send("release 6");
    QTest::qWait(kPressPauseMs);
    return report;
  }

  // The notices shown, once there are count of them or the time is up.
  QStringList WaitForNotices(int count, int timeoutMs = 3000) {
    (void)QTest::qWaitFor([&] { return server->Shown().size() >= count; }, timeoutMs);
    return server->Shown();
  }

  static NotificationServer* server;
  std::unique_ptr<SimRun> sim;
};

NotificationServer* NotificationFeedbackTest::server = nullptr;

TEST_F(NotificationFeedbackTest,
       ADpiUpPressShowsOneQuietNoticeWithTheLevelAndAScriptsSlotSwitchShowsTheSlot) {
  StartDriver();
  ASSERT_EQ(ClickDpiUp(), std::optional<std::string>("07 09 01 A0 00 00 00 00"));
  const QStringList shown = WaitForNotices(1);
  // Level 2 of the four enabled ones, step 2 (1600 DPI); low urgency, the
  // driver's icon, transient. The driver speaks Chinese here (sim_run.h).
  ASSERT_EQ(shown.size(), 1) << shown.join('\n').toStdString() << sim->errors().toStdString();
  EXPECT_EQ(shown[0], QStringLiteral("Velmora|DPI 档位 2/4：1600 DPI|velmora|LOW"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return server->TransientShown().size() == 1; }, 2000));
  EXPECT_EQ(server->TransientShown(), QStringList{QStringLiteral("DPI 档位 2/4：1600 DPI")});
  EXPECT_EQ(server->Count("displayed"), 1);

  QDBusMessage next = QDBusMessage::createMethodCall(
      QStringLiteral("org.velmora.Driver1"), QStringLiteral("/org/velmora/Driver1"),
      QStringLiteral("org.velmora.Driver1"), QStringLiteral("NextSlot"));
  ASSERT_EQ(server->bus().call(next).type(), QDBusMessage::ReplyMessage);
  const QStringList afterSlot = WaitForNotices(2);
  ASSERT_EQ(afterSlot.size(), 2) << afterSlot.join('\n').toStdString();
  EXPECT_EQ(afterSlot[1], QStringLiteral("Velmora|配置 2|velmora|LOW"));
  // Still one notice on screen, gone after its moment.
  EXPECT_EQ(server->Count("displayed"), 1);
  EXPECT_TRUE(QTest::qWaitFor([&] { return server->Count("displayed") == 0; }, 4000));
}

TEST_F(NotificationFeedbackTest, AStartIntoTheTraySaysOnceThatTheMouseWasFound) {
  StartDriver({QStringLiteral("--hidden")});
  (void)WaitForNotices(1);
  // Once: nothing follows it.
  QTest::qWait(500);
  EXPECT_EQ(server->Shown(), QStringList{QStringLiteral("Velmora|ZarvokRT-537 已连接|velmora|LOW")});
}

TEST_F(NotificationFeedbackTest, TenPressesInARowUpdateOneNoticeThatEndsAtTheLastLevel) {
  StartDriver();
  for (int press = 0; press < 10; ++press) ASSERT_TRUE(ClickDpiUp()) << "press " << press;
  // The last of them is shown, in the one notice there is.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const QStringList shown = server->Shown();
        return !shown.isEmpty() &&
               shown.back() == QStringLiteral("Velmora|DPI 档位 4/4：3200 DPI|velmora|LOW");
      },
      3000))
      << server->Shown().join('\n').toStdString();
  EXPECT_EQ(server->Count("displayed"), 1);
  EXPECT_EQ(server->Count("waiting"), 0);
}

TEST_F(NotificationFeedbackTest,
       SwitchedOffOverDBusItShowsNothingKeptInItsOwnFileAndTheCommandLineSwitchesItOn) {
  StartDriver();
  QDBusMessage set = QDBusMessage::createMethodCall(
      QStringLiteral("org.velmora.Driver1"), QStringLiteral("/org/velmora/Driver1"),
      QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"));
  set << QStringLiteral("org.velmora.Driver1") << QStringLiteral("OnScreenFeedback")
      << QVariant::fromValue(QDBusVariant(false));
  PropertySpy spy(server->bus(), QStringLiteral("org.velmora.Driver1"),
                  QStringLiteral("/org/velmora/Driver1"));
  ASSERT_EQ(server->bus().call(set).type(), QDBusMessage::ReplyMessage);
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("OnScreenFeedback"), false));
  EXPECT_EQ(ini::ReadString(sim->folder() / "velmora.ini", "Velmora", "ON_SCREEN_FEEDBACK", 8), "0");
  EXPECT_EQ(ini::ReadString(sim->folder() / "config.ini", "Velmora", "ON_SCREEN_FEEDBACK", 8), "");

  ASSERT_EQ(ClickDpiUp(), std::optional<std::string>("07 09 01 A0 00 00 00 00"));
  QTest::qWait(1000);
  EXPECT_TRUE(server->Shown().isEmpty()) << server->Shown().join('\n').toStdString();
  EXPECT_EQ(server->Count("displayed"), 0);

  // The command line switches it on again.
  QProcess client;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), server->busAddress());
  env.remove(QStringLiteral("DISPLAY"));
  client.setProcessEnvironment(env);
  client.start(QStringLiteral(VELMORA_APP_DIR "/velmora"), {QStringLiteral("--osd"), QStringLiteral("on")});
  ASSERT_TRUE(client.waitForFinished(testing::kStartTimeoutMs));
  EXPECT_EQ(client.exitCode(), 0) << client.readAllStandardError().toStdString();
  EXPECT_TRUE(spy.WaitFor(QStringLiteral("OnScreenFeedback"), true));
  EXPECT_EQ(ini::ReadString(sim->folder() / "velmora.ini", "Velmora", "ON_SCREEN_FEEDBACK", 8), "1");
  ASSERT_EQ(ClickDpiUp(), std::optional<std::string>("07 09 02 C0 00 00 00 00"));
  EXPECT_EQ(WaitForNotices(1).size(), 1);
}

// A bus with no notification server and no KDE shell, and a plain X
// server (no window manager): the driver draws its own notice.
TEST(OwnNoticeFeedback, WithoutANotificationServerADpiPressMapsTheDriversOwnNoticeAtTheBottomCentre) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon is needed";
  QProcessEnvironment env;
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  SimRun sim(env);
  ASSERT_TRUE(ini::WriteString(sim.folder() / "config.ini", "Config1", "K6", kDpiUp, testing::TestFiles()));
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  std::vector<std::string> apply = kDefaultApply;
  apply[5] = "07 10 06 1F";
  ASSERT_EQ(sim.NextCommands(8), apply) << sim.errors().toStdString();
  testing::XClient x(sim.display().toLocal8Bit().constData());
  EXPECT_FALSE(x.FindWindow("Velmora"));

  sim.Send("release 6");
  sim.Send("press 6");
  ASSERT_EQ(sim.NextLine(), std::optional<std::string>("07 09 01 A0 00 00 00 00"))
      << sim.errors().toStdString();
  sim.Send("release 6");
  const std::optional<testing::ScreenRect> notice = x.WaitForWindow("Velmora");
  ASSERT_TRUE(notice) << sim.errors().toStdString();
  // with-xvfb's screen is 1280 wide: centred, in the lower half.
  EXPECT_NEAR(notice->x + notice->width / 2, 640, 2);
  EXPECT_GT(notice->y, 512);
  // Gone after its moment.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !x.FindWindow("Velmora"); }, 4000));
  x.Close();
  sim.Send("close");
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0));
  EXPECT_TRUE(
      sim.errors().contains(QStringLiteral("on-screen feedback through the driver's own notice window")))
      << sim.errors().toStdString();
}

}  // namespace
}  // namespace velmora

// On-screen feedback on KDE Plasma for real: KWin on its virtual backend and
// plasmashell on it, headless, on a private session bus; velmora-sim on the
// same bus presses its DPI button, and plasmashell's on-screen display
// service says what it showed through its osdText signal.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTest>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "config/ini_file.h"
#include "tests/private_bus.h"
#include "tests/sim_run.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using testing::kDefaultApply;
using testing::SimRun;

// Runs a headless Plasma desktop and checks that a simulated DPI press reaches its on-screen
// display. PlasmaOsdSession starts KWin, then plasmashell, on a private bus, waits for each to
// appear there and connects its watcher to the osdText signal. The suite shares one session; a
// step that fails leaves its reason in problem(), and SetUp then skips the test. The test starts
// the simulator on the same bus, presses the button and waits for the watcher to receive the
// notice.
constexpr char kOsdPath[] = "/org/kde/osdService";
constexpr char kOsdInterface[] = "org.kde.osdService";

// Keeps every osdText(icon, text) the on-screen display emits.
class OsdWatcher : public QObject {
  Q_OBJECT

 public:
  QStringList shown;

 public slots:
  // Runs while the test waits in an event loop. Icon and text are joined with a bar, so one
  // comparison covers both.
  void OnOsdText(const QString& icon, const QString& text) { shown << icon + QLatin1Char('|') + text; }
};

// KWin (virtual output) and plasmashell on a private bus and private folders,
// started once for the whole program.
class PlasmaOsdSession {
 public:
  // Each step needs the one before it. The first failure fills problem_ and returns, so bus() may
  // be used from outside only while problem() is empty: before the connection is made it has
  // nothing to point to.
  PlasmaOsdSession() {
    const QString kwin = QStandardPaths::findExecutable(QStringLiteral("kwin_wayland"));
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("plasmashell"));
    if (kwin.isEmpty() || shell.isEmpty()) {
      problem_ =
          "kwin_wayland and plasmashell are needed (apt-get install kwin-wayland plasma-workspace "
          "plasma-desktop qtwayland5)";
      return;
    }
    if (bus_.address().isEmpty()) {
      problem_ = "dbus-daemon did not start";
      return;
    }
    // The folder also serves as XDG_RUNTIME_DIR, which must be accessible to its owner alone.
    fs::permissions(home_.path(), fs::perms::owner_all, fs::perm_options::replace);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString home = QString::fromStdString(home_.path().string());
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus_.address());
    // Without these KWin cannot attach to a desktop that is already running around the test.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));

    // The packaged binary carries a file capability this container may not
    // grant (exec fails with EPERM); a copy has none.
    const fs::path kwinCopy = home_.path() / "kwin_wayland";
    fs::copy_file(kwin.toStdString(), kwinCopy);
    kwin_.setProcessEnvironment(env);
    // Error output joins standard output, so readAll can put both into the problem text.
    kwin_.setProcessChannelMode(QProcess::MergedChannels);
    kwin_.start(QString::fromStdString(kwinCopy.string()),
                {QStringLiteral("--virtual"), QStringLiteral("--width"), QStringLiteral("1280"),
                 QStringLiteral("--height"), QStringLiteral("800"), QStringLiteral("--socket"),
                 QStringLiteral("wl-velmora-osd"), QStringLiteral("--no-lockscreen")});
    // Opened before the first WaitForName, which asks this connection for the registered names.
    connection_ = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(bus_.address(), QStringLiteral("plasma-osd-test")));
    if (!kwin_.waitForStarted(5000) || !WaitForName(QStringLiteral("org.kde.KWin"), 20000)) {
      problem_ = "KWin did not start: " + QString::fromUtf8(kwin_.readAll()).toStdString();
      return;
    }

    // The name given to KWin's --socket option. It is added only now because it is meant for
    // KWin's clients, and KWin already has its own copy of the environment.
    env.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wl-velmora-osd"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    env.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE"));
    shell_.setProcessEnvironment(env);
    shell_.setProcessChannelMode(QProcess::MergedChannels);
    shell_.start(shell, {QStringLiteral("--no-respawn")});
    if (!shell_.waitForStarted(5000) || !WaitForName(QStringLiteral("org.kde.plasmashell"), 30000)) {
      problem_ = "plasmashell did not start: " + QString::fromUtf8(shell_.readAll()).toStdString();
      return;
    }
    // The shell takes its name before its services are exported.
    const bool osdThere = QTest::qWaitFor(
        [&] {
          QDBusMessage introspect = QDBusMessage::createMethodCall(
              QStringLiteral("org.kde.plasmashell"), QString::fromLatin1(kOsdPath),
              QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
          // Each try waits up to 2 seconds for a reply. An error reply counts as not ready yet,
          // and qWaitFor asks again until its 20 seconds are over.
          const QDBusMessage reply = bus().call(introspect, QDBus::Block, 2000);
          return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
                 reply.arguments().front().toString().contains(QString::fromLatin1(kOsdInterface));
        },
        20000);
    if (!osdThere) {
      problem_ = "plasmashell has no on-screen display service";
      return;
    }
    // The signature in SLOT must match the slot's parameter types, since it is looked up by text
    // at run time.
    bus().connect(QStringLiteral("org.kde.plasmashell"), QString::fromLatin1(kOsdPath),
                  QString::fromLatin1(kOsdInterface), QStringLiteral("osdText"), &watcher,
                  SLOT(OnOsdText(QString, QString)));
  }

  ~PlasmaOsdSession() {
    // The shell goes first because it is a client of KWin. Each process gets 5 seconds to end by
    // itself before it is killed.
    for (QProcess* process : {&shell_, &kwin_}) {
      if (process->state() == QProcess::NotRunning) continue;
      process->terminate();
      if (!process->waitForFinished(5000)) process->kill();
      // Collects a process that was just killed, and returns at once for one that has already
      // ended.
      process->waitForFinished(2000);
    }
  }

  // Empty when the session runs.
  const std::string& problem() const { return problem_; }
  QString busAddress() const { return bus_.address(); }
  QDBusConnection& bus() { return *connection_; }

  // Keeps the event loop running while it waits and returns false when the time is up. Needs
  // connection_ to be set.
  bool WaitForName(const QString& name, int timeoutMs) {
    return QTest::qWaitFor([&] { return bus().interface()->isServiceRegistered(name).value(); }, timeoutMs);
  }

  OsdWatcher watcher;

 private:
  // Members are destroyed in reverse order, so the connection and processes go before the bus they
  // use and the folder they run in.
  testing::TempDir home_;
  testing::PrivateBus bus_;
  QProcess kwin_;
  QProcess shell_;
  std::unique_ptr<QDBusConnection> connection_;
  std::string problem_;
};

class PlasmaFeedbackTest : public ::testing::Test {
 protected:
  // Starting the desktop can take many seconds, so it happens once for the suite, not for each
  // test.
  static void SetUpTestSuite() { session = new PlasmaOsdSession; }
  static void TearDownTestSuite() {
    delete session;
    session = nullptr;
  }

  void SetUp() override {
    if (!session->problem().empty()) GTEST_SKIP() << session->problem();
    // Drops notices from earlier, so a test sees just those that arrive after it begins.
    session->watcher.shown.clear();
  }

  static PlasmaOsdSession* session;
};

PlasmaOsdSession* PlasmaFeedbackTest::session = nullptr;

TEST_F(PlasmaFeedbackTest, ADpiUpPressIsShownByPlasmasOwnOnScreenDisplay) {
  QProcessEnvironment env;
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), session->busAddress());
  SimRun sim(env);
  // Button 6 is DPI up in slot 1.
  ASSERT_TRUE(ini::WriteString(sim.folder() / "config.ini", "Config1", "K6", "17", testing::TestFiles()));
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  // The expected start is the default sequence with one entry changed, the one for button 6, whose
  // K6 was written above. Reading all eight commands also makes sure the setup is over before the
  // button is pressed.
  std::vector<std::string> apply = kDefaultApply;
  apply[5] = "07 10 06 1F";
  ASSERT_EQ(sim.NextCommands(8), apply) << sim.errors().toStdString();
  sim.Send("release 6");
  sim.Send("press 6");
  ASSERT_EQ(sim.NextLine(), std::optional<std::string>("07 09 01 A0 00 00 00 00"))
      << sim.errors().toStdString();
  sim.Send("release 6");

  // plasmashell loads its display's scene at the first notice.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !session->watcher.shown.isEmpty(); }, 15000))
      << sim.errors().toStdString();
  // The driver speaks Chinese here (sim_run.h).
  EXPECT_EQ(session->watcher.shown, QStringList{QStringLiteral("velmora|DPI 档位 2/4：1600 DPI")});
  // The driver's own log must name this route too, so the notice is confirmed from both ends.
  EXPECT_TRUE(sim.errors().contains(QStringLiteral("on-screen feedback through KDE's on-screen display")))
      << sim.errors().toStdString();
  sim.Send("close");
  // A simulator that does not end in time gives no exit code and fails here, just like one that
  // ends with an error.
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0));
}

}  // namespace
}  // namespace velmora

#include "plasma_feedback_e2e_test.moc"

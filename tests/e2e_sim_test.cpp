// velmora-sim end to end: the program as a process under Xvfb, its report
// lines on standard output, its commands on standard input.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QProcess>
#include <QRegularExpression>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/private_bus.h"
#include "tests/test_support.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

constexpr int kStartTimeoutMs = 30000;  // Xvfb, the window, the first apply; slow under sanitizers
constexpr int kReplyTimeoutMs = 10000;

// The apply of the default configuration, first four bytes of each report.
const std::vector<std::string> kDefaultApply = {"07 10 01 01", "07 10 02 02", "07 10 03 03", "07 10 05 05",
                                                "07 10 04 04", "07 10 06 1F", "07 11 00 00", "07 09 00 90"};
const char kCloseReport[] = "07 20 00 00 00 00 00 00";

// One run of velmora-sim from a private copy of the application folder, with
// a private runtime folder for its single-instance lock.
class SimRun {
 public:
  explicit SimRun(const QProcessEnvironment& extra = {}) {
    // The build's folder as laid out, with the files as installed: a run of
    // the build's program may have changed its config.ini and Macro.dat.
    const fs::path folder = app_.path() / "velmora";
    fs::copy(VELMORA_APP_DIR, folder, fs::copy_options::recursive);
    fs::copy_file(testing::SourcePath("packaging/config.ini"), folder / "config.ini",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(testing::SourcePath("skins/defMacro.dat"), folder / "Macro.dat",
                  fs::copy_options::overwrite_existing);
    fs::permissions(runtime_.path(), fs::perms::owner_all, fs::perm_options::replace);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime_.path().string()));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // In a sanitizer build: libdbus keeps a buffer of its connection to the
    // end of the process (Qt never shuts libdbus down), which is no leak of
    // ours.
    const fs::path suppressions = runtime_.path() / "lsan.supp";
    testing::WriteFile(suppressions, "leak:libdbus-1.so\n");
    QString lsan = env.value(QStringLiteral("LSAN_OPTIONS"));
    if (!lsan.isEmpty()) lsan += ':';
    env.insert(QStringLiteral("LSAN_OPTIONS"),
               lsan + "suppressions=" + QString::fromStdString(suppressions.string()));
    env.insert(extra);
    process_.setProcessEnvironment(env);
  }

  ~SimRun() {
    if (process_.state() == QProcess::NotRunning) return;
    // Killing the wrapper would leave the program and its Xvfb behind: end
    // the program, which the wrapper then cleans up after.
    if (!pid_.isEmpty()) QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-KILL"), pid_});
    if (!process_.waitForFinished(10000)) process_.kill();
    process_.waitForFinished(5000);
  }

  // Starts the program on an Xvfb server of its own (tools/with-xvfb, which
  // lets Xvfb choose a free display, so parallel tests never share one).
  bool Start() {
    const QString program = QString::fromStdString((app_.path() / "velmora" / "velmora-sim").string());
    // The shell says the program's process id before it becomes the program,
    // so that a failed test can end it.
    process_.start(QStringLiteral(VELMORA_SOURCE_DIR "/tools/with-xvfb"),
                   {QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("echo \"velmora-sim-pid $$\" >&2; exec \"$0\""), program});
    if (!process_.waitForStarted(5000)) return false;
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (pid_.isEmpty() && !deadline.hasExpired() && process_.state() == QProcess::Running) {
      process_.waitForReadyRead(100);
      ReadErrors();
    }
    return !pid_.isEmpty();
  }

  // The next line of standard output, or nothing within the time.
  std::optional<std::string> NextLine(int timeoutMs = kReplyTimeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!process_.canReadLine()) {
      if (deadline.hasExpired()) return std::nullopt;
      if (!process_.waitForReadyRead(static_cast<int>(std::max<qint64>(1, deadline.remainingTime())))) {
        if (process_.state() != QProcess::Running && !process_.canReadLine()) return std::nullopt;
      }
    }
    std::string line = process_.readLine().toStdString();
    if (!line.empty() && line.back() == '\n') line.pop_back();
    lines_.push_back(line);
    return line;
  }

  // The first four bytes of the next count lines.
  std::vector<std::string> NextCommands(std::size_t count) {
    std::vector<std::string> commands;
    for (std::size_t i = 0; i < count; ++i) {
      const std::optional<std::string> line = NextLine();
      if (!line) break;
      commands.push_back(line->substr(0, 11));
    }
    return commands;
  }

  void Send(const char* line) {
    process_.write(line);
    process_.write("\n");
    process_.waitForBytesWritten(5000);
  }

  void CloseInput() { process_.closeWriteChannel(); }
  bool running() const { return process_.state() == QProcess::Running; }
  // SIGTERM to the program itself, as the session sends at logout.
  void Terminate() {
    if (!pid_.isEmpty()) QProcess::execute(QStringLiteral("kill"), {QStringLiteral("-TERM"), pid_});
  }

  // Waits for the end and returns the program's exit code, or nothing.
  std::optional<int> WaitForEnd(int timeoutMs = kReplyTimeoutMs) {
    if (!process_.waitForFinished(timeoutMs)) return std::nullopt;
    while (NextLine(0)) {
    }
    ReadErrors();
    if (process_.exitStatus() != QProcess::NormalExit) return std::nullopt;
    return process_.exitCode();
  }

  QString errors() {
    ReadErrors();
    return errors_;
  }
  // Every line read from standard output so far.
  const std::vector<std::string>& lines() const { return lines_; }

 private:
  void ReadErrors() {
    process_.setReadChannel(QProcess::StandardError);
    while (process_.canReadLine()) {
      const QString line = QString::fromUtf8(process_.readLine());
      static const QRegularExpression kPid(QStringLiteral("^velmora-sim-pid (\\d+)"));
      if (const auto match = kPid.match(line); match.hasMatch()) {
        pid_ = match.captured(1);
      } else {
        errors_ += line;
      }
    }
    process_.setReadChannel(QProcess::StandardOutput);
  }

  testing::TempDir app_;
  testing::TempDir runtime_;
  QProcess process_;
  QString pid_;
  QString errors_;
  std::vector<std::string> lines_;
};

// Standard output holds report lines and nothing else.
void ExpectOnlyReportLines(const std::vector<std::string>& lines) {
  static const QRegularExpression kReportLine(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2}){7}$"));
  for (const std::string& line : lines) {
    EXPECT_TRUE(kReportLine.match(QString::fromStdString(line)).hasMatch()) << '"' << line << '"';
  }
}

TEST(VelmoraSim, AppliesAtStartHandsOverAtTheFirstReleaseAndClosesInOrder) {
  SimRun sim;
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  EXPECT_EQ(sim.lines().front(), "07 10 01 01 00 00 00 00");

  // Until the mouse's first release the driver does not act on presses; an
  // unknown command is refused on standard error and changes nothing.
  sim.Send("press 6");
  sim.Send("frobnicate 6");
  EXPECT_EQ(sim.NextLine(700), std::nullopt);
  EXPECT_TRUE(sim.errors().contains("unknown command \"frobnicate\"")) << sim.errors().toStdString();

  // The release ends the prompt; button 6 (resolution cycle) then moves to
  // level 1.
  sim.Send("release 6");
  sim.Send("press 6");
  const std::optional<std::string> cycled = sim.NextLine();
  ASSERT_TRUE(cycled.has_value()) << sim.errors().toStdString();
  EXPECT_EQ(cycled->substr(0, 8), "07 09 01");
  sim.Send("release 6");

  sim.Send("close");
  EXPECT_EQ(sim.NextLine(), std::optional<std::string>(kCloseReport));
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
  EXPECT_EQ(sim.lines().size(), 10u);
  ExpectOnlyReportLines(sim.lines());
}

TEST(VelmoraSim, UnplugEndsTheProgramWithoutTheCloseReport) {
  SimRun sim;
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  sim.Send("unplug");
  // Removal is not a failure of the program.
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
  EXPECT_EQ(sim.lines().size(), 8u);
  for (const std::string& line : sim.lines()) EXPECT_NE(line, kCloseReport);
  ExpectOnlyReportLines(sim.lines());
}

TEST(VelmoraSim, PowerEventAppliesTheConfigurationAgain) {
  testing::PrivateBus bus;
  ASSERT_FALSE(bus.address().isEmpty()) << "dbus-daemon did not start";
  QProcessEnvironment env;
  env.insert(QStringLiteral("VELMORA_SIM_POWER_BUS"), bus.address());
  SimRun sim(env);
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();

  // The connection stays until the reports came: a message is sent by the
  // bus thread after send() returns.
  QDBusConnection logind = QDBusConnection::connectToBus(bus.address(), QStringLiteral("e2e-logind"));
  ASSERT_TRUE(logind.isConnected());
  QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/login1"),
                                                   QStringLiteral("org.freedesktop.login1.Manager"),
                                                   QStringLiteral("PrepareForSleep"));
  signal << false;  // resumed
  ASSERT_TRUE(logind.send(signal));
  EXPECT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  QDBusConnection::disconnectFromBus(QStringLiteral("e2e-logind"));

  sim.Send("close");
  EXPECT_EQ(sim.NextLine(), std::optional<std::string>(kCloseReport));
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
  ExpectOnlyReportLines(sim.lines());
}

TEST(VelmoraSim, EndOfInputChangesNothing) {
  SimRun sim;
  ASSERT_TRUE(sim.Start()) << sim.errors().toStdString();
  ASSERT_EQ(sim.NextCommands(8), kDefaultApply) << sim.errors().toStdString();
  sim.CloseInput();
  EXPECT_EQ(sim.NextLine(700), std::nullopt);
  ASSERT_TRUE(sim.running());
  // The system's termination request still closes it in order.
  sim.Terminate();
  EXPECT_EQ(sim.NextLine(), std::optional<std::string>(kCloseReport));
  EXPECT_EQ(sim.WaitForEnd(), std::optional<int>(0)) << sim.errors().toStdString();
}

}  // namespace
}  // namespace velmora

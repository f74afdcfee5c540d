// One run of velmora-sim as a process under Xvfb, for the end-to-end tests:
// its report lines on standard output, its commands on standard input.
#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/test_support.h"

namespace velmora::testing {

namespace fs = std::filesystem;

inline constexpr int kStartTimeoutMs = 30000;  // Xvfb, the window, the first apply; slow under sanitizers
inline constexpr int kReplyTimeoutMs = 10000;

// The apply of the default configuration, first four bytes of each report.
inline const std::vector<std::string> kDefaultApply = {"07 10 01 01", "07 10 02 02", "07 10 03 03",
                                                       "07 10 05 05", "07 10 04 04", "07 10 06 1F",
                                                       "07 11 00 00", "07 09 00 90"};
inline constexpr char kCloseReport[] = "07 20 00 00 00 00 00 00";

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
    // The driver speaks the language the suites check (qt_test_main.cpp).
    env.insert(QStringLiteral("VELMORA_LANG"), QStringLiteral("zh"));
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

  // The program's folder: config.ini and Macro.dat may be changed before Start.
  fs::path folder() const { return app_.path() / "velmora"; }

  // Starts the program on an Xvfb server of its own (tools/with-xvfb, which
  // lets Xvfb choose a free display, so parallel tests never share one).
  // arguments: the program's own (--hidden).
  bool Start(const QStringList& arguments = {}) {
    const QString program = QString::fromStdString((app_.path() / "velmora" / "velmora-sim").string());
    // The shell says the program's process id before it becomes the program,
    // so that a failed test can end it.
    process_.start(
        QStringLiteral(VELMORA_SOURCE_DIR "/tools/with-xvfb"),
        QStringList{QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("echo \"velmora-sim-pid $$ $DISPLAY\" >&2; exec \"$0\" \"$@\""), program} +
            arguments);
    return WaitForPid();
  }

  // Starts the program directly, on the desktop its environment names (a
  // real shell the test started: WAYLAND_DISPLAY or DISPLAY given to the
  // constructor). arguments: the program's own (--hidden).
  bool StartOnDesktop(const QStringList& arguments = {}) {
    const QString program = QString::fromStdString((app_.path() / "velmora" / "velmora-sim").string());
    process_.start(
        QStringLiteral("sh"),
        QStringList{QStringLiteral("-c"),
                    QStringLiteral("echo \"velmora-sim-pid $$ $DISPLAY\" >&2; exec \"$0\" \"$@\""), program} +
            arguments);
    return WaitForPid();
  }

  // The program's process id, once started.
  const QString& pid() const { return pid_; }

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

  // Ends the run as the user does, from the window's close: the mouse gets
  // its closing report, and the program ends with 0.
  void CloseFromTheWindow() {
    Send("close");
    EXPECT_EQ(NextLine(), std::optional<std::string>(kCloseReport)) << errors().toStdString();
    EXPECT_EQ(WaitForEnd(), std::optional<int>(0)) << errors().toStdString();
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
  // The X display the program runs on (":N").
  const QString& display() const { return display_; }

 private:
  // After the start: the program's pid, as the wrapper's first line of
  // errors tells it; false when it never came.
  bool WaitForPid() {
    if (!process_.waitForStarted(5000)) return false;
    QDeadlineTimer deadline(kStartTimeoutMs);
    while (pid_.isEmpty() && !deadline.hasExpired() && process_.state() == QProcess::Running) {
      process_.waitForReadyRead(100);
      ReadErrors();
    }
    return !pid_.isEmpty();
  }

  void ReadErrors() {
    process_.setReadChannel(QProcess::StandardError);
    while (process_.canReadLine()) {
      const QString line = QString::fromUtf8(process_.readLine());
      static const QRegularExpression kPid(QStringLiteral("^velmora-sim-pid (\\d+) (\\S*)"));
      if (const auto match = kPid.match(line); match.hasMatch()) {
        pid_ = match.captured(1);
        display_ = match.captured(2);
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
  QString display_;
  QString errors_;
  std::vector<std::string> lines_;
};

// Standard output holds report lines and nothing else.
inline void ExpectOnlyReportLines(const std::vector<std::string>& lines) {
  static const QRegularExpression kReportLine(QStringLiteral("^[0-9A-F]{2}( [0-9A-F]{2}){7}$"));
  for (const std::string& line : lines) {
    EXPECT_TRUE(kReportLine.match(QString::fromStdString(line)).hasMatch()) << '"' << line << '"';
  }
}

}  // namespace velmora::testing

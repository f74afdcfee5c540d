// On-screen feedback's latency: from a DPI button press given to velmora-sim
// to the notice's Notify call arriving at the notification server on the
// session bus (a private bus; this program owns org.freedesktop.Notifications
// there and answers each call at once, so that only the driver's own path is
// timed: simulated report, listener, executor, window thread, bus). Target:
// well under 50 ms. Presses are a quarter second apart, as a player's are, so
// each one is the first of its burst and is not held back to be gathered.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QVariantMap>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "tests/private_bus.h"
#include "tests/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 30000;
constexpr int kPressGapMs = 250;

// The notification server's one call the driver makes, counted.
class NotificationCounter : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  int calls = 0;
  QString lastSummary;

 public slots:
  uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString&,
              const QStringList&, const QVariantMap&, int) {
    ++calls;
    lastSummary = summary;
    return replacesId != 0 ? replacesId : 1;
  }
};

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
  QDeadlineTimer deadline(timeoutMs);
  while (!done()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
  }
  return true;
}

void BM_PressToNotice(benchmark::State& state) {
  velmora::testing::TempDir root;
  const fs::path folder = root.path() / "velmora";
  fs::copy(VELMORA_APP_DIR, folder, fs::copy_options::recursive);
  fs::copy_file(VELMORA_SOURCE_DIR "/packaging/config.ini", folder / "config.ini",
                fs::copy_options::overwrite_existing);
  // Button 6 is DPI up.
  velmora::ini::WriteString(folder / "config.ini", "Config1", "K6", "17", velmora::testing::TestFiles());
  const fs::path runtime = root.path() / "runtime";
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);

  velmora::testing::PrivateBus bus;
  QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), QStringLiteral("feedback-bench"));
  NotificationCounter server;
  if (!connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &server,
                                 QDBusConnection::ExportAllSlots) ||
      !connection.registerService(QStringLiteral("org.freedesktop.Notifications"))) {
    state.SkipWithError("cannot serve org.freedesktop.Notifications on a private bus");
    return;
  }

  QProcess sim;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime.string()));
  env.insert(QStringLiteral("VELMORA_LANG"), QStringLiteral("en"));
  if (!env.contains(QStringLiteral("DISPLAY"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen");
  sim.setProcessEnvironment(env);
  sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  sim.start(QString::fromStdString((folder / "velmora-sim").string()), {});
  int lines = 0;
  // The start-up apply's eight reports, then the first release hands the
  // PC-side functions over.
  if (!WaitFor(
          [&] {
            while (sim.canReadLine()) {
              sim.readLine();
              ++lines;
            }
            return lines >= 8;
          },
          kTimeoutMs)) {
    state.SkipWithError("velmora-sim did not start");
    return;
  }
  sim.write("release 6\n");
  QThread::msleep(500);

  std::vector<double> times;
  for (auto _ : state) {
    const int before = server.calls;
    QElapsedTimer timer;
    timer.start();
    sim.write("press 6\n");
    sim.waitForBytesWritten(1000);
    if (!WaitFor([&] { return server.calls > before; }, 5000)) {
      state.SkipWithError("no notice within 5 s");
      break;
    }
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    state.SetIterationTime(seconds);
    times.push_back(seconds * 1000);
    sim.write("release 6\n");
    WaitFor([] { return false; }, kPressGapMs);
    while (sim.canReadLine()) sim.readLine();
  }
  if (!times.empty()) {
    std::sort(times.begin(), times.end());
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["max_ms"] = times.back();
  }
  sim.write("close\n");
  if (!sim.waitForFinished(10000)) sim.kill();
}
BENCHMARK(BM_PressToNotice)->Iterations(40)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

#include "feedback_bench.moc"

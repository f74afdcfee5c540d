// velmora-sim as a user starts it: the time from the process's start to its
// first report line and to the first paint of the driver's window, and the
// resident memory of the running program. Run it under a display
// (tools/with-xvfb build/bench/velmora_sim_bench) to time the X11 window; with
// no DISPLAY the program paints on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 30000;

// A private copy of the application folder and runtime folder for the runs.
class SimFolders {
 public:
  SimFolders() {
    root_ = fs::temp_directory_path() /
            ("velmora-sim-bench-" + std::to_string(QCoreApplication::applicationPid()));
    fs::remove_all(root_);
    fs::create_directories(root_ / "runtime");
    fs::permissions(root_ / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    fs::copy(VELMORA_APP_DIR, root_ / "velmora", fs::copy_options::recursive);
    // The files as installed, whatever earlier runs of the build's program
    // left in its folder.
    fs::copy_file(VELMORA_SOURCE_DIR "/packaging/config.ini", root_ / "velmora" / "config.ini",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(VELMORA_SOURCE_DIR "/skins/defMacro.dat", root_ / "velmora" / "Macro.dat",
                  fs::copy_options::overwrite_existing);
  }
  ~SimFolders() {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  QString program() const { return QString::fromStdString((root_ / "velmora" / "velmora-sim").string()); }
  QString runtime() const { return QString::fromStdString((root_ / "runtime").string()); }

 private:
  fs::path root_;
};

// VmRSS of a process in kB, from /proc; 0 when it cannot be read.
double ResidentKb(qint64 pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string key;
  while (status >> key) {
    if (key == "VmRSS:") {
      double kb = 0;
      status >> kb;
      return kb;
    }
    status.ignore(1 << 20, '\n');
  }
  return 0;
}

struct RunTimes {
  double firstReportMs = 0;
  double firstPaintMs = 0;
  double residentKb = 0;
  bool ok = false;
};

RunTimes RunOnce(const SimFolders& folders) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.runtime());
  if (!env.contains(QStringLiteral("DISPLAY"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen");
  process.setProcessEnvironment(env);

  RunTimes times;
  QElapsedTimer clock;
  clock.start();
  process.start(folders.program(), {});
  if (!process.waitForStarted(kTimeoutMs)) return times;
  QDeadlineTimer deadline(kTimeoutMs);
  QByteArray errors;
  while ((times.firstReportMs == 0 || times.firstPaintMs == 0) && !deadline.hasExpired()) {
    if (!process.waitForReadyRead(100) && process.state() != QProcess::Running) break;
    if (times.firstReportMs == 0 && process.canReadLine()) times.firstReportMs = clock.nsecsElapsed() / 1e6;
    errors += process.readAllStandardError();
    if (times.firstPaintMs == 0 && errors.contains("velmora-sim: window painted")) {
      times.firstPaintMs = clock.nsecsElapsed() / 1e6;
    }
  }
  if (times.firstPaintMs > 0) {
    // What the program holds once it has started, before the user does
    // anything.
    QDeadlineTimer settle(200);
    while (!settle.hasExpired()) process.waitForReadyRead(static_cast<int>(settle.remainingTime()));
    times.residentKb = ResidentKb(process.processId());
    times.ok = times.residentKb > 0;
  }
  process.write("close\n");
  if (!process.waitForFinished(kTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    times.ok = false;
  }
  return times;
}

void BM_SimStartUp(benchmark::State& state) {
  const SimFolders folders;
  double report = 0, paint = 0, resident = 0;
  for (auto _ : state) {
    const RunTimes times = RunOnce(folders);
    if (!times.ok) {
      state.SkipWithError("velmora-sim did not start, paint and close");
      return;
    }
    // The iteration's time is the start-up to the first paint.
    state.SetIterationTime(times.firstPaintMs / 1000.0);
    report += times.firstReportMs;
    paint += times.firstPaintMs;
    resident = std::max(resident, times.residentKb);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_report_ms"] = report / n;
  state.counters["first_paint_ms"] = paint / n;
  state.counters["max_rss_MB"] = resident / 1024.0;
}
BENCHMARK(BM_SimStartUp)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

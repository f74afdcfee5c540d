// velmora-sim as a user starts it: the time from the process's start to its
// first report line and to the first paint of the driver's window, and the
// resident memory of the running program; and the processor time the program
// takes over 30 idle seconds while the status prompt blinks. The program runs
// as in a desktop session: a session bus of its own (the tray asks it for a
// StatusNotifier host) and a runtime folder on tmpfs, as XDG_RUNTIME_DIR is;
// the application folder, where the start-up save goes, is on the disk. Run it under a display
// (tools/with-xvfb build/bench/velmora_sim_bench) to time the X11 window; with
// no DISPLAY the program paints on Qt's offscreen platform.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "config/ini_file.h"
#include "tests/private_bus.h"

namespace {

namespace fs = std::filesystem;

constexpr int kTimeoutMs = 30000;
constexpr int kIdleSeconds = 30;
// What start-up leaves for after the first paint (the other pages' images,
// the tray icon, the bus) is done before the idle time is measured.
constexpr int kStartUpTailMs = 3000;
// The packaged slot whose PC-side button waits for its first click, so that
// the prompt blinks from start-up on.
constexpr char kBlinkingSlot[] = "3";
// The blink's processor time is read this many times (a run each): the
// machine's other work moves a single 30-second reading by half or more.
constexpr int kBlinkReadings = 3;

// A private copy of the application folder and runtime folder for the runs.
class SimFolders {
 public:
  SimFolders() {
    const std::string name = "velmora-sim-bench-" + std::to_string(QCoreApplication::applicationPid());
    root_ = fs::temp_directory_path() / name;
    runtime_ = (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : root_) / (name + "-runtime");
    fs::remove_all(root_);
    fs::remove_all(runtime_);
    fs::create_directories(root_);
    fs::create_directories(runtime_);
    fs::permissions(runtime_, fs::perms::owner_all, fs::perm_options::replace);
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
    fs::remove_all(runtime_, ec);
  }
  // Makes the run start on the slot that waits for a click (the prompt
  // blinks). The slot's light is made steady: a cycling light is animated
  // by the simulator's own window beside the driver's, which the product
  // does not have, and its repaints would be counted as the blink's.
  void StartOnBlinkingSlot() const {
    const fs::path file = root_ / "velmora" / "config.ini";
    velmora::ini::Document ini = velmora::ini::Document::Load(file);
    ini.Write("Init", "CurConfig", kBlinkingSlot);
    ini.Write(std::string("Config") + kBlinkingSlot, "LED_STATUS", "2");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << ini.Serialize();
  }
  QString program() const { return QString::fromStdString((root_ / "velmora" / "velmora-sim").string()); }
  QString runtime() const { return QString::fromStdString(runtime_.string()); }
  QString bus() const { return bus_.address(); }

 private:
  fs::path root_;
  fs::path runtime_;
  velmora::testing::PrivateBus bus_;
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

// The time each thread of a process has run on a processor (user and
// system), in nanoseconds by thread id, from the scheduler's own count in
// /proc: stat's user and system times come in 10 ms ticks, a third of the
// blink's whole share over 30 seconds. Empty when it cannot be read.
using ThreadTimes = std::map<std::string, double>;
ThreadTimes ThreadProcessorNs(qint64 pid) {
  ThreadTimes times;
  std::error_code error;
  for (const fs::directory_entry& thread :
       fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(thread.path() / "schedstat");
    double ns = 0;
    if (schedstat >> ns) times[thread.path().filename().string()] = ns;
  }
  return times;
}

// The processor time a process took between two readings, in seconds. A
// thread started since counts from its start; one that ended since is left
// out (what ends while the program idles are Qt's pooled threads, idle
// themselves).
double ProcessorSecondsBetween(const ThreadTimes& before, const ThreadTimes& after) {
  double ns = 0;
  for (const auto& [thread, now] : after) {
    const auto was = before.find(thread);
    ns += now - (was != before.end() ? was->second : 0.0);
  }
  return ns / 1e9;
}

// The middle one of values (not empty).
double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

struct RunTimes {
  double firstReportMs = 0;
  double firstPaintMs = 0;
  double residentKb = 0;
  double idleProcessorPercent = 0;
  bool ok = false;
};

// Reads what the program writes for a while, so that its pipes never fill.
void Drain(QProcess& process, int ms) {
  QDeadlineTimer until(ms);
  while (!until.hasExpired()) {
    process.waitForReadyRead(static_cast<int>(std::min<qint64>(until.remainingTime(), 1000)));
    process.readAllStandardOutput();
    process.readAllStandardError();
  }
}

// One run: start, first report, first paint, resident memory; then, when
// idleSeconds is not 0, the share of one core the program used while left
// alone that long; then close.
RunTimes RunOnce(const SimFolders& folders, int idleSeconds = 0) {
  QProcess process;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folders.runtime());
  if (!folders.bus().isEmpty()) env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), folders.bus());
  if (!env.contains(QStringLiteral("DISPLAY"))) env.insert(QStringLiteral("QT_QPA_PLATFORM"), "offscreen");
  // The window says at debug level when it first paints.
  env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("velmora.ui.debug=true"));
  process.setProcessEnvironment(env);

  RunTimes times;
  QElapsedTimer clock;
  clock.start();
  process.start(folders.program(), {});
  if (!process.waitForStarted(kTimeoutMs)) return times;
  QDeadlineTimer deadline(kTimeoutMs);
  QByteArray errors;
  while ((times.firstReportMs == 0 || times.firstPaintMs == 0) && !deadline.hasExpired()) {
    // waitForReadyRead wakes for the read channel only: once the first report
    // has come, the wait is for standard error, where the paint is said (else
    // the paint would be seen only at the next report or timeout).
    process.setReadChannel(times.firstReportMs == 0 ? QProcess::StandardOutput : QProcess::StandardError);
    if (!process.waitForReadyRead(100) && process.state() != QProcess::Running) break;
    process.setReadChannel(QProcess::StandardOutput);
    if (times.firstReportMs == 0 && process.canReadLine()) times.firstReportMs = clock.nsecsElapsed() / 1e6;
    errors += process.readAllStandardError();
    if (times.firstPaintMs == 0 && errors.contains("velmora.ui: first paint")) {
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
  if (times.ok && idleSeconds > 0) {
    Drain(process, kStartUpTailMs);
    const ThreadTimes before = ThreadProcessorNs(process.processId());
    QElapsedTimer idle;
    idle.start();
    Drain(process, idleSeconds * 1000);
    const ThreadTimes after = ThreadProcessorNs(process.processId());
    times.idleProcessorPercent =
        100.0 * ProcessorSecondsBetween(before, after) / (static_cast<double>(idle.nsecsElapsed()) / 1e9);
    times.ok = !before.empty() && !after.empty();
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
  std::vector<double> paints;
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
    paints.push_back(times.firstPaintMs);
    resident = std::max(resident, times.residentKb);
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["first_report_ms"] = report / n;
  state.counters["first_paint_ms"] = paint / n;
  // A run that the machine's other work held up moves the mean, not this.
  state.counters["first_paint_median_ms"] = Median(paints);
  state.counters["max_rss_MB"] = resident / 1024.0;
}
BENCHMARK(BM_SimStartUp)->Iterations(10)->UseManualTime()->Unit(benchmark::kMillisecond);

// The blinking prompt left alone for 30 seconds: the processor time the
// program takes (user and system, all its threads) as a share of one core.
// Read in kBlinkReadings runs: the counter cpu_percent is their median,
// cpu_percent_min and cpu_percent_max the lowest and the highest.
void BM_PromptBlinkCpu(benchmark::State& state) {
  SimFolders folders;
  folders.StartOnBlinkingSlot();
  std::vector<double> readings;
  for (auto _ : state) {
    const RunTimes times = RunOnce(folders, kIdleSeconds);
    if (!times.ok) {
      state.SkipWithError("velmora-sim did not start, paint and close");
      return;
    }
    readings.push_back(times.idleProcessorPercent);
  }
  state.counters["cpu_percent"] = Median(readings);
  state.counters["cpu_percent_min"] = *std::min_element(readings.begin(), readings.end());
  state.counters["cpu_percent_max"] = *std::max_element(readings.begin(), readings.end());
}
BENCHMARK(BM_PromptBlinkCpu)->Iterations(kBlinkReadings)->Unit(benchmark::kSecond);

}  // namespace

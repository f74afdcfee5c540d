// Application slots through the driver's core on the simulated mouse, with
// the real switcher wired as the driver wires it (its switches handed to a
// window thread, which loads the slot and applies it without recording it):
// a focus change to the mouse's first report of the new slot, what the
// switcher's thread costs while the focus stays, and how many switches a
// quick alt-tab through five windows makes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_driver.h"
#include "config/app_rules.h"
#include "core/app_slot_switcher.h"
#include "platform/null_bindings.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kSettle = 300ms;
constexpr int32_t kGameSlot = 3;

const FocusedApplication kGame{.appId = "supergame", .instanceName = "", .title = "Level 1", .pid = 0};
const FocusedApplication kEditor{.appId = "editor", .instanceName = "", .title = "notes.txt", .pid = 0};

double Millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

// The window thread of the driver: runs what it is handed, in order.
class WindowThread {
 public:
  WindowThread() : thread_([this] { Run(); }) {}
  ~WindowThread() {
    {
      const std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    thread_.join();
  }
  WindowThread(const WindowThread&) = delete;
  WindowThread& operator=(const WindowThread&) = delete;

  void Post(std::function<void()> task) {
    {
      const std::lock_guard lock(mutex_);
      tasks_.push_back(std::move(task));
    }
    ready_.notify_all();
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
      if (tasks_.empty()) return;
      std::function<void()> task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  bool stopping_ = false;
  std::thread thread_;
};

// The thread ids of this process now.
std::set<std::string> Tasks() {
  std::set<std::string> tasks;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
    tasks.insert(task.path().filename().string());
  return tasks;
}

// Voluntary plus involuntary context switches of one thread of this process.
uint64_t ContextSwitches(const std::string& task) {
  std::ifstream status("/proc/self/task/" + task + "/status");
  std::string key;
  uint64_t value = 0, total = 0;
  while (status >> key) {
    if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
      status >> value;
      total += value;
    }
  }
  return total;
}

// The driver's core on the simulated mouse with every slot stored (slot 3
// told apart by button 5), one rule (supergame → slot 3), slot 1 chosen by
// hand, and the switcher of the running driver. The mouse's feature reports
// are counted and the first one after a mark is timed.
struct AppSlotsRig {
  AppSlotsRig() : driver(kCodeMute, "velmora-app-slots-bench") {
    MouseConfig config = driver.core.config.Snapshot().config;
    for (int32_t slot = 2; slot <= 5; ++slot) {
      MouseConfig stored = config;
      if (slot == kGameSlot) stored.buttonCodes[4] = kCodeLeftClick;
      (void)driver.core.configStore.Save(driver.core.configFile, slot, stored);
    }
    (void)rules.Set({true, {{AppRule::Kind::kApp, "supergame", kGameSlot, true}}});
    driver.mouse->SetFeatureObserver([this](std::span<const uint8_t>) {
      const auto now = Clock::now().time_since_epoch().count();
      if (reports.fetch_add(1) == markedReport.load()) firstAfterMark.store(now);
      reports.notify_all();
    });
    const std::set<std::string> before = Tasks();
    DriverCore& core = driver.core;
    switcher = std::make_unique<AppSlotSwitcher>(AppSlotSwitcher::Services{
        .rules = rules,
        .executableOf = {},
        .baseSlot = [&core] { return core.applier.recordedSlot(); },
        .slotInEffect = [&core] { return core.config.Snapshot().currentSlot; },
        .busy = [&core] { return SlotSwitchMustWait(core.flags); },
        // As the window's slot change for a rule: load, apply, record nothing.
        .apply =
            [this, &core](int32_t slot) {
              window.Post([&core, slot] {
                core.config.Update([&](ConfigState& state) { state.currentSlot = slot; });
                core.configStore.Load(core.configFile, slot, false);
                (void)core.applier.Apply(ApplyRecord::kNone);
              });
            },
        .ownPid = static_cast<uint32_t>(getpid()),
        .ownAppId = {},
        .settle = kSettle,
    });
    for (const std::string& task : Tasks())
      if (!before.contains(task)) switcherTask = task;
  }

  ~AppSlotsRig() {
    switcher.reset();
    driver.mouse->SetFeatureObserver({});
  }
  AppSlotsRig(const AppSlotsRig&) = delete;
  AppSlotsRig& operator=(const AppSlotsRig&) = delete;

  // Marks the next report, so that its time is kept.
  void Mark() { markedReport.store(reports.load()); }
  // Waits until count reports have come after the mark.
  void WaitForReports(uint32_t count) {
    const uint32_t until = markedReport.load() + count;
    for (uint32_t seen = reports.load(); seen < until; seen = reports.load()) reports.wait(seen);
  }
  Clock::time_point firstReport() const { return Clock::time_point(Clock::duration(firstAfterMark.load())); }

  bench::Driver<NullInputSink> driver;
  AppRules rules{driver.dir / "app-slots.conf", *driver.core.platform.files};
  WindowThread window;
  std::atomic<uint32_t> reports{0};
  std::atomic<uint32_t> markedReport{~0u};
  std::atomic<Clock::rep> firstAfterMark{0};
  std::unique_ptr<AppSlotSwitcher> switcher;
  std::string switcherTask;
};

// Focus moves between the rule's window and one without a rule, each
// change left to settle: the time from the focus report to the first of
// the eight reports that put the other slot into the mouse.
void BM_FocusChangeToFirstReport(benchmark::State& state) {
  constexpr int kChanges = 50;
  AppSlotsRig rig;
  std::vector<double> latencies;
  for (auto _ : state) {
    latencies.clear();
    for (int i = 0; i < kChanges; ++i) {
      rig.Mark();
      const auto start = Clock::now();
      rig.switcher->OnFocus(i % 2 == 0 ? kGame : kEditor);
      rig.WaitForReports(8);
      latencies.push_back(Millis(rig.firstReport() - start));
    }
  }
  std::sort(latencies.begin(), latencies.end());
  const double settle = Millis(kSettle);
  const double median = latencies[latencies.size() / 2];
  const double p95 = latencies[latencies.size() * 95 / 100];
  state.counters["changes"] = static_cast<double>(latencies.size());
  state.counters["settle_ms"] = settle;
  state.counters["median_ms"] = median;
  state.counters["p95_ms"] = p95;
  state.counters["max_ms"] = latencies.back();
  state.counters["median_past_settle_ms"] = median - settle;
  state.counters["p95_past_settle_ms"] = p95 - settle;
}
BENCHMARK(BM_FocusChangeToFirstReport)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rule's window stays in front after its switch: the switcher's own
// count of wake-ups and the kernel's count of its thread's context
// switches, per second.
void BM_FocusStaysWakeups(benchmark::State& state) {
  constexpr auto kStay = 3s;
  AppSlotsRig rig;
  rig.Mark();
  rig.switcher->OnFocus(kGame);
  rig.WaitForReports(8);
  std::this_thread::sleep_for(50ms);  // the decision's last steps
  uint64_t wakeups = 0, contextSwitches = 0;
  for (auto _ : state) {
    const uint64_t wakeups0 = rig.switcher->wakeups();
    const uint64_t switches0 = ContextSwitches(rig.switcherTask);
    std::this_thread::sleep_for(kStay);
    wakeups = rig.switcher->wakeups() - wakeups0;
    contextSwitches = ContextSwitches(rig.switcherTask) - switches0;
  }
  const double seconds = std::chrono::duration<double>(kStay).count();
  state.counters["seconds"] = seconds;
  state.counters["switcher_wakeups_per_s"] = static_cast<double>(wakeups) / seconds;
  state.counters["switcher_ctx_switches_per_s"] = static_cast<double>(contextSwitches) / seconds;
  if (rig.switcherTask.empty()) state.SkipWithError("the switcher's thread was not found in /proc/self/task");
}
BENCHMARK(BM_FocusStaysWakeups)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Alt-tab from the desktop through five windows, 60 ms on each, ending on
// the rule's window: the switches made and the slot applies the mouse got
// (one each expected).
void BM_AltTabThroughFiveWindows(benchmark::State& state) {
  constexpr auto kStep = 60ms;
  AppSlotsRig rig;
  const std::vector<FocusedApplication> tabs = {
      {.appId = "terminal", .instanceName = "", .title = "~", .pid = 0},
      {.appId = "browser", .instanceName = "", .title = "News", .pid = 0},
      kEditor,
      {.appId = "mail", .instanceName = "", .title = "Inbox", .pid = 0},
      kGame,
  };
  uint64_t switches = 0;
  uint32_t reports = 0;
  for (auto _ : state) {
    const uint64_t switches0 = rig.switcher->switches();
    rig.Mark();
    for (const FocusedApplication& app : tabs) {
      rig.switcher->OnFocus(app);
      std::this_thread::sleep_for(kStep);
    }
    std::this_thread::sleep_for(kSettle * 3);
    switches = rig.switcher->switches() - switches0;
    reports = rig.reports.load() - rig.markedReport.load();
  }
  state.counters["windows"] = static_cast<double>(tabs.size());
  state.counters["step_ms"] = Millis(kStep);
  state.counters["switches"] = static_cast<double>(switches);
  state.counters["slot_applies"] = static_cast<double>(reports) / 8;
  state.counters["slot_in_effect"] = rig.driver.core.config.Snapshot().currentSlot;
}
BENCHMARK(BM_AltTabThroughFiveWindows)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

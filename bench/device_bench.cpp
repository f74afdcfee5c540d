// Press-to-action latency through the real listener and executor threads on
// the simulated mouse, and what the two worker threads cost while idle.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_driver.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

// Notes the time of every key event: the moment the action reaches the system.
class TimingSink : public InputSink {
 public:
  void KeyEvent(uint8_t, uint8_t, uint32_t) override {
    last_.store(Clock::now().time_since_epoch().count());
    count_.fetch_add(1);
    count_.notify_all();
  }
  void MouseButton(MouseButtonEvent) override {}

  uint32_t count() const { return count_.load(); }
  void WaitPast(uint32_t seen) const { count_.wait(seen); }
  Clock::time_point last() const { return Clock::time_point(Clock::duration(last_.load())); }

 private:
  std::atomic<uint32_t> count_{0};
  std::atomic<Clock::rep> last_{0};
};

// Button 2 on mute: a press sends the mute key down and up.
struct Driver : bench::Driver<TimingSink> {
  Driver() : bench::Driver<TimingSink>(kCodeMute, "velmora-device-bench") {}
};

double Micros(Clock::duration d) {
  return std::chrono::duration<double, std::micro>(d).count();
}

void BM_PressToAction(benchmark::State& state) {
  constexpr int kPresses = 10000;
  Driver driver;
  std::vector<double> latencies;
  latencies.reserve(kPresses);
  for (auto _ : state) {
    latencies.clear();
    for (int i = 0; i < kPresses; ++i) {
      const uint32_t seen = driver.input.count();
      const uint64_t handled = driver.executor.pressesHandled();
      const auto start = Clock::now();
      driver.mouse->Press(MouseButtonIndex(2));
      driver.input.WaitPast(seen);
      latencies.push_back(Micros(driver.input.last() - start));
      driver.mouse->Release(MouseButtonIndex(2));
      // The next press counts only once this one is finished.
      while (driver.executor.pressesHandled() == handled) std::this_thread::yield();
    }
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["presses"] = static_cast<double>(latencies.size());
  state.counters["median_us"] = latencies[latencies.size() / 2];
  state.counters["p99_us"] = latencies[latencies.size() * 99 / 100];
  state.counters["max_us"] = latencies.back();
}
BENCHMARK(BM_PressToAction)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Voluntary plus involuntary context switches of every thread of this process
// except the main one, from /proc.
uint64_t WorkerContextSwitches() {
  const std::string self = std::filesystem::read_symlink("/proc/self").string();
  uint64_t total = 0;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (task.path().filename() == self) continue;
    std::ifstream status(task.path() / "status");
    std::string key;
    uint64_t value = 0;
    while (status >> key) {
      if (key == "voluntary_ctxt_switches:" || key == "nonvoluntary_ctxt_switches:") {
        status >> value;
        total += value;
      }
    }
  }
  return total;
}

void BM_IdleWakeups(benchmark::State& state) {
  constexpr auto kIdle = std::chrono::seconds(2);
  Driver driver;
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // let start-up settle
  uint64_t listenerPasses = 0, executorWakeups = 0, switches = 0;
  for (auto _ : state) {
    const uint64_t passes0 = driver.listener.passes();
    const uint64_t wakeups0 = driver.executor.wakeups();
    const uint64_t switches0 = WorkerContextSwitches();
    std::this_thread::sleep_for(kIdle);
    listenerPasses = driver.listener.passes() - passes0;
    executorWakeups = driver.executor.wakeups() - wakeups0;
    switches = WorkerContextSwitches() - switches0;
  }
  const double seconds = std::chrono::duration<double>(kIdle).count();
  state.counters["listener_passes_per_s"] = static_cast<double>(listenerPasses) / seconds;
  state.counters["executor_wakeups_per_s"] = static_cast<double>(executorWakeups) / seconds;
  state.counters["worker_ctx_switches_per_s"] = static_cast<double>(switches) / seconds;
}
BENCHMARK(BM_IdleWakeups)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace velmora

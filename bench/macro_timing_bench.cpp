// Timing of macro playback through the real listener and executor threads on
// the simulated mouse: a 5-second macro of 100 key events is played into an
// input binding that notes when each event arrives. Prints each event's
// lateness against its due time on the macro's own timeline (first event +
// the waits before it) as median, p99 and max, and as its last line the total
// drift: how late the last event, due 5 s after the first, came.
//
// Run it at idle, and beside a load (stress-ng --cpu 2) for the p99.
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/bench_driver.h"

namespace velmora {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kEvents = 100;
// Pairs of A down, A up: 30 ms after each press, 70 ms after each release,
// the last pair 100 ms and 0 ms, so the last event is due 5000 ms after the
// first and the macro ends with it.
constexpr uint16_t kAfterPress = 30;
constexpr uint16_t kAfterRelease = 70;

class TimestampSink : public InputSink {
 public:
  TimestampSink() { times_.reserve(kEvents * 2); }
  void KeyEvent(uint8_t, uint8_t, uint32_t) override { Note(); }
  void MouseButton(MouseButtonEvent) override { Note(); }

  std::vector<Clock::time_point> times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  void Note() {
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(mutex_);
    times_.push_back(now);
  }

  mutable std::mutex mutex_;
  std::vector<Clock::time_point> times_;
};

MacroRecord FiveSecondMacro() {
  MacroRecord record;
  record.repeatMode = 0;  // once
  record.eventCount = static_cast<uint8_t>(kEvents);
  for (std::size_t k = 0; k < kEvents; k += 2) {
    record.events[k] = {0x41, kActionPress};
    record.events[k + 1] = {0x41, kActionRelease};
    record.delayAfter[k] = kAfterPress;
    record.delayAfter[k + 1] = kAfterRelease;
  }
  record.delayAfter[kEvents - 2] = kAfterPress + kAfterRelease;
  record.delayAfter[kEvents - 1] = 0;
  return record;
}

double Millis(Clock::duration d) {
  return std::chrono::duration<double, std::milli>(d).count();
}

int Run() {
  bench::Driver<TimestampSink> driver(kFirstMacroCode, "velmora-macro-timing-bench");
  const MacroRecord record = FiveSecondMacro();
  driver.macros.Update([&](MacroTable& table) {
    table.records[0] = record;
    table.macroNum = 1;
  });
  driver.mouse->Press(MouseButtonIndex(2));
  driver.mouse->Release(MouseButtonIndex(2));
  while (driver.executor.pressesHandled() == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));

  const std::vector<Clock::time_point> times = driver.input.times();
  if (times.size() != kEvents) {
    std::printf("played %zu events instead of %zu\n", times.size(), kEvents);
    return 1;
  }
  std::vector<double> lateness;
  Clock::duration due{};
  for (std::size_t k = 1; k < kEvents; ++k) {
    due += std::chrono::milliseconds(record.delayAfter[k - 1]);
    lateness.push_back(Millis((times[k] - times[0]) - due));
  }
  const double drift = lateness.back();
  std::sort(lateness.begin(), lateness.end());
  const auto at = [&](std::size_t percent) { return lateness[(lateness.size() - 1) * percent / 100]; };
  std::printf("events: %zu over %.0f ms\n", kEvents, Millis(due));
  std::printf("lateness per event: median %.3f ms, p99 %.3f ms, max %.3f ms\n", at(50), at(99),
              lateness.back());
  std::printf("total drift: %.3f ms\n", drift);
  return 0;
}

}  // namespace
}  // namespace velmora

int main() {
  return velmora::Run();
}

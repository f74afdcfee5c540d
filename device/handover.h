// The values handed between the input listener, the action executor and
// apply. One RuntimeFlags is made at start-up and passed by reference to all
// of them; it outlives every thread that uses it. What the window shows of the
// first-click hand-over is ClickPrompt's (device/click_prompt.h).
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace velmora {

// Byte 1 of the mouse's button signal: 0xF0 + mouse button index on a press,
// 0 on a release.
inline constexpr uint8_t kReportIdSignal = 6;
inline constexpr uint8_t kSignalPressBase = 0xF0;
inline constexpr uint8_t kSignalRelease = 0;

// The two macro modes (MACRO_MODE2), which decide what stops a running macro:
// it plays its own count and a further press stops it, or it repeats while
// its button is held and the release stops it.
inline constexpr int32_t kMacroModeCount = 0;
inline constexpr int32_t kMacroModeHold = 1;

// A counter bumped at every change a sleeping thread must see, and the means
// to sleep until it moves. A waiter reads value() before it looks at the
// state it waits for, then waits with what it read: a change made after the
// look ends the wait at once. Any thread.
class WakeSignal {
 public:
  uint32_t value() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  // Bumps the counter and wakes every waiter.
  void Notify() {
    {
      std::lock_guard lock(mutex_);
      ++value_;
    }
    changed_.notify_all();
  }
  // Until the counter differs from seen.
  void Wait(uint32_t seen) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return value_ != seen; });
  }
  // Until the counter differs from seen (true) or the deadline has passed
  // (false). The deadline is on the steady clock, which neither jumps nor
  // counts a suspended machine's sleep.
  bool WaitUntil(uint32_t seen, std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return value_ != seen; });
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  uint32_t value_ = 0;  // under mutex_
};

struct RuntimeFlags {
  // A press waits for the executor or is being executed. Set by the listener
  // (after lastSignal), cleared by the executor after it has scanned for it.
  std::atomic<bool> pendingEvent{false};
  // Byte 1 of the press that set pendingEvent. Written by the listener only
  // while pendingEvent is clear; read by the executor.
  std::atomic<uint8_t> lastSignal{0};
  // Ask a running macro to stop. Set by the listener; cleared by the executor
  // with pendingEvent, and by the listener as it hands over a new press (a
  // request left from before belongs to no running macro).
  std::atomic<bool> stopRequest{false};
  // Notified by the listener after every change the executor must see (a new
  // press, a stop request) and by the executor's own Stop; the executor
  // sleeps on it when idle and during a macro's waits.
  WakeSignal executorWake;

  // PC-side functions are live: while clear, the listener hands over no
  // press. Cleared by apply (window or executor thread) when a button became
  // PC-side; set again by the listener at the mouse's first release and by
  // every apply at its start. Painting and the StatusBlinker read it.
  std::atomic<bool> driverRunning{true};
};

}  // namespace velmora

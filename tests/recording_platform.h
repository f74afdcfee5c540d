// Test doubles of the platform interfaces and of the window: each records
// what it was asked to do, with the time, so that tests can check the order
// and the pauses of synthetic input and the calls that reach the window.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "device/window_notifier.h"
#include "platform/input_sink.h"
#include "platform/pointer_speed.h"
#include "platform/shell_launcher.h"

namespace velmora::testing {

struct InputEvent {
  enum class Kind { kKey, kButton } kind = Kind::kKey;
  uint8_t virtualKey = 0;
  uint8_t scanCode = 0;
  uint32_t flags = 0;
  MouseButtonEvent button = MouseButtonEvent::kLeftDown;

  static InputEvent Key(uint8_t vk, uint8_t scan, uint32_t flags) {
    return {Kind::kKey, vk, scan, flags, {}};
  }
  static InputEvent Button(MouseButtonEvent event) { return {Kind::kButton, 0, 0, 0, event}; }

  // Compares only the fields that belong to the kind: two button events are equal when their
  // buttons match, whatever their key fields hold.
  bool operator==(const InputEvent& o) const {
    return kind == o.kind &&
           (kind == Kind::kKey ? virtualKey == o.virtualKey && scanCode == o.scanCode && flags == o.flags
                               : button == o.button);
  }
};

inline std::ostream& operator<<(std::ostream& os, const InputEvent& e) {
  if (e.kind == InputEvent::Kind::kButton)
    return os << "button(0x" << std::hex << static_cast<int>(e.button) << ")";
  // The byte-sized codes are widened to int, since a stream prints a uint8_t as a character.
  // std::hex stays in force, so the flags come out in hexadecimal too.
  return os << "key(vk 0x" << std::hex << int{e.virtualKey} << ", scan 0x" << int{e.scanCode} << ", flags "
            << e.flags << ")";
}

// Waits until pred holds, checking every millisecond; false after timeout.
template <typename Pred>
bool WaitUntil(Pred pred, std::chrono::milliseconds timeout = std::chrono::seconds(5)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the deadline, so a zero timeout still gives it one try, and a
  // change during the last sleep still counts as success.
  while (!pred()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

class RecordingInputSink : public InputSink {
 public:
  using Clock = std::chrono::steady_clock;

  explicit RecordingInputSink(InputReach reach = InputReach::kDesktop) : reach_(reach) {}
  InputReach reach() const override { return reach_; }

  void KeyEvent(uint8_t virtualKey, uint8_t scanCode, uint32_t flags) override {
    Record(InputEvent::Key(virtualKey, scanCode, flags));
  }
  void MouseButton(MouseButtonEvent event) override { Record(InputEvent::Button(event)); }

  // Returns a copy, so the test can walk it while more events arrive. events() and times() lock
  // separately: their lengths are sure to match only when nothing is recorded between the two
  // calls.
  std::vector<InputEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  std::vector<Clock::time_point> times() const {
    std::lock_guard lock(mutex_);
    return times_;
  }
  // Takes no lock, which suits polling. Once it shows n, events() returns at least n entries
  // unless Clear came between, because Record raises the count after storing.
  std::size_t count() const { return count_.load(); }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
    times_.clear();
    count_.store(0);
  }

 private:
  void Record(const InputEvent& event) {
    std::lock_guard lock(mutex_);
    events_.push_back(event);
    // The time is taken under the lock, so times_ never runs backwards and entry i belongs to
    // events_[i].
    times_.push_back(Clock::now());
    count_.fetch_add(1);
  }

  const InputReach reach_;
  mutable std::mutex mutex_;
  std::vector<InputEvent> events_;
  std::vector<Clock::time_point> times_;
  std::atomic<std::size_t> count_{0};
};

class RecordingShellLauncher : public ShellLauncher {
 public:
  void OpenComputerFolder() override { Record("computer"); }
  // The request is recorded even when the answer is false, so a test can check a refused lock as
  // well.
  bool LockSession() override {
    Record("lock");
    return locks.load();
  }
  // What LockSession answers.
  std::atomic<bool> locks{true};
  void StartCalculator() override { Record("calculator"); }
  void StartTerminal() override { Record("terminal"); }

  std::vector<std::string> calls() const {
    std::lock_guard lock(mutex_);
    return calls_;
  }

 private:
  void Record(std::string call) {
    std::lock_guard lock(mutex_);
    calls_.push_back(std::move(call));
  }
  mutable std::mutex mutex_;
  std::vector<std::string> calls_;
};

class FakePointerSpeed : public PointerSpeed {
 public:
  std::optional<int> Read() override {
    return readable.load() ? std::optional<int>(current.load()) : std::nullopt;
  }
  // Reports success whatever readable says; that flag affects Read alone.
  bool Set(int speed) override {
    current.store(speed);
    sets.fetch_add(1);
    return true;
  }

  std::atomic<bool> readable{true};
  std::atomic<int> current{10};
  std::atomic<int> sets{0};
};

class RecordingWindowNotifier : public WindowNotifier {
 public:
  void Invalidate() override { invalidations.fetch_add(1); }
  void StartStatusBlinker() override { blinkerStarts.fetch_add(1); }
  void DeviceRemoved() override { removals.fetch_add(1); }
  void SessionNotLocked() override { notLocked.fetch_add(1); }
  void Feedback(const FeedbackEvent& event) override {
    std::lock_guard lock(feedbackMutex);
    feedback.push_back(event);
  }
  std::vector<FeedbackEvent> Feedbacks() {
    std::lock_guard lock(feedbackMutex);
    return feedback;
  }

  std::atomic<int> invalidations{0};
  std::atomic<int> notLocked{0};
  std::atomic<int> blinkerStarts{0};
  std::atomic<int> removals{0};
  // Guards feedback. A test that reads the vector directly must hold it; Feedbacks() does so and
  // returns a copy.
  std::mutex feedbackMutex;
  std::vector<FeedbackEvent> feedback;
};

}  // namespace velmora::testing

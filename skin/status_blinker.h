// The StatusBlinker: while the main page shows the click prompt (the driver
// waits for the first click after an apply), the prompt's number blinks with
// a half-period of 500 ms. The thread ends by itself once the main page is
// left or the driver runs again, after completing its cycle of six
// half-periods, and leaves the number shown.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "device/click_prompt.h"
#include "device/handover.h"

namespace velmora::skin {

class StatusBlinker {
 public:
  static constexpr std::chrono::milliseconds kHalfPeriod{500};
  static constexpr int kHalfPeriodsPerCycle = 6;

  // currentPage is the window's page (0 main), written by the window thread.
  // repaint is called on the blinker's thread after every change of the
  // prompt's phase; it must only queue a repaint, never touch a widget.
  StatusBlinker(const RuntimeFlags& flags, ClickPrompt& prompt, const std::atomic<int>& currentPage,
                std::function<void()> repaint, std::chrono::milliseconds halfPeriod = kHalfPeriod);
  // Ends a running blinker early and joins it (the product's blinker ends
  // with the process; the window's end and tests come here).
  ~StatusBlinker();
  StatusBlinker(const StatusBlinker&) = delete;
  StatusBlinker& operator=(const StatusBlinker&) = delete;

  // Starts the thread. Window thread. A blinker still blinking is left alone
  // (false); one that is ending or has ended is joined first.
  bool Start();
  // The thread runs (it may be completing its last cycle). Any thread.
  bool running() const;

  // Completed half-periods since construction.
  int halfPeriods() const { return halfPeriods_.load(); }

 private:
  void Run();
  // Whether another cycle runs; once false the thread is ending.
  bool KeepBlinking();
  // Sleeps one half-period; false when the blinker is being destroyed.
  bool Sleep();

  const RuntimeFlags& flags_;
  ClickPrompt& prompt_;
  const std::atomic<int>& currentPage_;
  std::function<void()> repaint_;
  const std::chrono::milliseconds halfPeriod_;
  std::atomic<bool> quitting_{false};
  std::atomic<int> halfPeriods_{0};
  mutable std::mutex mutex_;  // guards running_, finishing_ and the sleep
  bool running_ = false;
  bool finishing_ = false;
  std::condition_variable wake_;
  std::thread thread_;
};

}  // namespace velmora::skin

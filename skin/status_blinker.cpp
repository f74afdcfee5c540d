#include "skin/status_blinker.h"

#include "skin/pages.h"

namespace velmora::skin {

StatusBlinker::StatusBlinker(const RuntimeFlags& flags, ClickPrompt& prompt,
                             const std::atomic<int>& currentPage, std::function<void()> repaint,
                             std::chrono::milliseconds halfPeriod)
    : flags_(flags),
      prompt_(prompt),
      currentPage_(currentPage),
      repaint_(std::move(repaint)),
      halfPeriod_(halfPeriod) {}

StatusBlinker::~StatusBlinker() {
  {
    std::lock_guard lock(mutex_);
    quitting_.store(true);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool StatusBlinker::Start() {
  {
    // A blinker that has not yet decided to end serves the new request; one
    // that has is joined and replaced.
    std::lock_guard lock(mutex_);
    if (running_ && !finishing_) return false;
  }
  if (thread_.joinable()) thread_.join();
  {
    std::lock_guard lock(mutex_);
    running_ = true;
    finishing_ = false;
  }
  thread_ = std::thread([this] { Run(); });
  return true;
}

bool StatusBlinker::KeepBlinking() {
  std::lock_guard lock(mutex_);
  if (!quitting_.load() && currentPage_.load() == kPageMain && !flags_.driverRunning.load()) return true;
  finishing_ = true;
  return false;
}

bool StatusBlinker::Sleep() {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, halfPeriod_, [&] { return quitting_.load(); });
}

void StatusBlinker::Run() {
  // A whole cycle runs before the page and the flag are looked at again.
  while (KeepBlinking()) {
    for (int i = 0; i < kHalfPeriodsPerCycle; ++i) {
      prompt_.numberShown.store(!prompt_.numberShown.load());
      repaint_();
      if (!Sleep()) break;
      halfPeriods_.fetch_add(1);
    }
  }
  prompt_.numberShown.store(true);
  std::lock_guard lock(mutex_);
  running_ = false;
}

bool StatusBlinker::running() const {
  std::lock_guard lock(mutex_);
  return running_;
}

}  // namespace velmora::skin

#include "skin/status_blinker.h"

namespace velmora::skin {
namespace {
constexpr int kMainPage = 0;
}

StatusBlinker::StatusBlinker(RuntimeFlags& flags, const std::atomic<int>& currentPage,
                             std::function<void()> repaint, std::chrono::milliseconds halfPeriod)
    : flags_(flags), currentPage_(currentPage), repaint_(std::move(repaint)), halfPeriod_(halfPeriod) {}

StatusBlinker::~StatusBlinker() {
  {
    std::lock_guard lock(mutex_);
    quitting_.store(true);
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

bool StatusBlinker::Start() {
  if (running_.load()) return false;
  if (thread_.joinable()) thread_.join();
  running_.store(true);
  thread_ = std::thread([this] { Run(); });
  return true;
}

bool StatusBlinker::Sleep() {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, halfPeriod_, [&] { return quitting_.load(); });
}

void StatusBlinker::Run() {
  bool quit = false;
  // A whole cycle runs before the page and the flag are looked at again.
  while (!quit && currentPage_.load() == kMainPage && !flags_.driverRunning.load()) {
    for (int i = 0; i < kHalfPeriodsPerCycle; ++i) {
      flags_.promptVisible.store(!flags_.promptVisible.load());
      repaint_();
      if (!Sleep()) {
        quit = true;
        break;
      }
      halfPeriods_.fetch_add(1);
    }
  }
  flags_.promptVisible.store(true);
  flags_.statusBlinkerRunning.store(false);
  running_.store(false);
}

}  // namespace velmora::skin

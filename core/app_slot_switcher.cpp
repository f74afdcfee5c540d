#include "core/app_slot_switcher.h"

#include <string>
#include <utility>

#include "platform/log.h"

namespace velmora {

AppSlotSwitcher::AppSlotSwitcher(Services services) : s_(std::move(services)) {
  thread_ = std::thread([this] { Run(); });
}

AppSlotSwitcher::~AppSlotSwitcher() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

bool AppSlotSwitcher::IsOwn(const FocusedApplication& app) const {
  return (s_.ownPid != 0 && app.pid == s_.ownPid) ||
         (app.pid == 0 && !s_.ownAppId.empty() && app.appId == s_.ownAppId);
}

void AppSlotSwitcher::OnFocus(const FocusedApplication& app) {
  if (IsOwn(app)) {
    // Window managers pass through "no window" on the way to the driver's
    // window: that moment was no change either, and the application before
    // it counts as staying in front.
    const std::lock_guard lock(mutex_);
    if (due_ && active_ == FocusedApplication{}) active_ = previous_;
    return;
  }
  {
    const std::lock_guard lock(mutex_);
    // A title change is a change (a title rule may match now); the same
    // report again is none.
    if (app == active_) return;
    LogDebug(LogCategory::Config, "application slots: in front \"" + app.appId + "\" \"" + app.title +
                                      "\" pid " + std::to_string(app.pid));
    previous_ = active_;
    active_ = app;
    due_ = Clock::now() + s_.settle;
  }
  wake_.notify_all();
}

void AppSlotSwitcher::Reevaluate() {
  {
    const std::lock_guard lock(mutex_);
    due_ = Clock::now();
  }
  wake_.notify_all();
}

FocusedApplication AppSlotSwitcher::active() const {
  const std::lock_guard lock(mutex_);
  return active_;
}

uint64_t AppSlotSwitcher::switches() const {
  const std::lock_guard lock(mutex_);
  return switches_;
}

uint64_t AppSlotSwitcher::wakeups() const {
  const std::lock_guard lock(mutex_);
  return wakeups_;
}

void AppSlotSwitcher::Run() {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!due_) {
      wake_.wait(lock);
      ++wakeups_;
      continue;
    }
    if (Clock::now() < *due_) {
      wake_.wait_until(lock, *due_);
      ++wakeups_;
      continue;
    }
    // Switching under a held button or a playing macro would change what
    // the button does between its press and its release; wait for the end.
    // The check runs unlocked: busy may take other classes' locks.
    lock.unlock();
    const bool busy = s_.busy && s_.busy();
    lock.lock();
    if (busy) {
      due_ = Clock::now() + s_.busyRecheck;
      continue;
    }
    const FocusedApplication app = active_;
    due_.reset();
    lock.unlock();
    Decide(app);
    lock.lock();
  }
}

void AppSlotSwitcher::Decide(const FocusedApplication& app) {
  const std::optional<int32_t> ruled = MatchAppRules(s_.rules.Snapshot(), app, s_.executableOf);
  const int32_t target = ruled ? *ruled : s_.baseSlot();
  if (target == 0 || target == s_.slotInEffect()) {
    LogDebug(LogCategory::Config, "application slots: \"" + app.appId + "\" settled, slot " +
                                      std::to_string(target) + " already in effect");
    return;
  }
  LogInfo(LogCategory::Config, "application slots: \"" + app.appId + "\" in front, slot " +
                                   std::to_string(target) + (ruled ? " by its rule" : " (the base slot)"));
  s_.apply(target);
  const std::lock_guard lock(mutex_);
  ++switches_;
}

}  // namespace velmora

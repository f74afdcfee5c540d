// Follows the application in front and puts the slot its rule chooses into
// effect, or the base slot (the one the user chose by hand) when no rule
// matches. A focus change counts once the focus has stayed for the settle
// time, so alt-tab through several windows switches at most once.
//
// Thread contract: OnFocus, Reevaluate and the getters are called from any
// thread (a focus source's, the window's, D-Bus's). The decision runs on the
// switcher's own thread, which sleeps while nothing is pending: no wake-up
// while the focus stays. apply is called on that thread and must hand the
// switch to whichever thread applies slots (the window's), without waiting
// for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "config/app_rules.h"
#include "device/handover.h"
#include "platform/focus_source.h"

namespace velmora {

// Whether a slot switch must wait now: a press is being executed (a macro
// plays, a PC-side button's function is held). A switch then would change
// the buttons between a press and its release. Any thread.
inline bool SlotSwitchMustWait(const RuntimeFlags& flags) {
  return flags.pendingEvent.load();
}

class AppSlotSwitcher {
 public:
  struct Services {
    AppRules& rules;
    // The executable of a pid (platform/process_executable.h).
    ExecutableOf executableOf;
    // The slot the user chose (ConfigApplier::recordedSlot); 0 when none is
    // known yet, and then no rule-less window switches.
    std::function<int32_t()> baseSlot;
    // The slot now in effect (ConfigState::currentSlot).
    std::function<int32_t()> slotInEffect;
    // True while a switch must wait: a PC-side button held, a macro playing,
    // edits not yet saved. Polled every busyRecheck only while a switch waits.
    std::function<bool()> busy;
    // Puts slot into effect as choosing it does, without recording it.
    std::function<void(int32_t slot)> apply;
    // The driver's own process: its windows, menus and dialogs never count.
    uint32_t ownPid = 0;
    // The application id of the driver's own windows, for a source that
    // knows no pid (wlroots' list): a report of it without a pid is the
    // driver's own window. Empty: none told this way.
    std::string ownAppId;
    std::chrono::milliseconds settle{300};
    std::chrono::milliseconds busyRecheck{50};
  };

  explicit AppSlotSwitcher(Services services);
  ~AppSlotSwitcher();  // stops and joins the thread
  AppSlotSwitcher(const AppSlotSwitcher&) = delete;
  AppSlotSwitcher& operator=(const AppSlotSwitcher&) = delete;

  // Whether app is one of the driver's own windows: its pid, or its
  // application id in a report without a pid. Any thread.
  bool IsOwn(const FocusedApplication& app) const;

  // A focus source's report. The driver's own windows (IsOwn) are ignored,
  // and so
  // is a moment of no window in front just before one; anything else
  // restarts the settle time.
  void OnFocus(const FocusedApplication& app);

  // Decide again at once, without settle time: the rules, the feature's
  // switch or the base slot changed.
  void Reevaluate();

  // The application last reported (the driver's own windows left out).
  FocusedApplication active() const;

  // Switches made so far, and times the thread woke up (for the tests and
  // the benchmark).
  uint64_t switches() const;
  uint64_t wakeups() const;

 private:
  using Clock = std::chrono::steady_clock;
  void Run();
  void Decide(const FocusedApplication& app);

  Services s_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  // All below guarded by mutex_.
  FocusedApplication active_;
  // The one reported before active_.
  FocusedApplication previous_;
  std::optional<Clock::time_point> due_;
  bool stopping_ = false;
  uint64_t switches_ = 0;
  uint64_t wakeups_ = 0;
  std::thread thread_;
};

}  // namespace velmora

#include "device/input_listener.h"

#include <algorithm>
#include <vector>

#include "platform/log.h"

namespace velmora {
namespace {

// Bounds the loop when reads fail at once (a mouse being removed).
constexpr std::chrono::milliseconds kRetryPause{2};

// Byte 0 is the report id and byte 1 the signal; shorter reads leave 0 there.
constexpr std::size_t kSignalReportBytes = 2;

}  // namespace

ReportEffect HandleInputReport(std::span<const uint8_t> report, int32_t macroMode, RuntimeFlags& flags,
                               ClickPrompt& prompt) {
  const uint8_t reportId = report.size() > 0 ? report[0] : 0;
  const uint8_t signal = report.size() > 1 ? report[1] : 0;
  if (LogEnabled(LogCategory::Device, LogLevel::Debug))
    LogDebug(LogCategory::Device, "input " + HexBytes(report));

  if (!flags.driverRunning.load()) {
    // The first-click hand-over: the press before this release did nothing.
    if (reportId != kReportIdSignal || signal != kSignalRelease) {
      if (reportId == kReportIdSignal && signal > kSignalPressBase && LogEnabled(LogCategory::Device, LogLevel::Debug))
        LogDebug(LogCategory::Device,
                 "press ignored: the driver waits for the first click of button " +
                     std::to_string(prompt.buttonToClick.load()) + " to take over");
      return ReportEffect::kNone;
    }
    if (LogEnabled(LogCategory::Device, LogLevel::Debug))
      LogDebug(LogCategory::Device, "first click seen: the driver runs the buttons' functions");
    flags.driverRunning.store(true);
    prompt.blinkerStartedByApply.store(false);
    prompt.numberShown.store(false);
    return ReportEffect::kDriverResumed;
  }

  // A hidraw node carries every report of the mouse's interface, its pointer
  // reports (id 1) among them: read by byte 1 alone, pointer motion would
  // pass for a release and stop a macro.
  if (reportId != kReportIdSignal) {
    if (LogEnabled(LogCategory::Device, LogLevel::Debug)) {
      LogDebug(LogCategory::Device, "not a button report: ignored");
    }
    return ReportEffect::kNone;
  }
  if (signal > kSignalPressBase) {
    if (!flags.pendingEvent.load()) {
      // A stop request left from a release after an earlier action ended
      // belongs to no running macro; kept, it would stop this press's macro
      // after its first event.
      flags.stopRequest.store(false);
      flags.lastSignal.store(signal);
      flags.pendingEvent.store(true);  // after lastSignal: the executor reads it once it sees this
      return ReportEffect::kPress;
    }
    // Only a macro that repeats while its button is held ignores further
    // presses; in every other mode one of them must be able to stop it.
    if (macroMode != kMacroModeHold) {
      flags.stopRequest.store(true);
      return ReportEffect::kStopRequest;
    }
    return ReportEffect::kNone;
  }
  if (signal == kSignalRelease && macroMode == kMacroModeHold) {
    flags.stopRequest.store(true);
    return ReportEffect::kStopRequest;
  }
  return ReportEffect::kNone;
}

InputListener::InputListener(DeviceLink& link, RuntimeFlags& flags, ClickPrompt& prompt,
                             std::function<int32_t()> macroMode, WindowNotifier& notifier)
    : link_(link), flags_(flags), prompt_(prompt), macroMode_(std::move(macroMode)), notifier_(notifier) {}

InputListener::~InputListener() {
  Stop();
}

void InputListener::Start() {
  if (thread_.joinable()) return;
  stopping_.store(false);
  thread_ = std::thread([this] { Run(); });
}

void InputListener::Stop() {
  if (!thread_.joinable()) return;
  stopping_.store(true);
  link_.WakeWaiters();
  if (MouseDevice* device = link_.device()) device->InterruptRead();
  { std::lock_guard lock(pauseMutex_); }
  pauseWake_.notify_all();
  thread_.join();
}

bool InputListener::Pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(pauseMutex_);
  return !pauseWake_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

void InputListener::WaitForStop() {
  std::unique_lock lock(pauseMutex_);
  pauseWake_.wait(lock, [&] { return stopping_.load(); });
}

void InputListener::Run() {
  // Until the search has attached the mouse there is nothing to read: wait
  // without polling.
  MouseDevice* device = link_.WaitForDevice(stopping_);
  if (!device || stopping_.load()) return;
  if (!device->canRead()) {
    // No read collection was opened and none will be: nothing to listen to,
    // but the mouse's removal must still end the program.
    while (!stopping_.load()) {
      if (device->WaitForRemoval() == ReadResult::kGone) {
        if (link_.MarkRemoved()) notifier_.DeviceRemoved();
        WaitForStop();
        return;
      }
    }
    return;
  }

  std::vector<uint8_t> report(std::max(device->inputReportLength(), kSignalReportBytes));
  while (!stopping_.load()) {
    passes_.fetch_add(1, std::memory_order_relaxed);
    switch (device->ReadInput(report)) {
      case ReadResult::kReport:
        switch (HandleInputReport(report, macroMode_ ? macroMode_() : 0, flags_, prompt_)) {
          case ReportEffect::kPress:
          case ReportEffect::kStopRequest: flags_.executorWake.Notify(); break;
          case ReportEffect::kDriverResumed: notifier_.Invalidate(); break;
          case ReportEffect::kNone: break;
        }
        break;
      case ReadResult::kFailed: Pause(kRetryPause); break;
      case ReadResult::kGone:
        // There is no reconnection: the window closes, and this thread has
        // nothing left to do until the process ends.
        if (link_.MarkRemoved()) notifier_.DeviceRemoved();
        WaitForStop();
        return;
      case ReadResult::kInterrupted: break;
    }
  }
}

}  // namespace velmora

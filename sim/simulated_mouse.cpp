/*
 * Plays the mouse in memory: button signals go out through a queue of input reports, and feature
 * reports come in and change a stored state. The two directions meet in the button codes, since a
 * press is queued only while the button's code, as the commands left it, says the computer is to
 * be told. One mutex guards queue, state, log, observer and flags, so the device side and the side
 * that plays the user may run on different threads. Both blocking calls sleep on one condition
 * variable, which new input, an interrupt or an unplug wakes.
 */
#include "sim/simulated_mouse.h"

#include <algorithm>

#include "device/command_report.h"
#include "device/find_mouse.h"
#include "device/handover.h"

namespace velmora {
namespace {

constexpr uint8_t kDeviceCodeReported = 31;
// The step rides in the high nibble of the DPI/LED argument, offset by 8.
constexpr uint8_t kStepOffset = 8;

// 0x06 is the HID item for a usage page with two data bytes, low byte first.
void AppendUsagePage(std::vector<uint8_t>& d, uint16_t page) {
  d.insert(d.end(), {0x06, static_cast<uint8_t>(page & 0xFF), static_cast<uint8_t>(page >> 8)});
}

// 0x96 is the report count item with two data bytes, hence the cap at 0xFFFF; a count of 300
// (0x012C) is stored as 0x2C, 0x01.
void AppendReportCount(std::vector<uint8_t>& d, std::size_t count) {
  const auto c = static_cast<uint16_t>(std::min<std::size_t>(count, 0xFFFF));
  d.insert(d.end(), {0x96, static_cast<uint8_t>(c & 0xFF), static_cast<uint8_t>(c >> 8)});
}

}  // namespace

SimulatedMouse::SimulatedMouse() : SimulatedMouse(Options{}) {}

SimulatedMouse::SimulatedMouse(Options options) : options_(options) {}

void SimulatedMouse::SetFeatureObserver(FeatureObserver observer) {
  std::lock_guard lock(mutex_);
  observer_ = std::move(observer);
}

SimulatedMouseState SimulatedMouse::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

std::vector<std::vector<uint8_t>> SimulatedMouse::featureReports() const {
  std::lock_guard lock(mutex_);
  return featureLog_;
}

void SimulatedMouse::ClearFeatureReports() {
  std::lock_guard lock(mutex_);
  featureLog_.clear();
}

// True only when a report was queued; a bad index, an unplugged mouse or a button with another
// code gives false and wakes nobody.
bool SimulatedMouse::Signal(int mouseIndex, uint8_t signal) {
  if (mouseIndex < 1 || mouseIndex > kSimulatedButtons) return false;
  {
    std::lock_guard lock(mutex_);
    if (unplugged_) return false;
    // A button the mouse handles itself never reaches the computer.
    if (state_.buttonDeviceCodes[static_cast<std::size_t>(mouseIndex - 1)] != kDeviceCodeReported) {
      return false;
    }
    // At least two bytes, whatever length the options give, so that the id and the signal below
    // always fit.
    std::vector<uint8_t> report(std::max<std::size_t>(options_.inputReportLength, 2), 0);
    report[0] = kReportIdSignal;
    report[1] = signal;
    input_.push_back(std::move(report));
  }
  inputReady_.notify_all();
  return true;
}

bool SimulatedMouse::Press(int mouseIndex) {
  return Signal(mouseIndex, static_cast<uint8_t>(kSignalPressBase + mouseIndex));
}

// The release signal is the same for every button; the index serves only to check the range and
// the button's code.
bool SimulatedMouse::Release(int mouseIndex) {
  return Signal(mouseIndex, kSignalRelease);
}

void SimulatedMouse::SendInputReport(std::span<const uint8_t> report) {
  {
    std::lock_guard lock(mutex_);
    if (unplugged_) return;
    input_.emplace_back(report.begin(), report.end());
  }
  inputReady_.notify_all();
}

void SimulatedMouse::Unplug() {
  {
    std::lock_guard lock(mutex_);
    unplugged_ = true;
    // Reports not yet read are lost with the mouse, and a waiting reader gets kGone.
    input_.clear();
  }
  inputReady_.notify_all();
}

bool SimulatedMouse::unplugged() const {
  std::lock_guard lock(mutex_);
  return unplugged_;
}

// Removal wins over an interrupt, and an interrupt over queued reports, which stay for the next
// read. A report longer than the buffer is cut and a shorter one padded with zeros; both count as
// kReport.
ReadResult SimulatedMouse::ReadInput(std::span<uint8_t> buffer) {
  if (!options_.readable) return ReadResult::kFailed;
  std::unique_lock lock(mutex_);
  inputReady_.wait(lock, [&] { return unplugged_ || interruptPending_ || !input_.empty(); });
  if (unplugged_) return ReadResult::kGone;
  if (interruptPending_) {
    interruptPending_ = false;
    return ReadResult::kInterrupted;
  }
  const std::vector<uint8_t> report = std::move(input_.front());
  input_.pop_front();
  // The report has left the queue, so the copy needs no lock.
  lock.unlock();
  const std::size_t n = std::min(buffer.size(), report.size());
  std::copy_n(report.begin(), n, buffer.begin());
  std::fill(buffer.begin() + static_cast<std::ptrdiff_t>(n), buffer.end(), uint8_t{0});
  return ReadResult::kReport;
}

// Queued input neither ends this wait nor is consumed by it.
ReadResult SimulatedMouse::WaitForRemoval() {
  std::unique_lock lock(mutex_);
  inputReady_.wait(lock, [&] { return unplugged_ || interruptPending_; });
  if (unplugged_) return ReadResult::kGone;
  interruptPending_ = false;
  return ReadResult::kInterrupted;
}

// The flag stays set until a wait takes it, so an interrupt that comes before the read still ends
// that read at once. It ends one wait, not all of them.
bool SimulatedMouse::InterruptRead() {
  {
    std::lock_guard lock(mutex_);
    interruptPending_ = true;
  }
  // Waiters in ReadInput and WaitForRemoval share the condition, so all are woken and each checks
  // its own predicate.
  inputReady_.notify_all();
  return true;
}

bool SimulatedMouse::SendFeature(std::span<const uint8_t> report) {
  if (!options_.writable) return false;
  FeatureObserver observer;
  bool taken = false;
  {
    std::lock_guard lock(mutex_);
    if (unplugged_) return false;
    // Logged ahead of the check below, so the log holds refused reports too.
    if (options_.logFeatureReports) featureLog_.emplace_back(report.begin(), report.end());
    observer = observer_;
    // Like the mouse's HID stack, a report of the wrong id or length is
    // refused as a whole.
    taken = report.size() == options_.featureReportLength && report.size() >= kCommandBytes &&
            report[0] == kReportIdCommand;
    if (taken) {
      const uint8_t argument1 = report[kFirstArgumentOffset];
      const uint8_t argument2 = report[kSecondArgumentOffset];
      switch (static_cast<Command>(report[kCommandOffset])) {
        case Command::kSetButton:
          if (argument1 >= 1 && argument1 <= kSimulatedButtons) {
            state_.buttonDeviceCodes[argument1 - 1u] = argument2;
          }
          break;
        case Command::kSetWheel: state_.wheel = argument1; break;
        case Command::kSetDpiLed:
          state_.dpiLevel = argument1;
          // The mask keeps the step in 0..15: argument 0xA2 gives step 10 - 8 = 2 and LED mode 2,
          // while a high nibble of 3 wraps from -5 to 11.
          state_.dpiStep = static_cast<uint8_t>(((argument2 >> 4) - kStepOffset) & 0x0F);
          state_.ledMode = argument2 & 0x0F;
          break;
        case Command::kClose: state_.closed = true; break;
        default: break;
      }
      // Counts every accepted report, even one whose command or button number changed nothing.
      ++state_.commandsReceived;
    }
  }
  // Called on the sender's thread from a copy, after the lock is released, because an observer may
  // ask for state() or unplugged(), which lock the same mutex. A call may therefore still be
  // running after SetFeatureObserver has replaced the observer. Refused reports are passed on as
  // well.
  if (observer) observer(report);
  return taken;
}

std::vector<uint8_t> SimulatedMouse::CollectionDescriptor(Collection collection, const Options& options) {
  std::vector<uint8_t> d;
  switch (collection) {
    case Collection::kPointer:
      // Report 1 with three buttons, five bits of padding, X, Y, wheel.
      d = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x85, 0x01, 0x09, 0x01, 0xA1, 0x00, 0x05, 0x09,
           0x19, 0x01, 0x29, 0x03, 0x15, 0x00, 0x25, 0x01, 0x95, 0x03, 0x75, 0x01, 0x81, 0x02,
           0x95, 0x01, 0x75, 0x05, 0x81, 0x03, 0x05, 0x01, 0x09, 0x30, 0x09, 0x31, 0x09, 0x38,
           0x15, 0x81, 0x25, 0x7F, 0x75, 0x08, 0x95, 0x03, 0x81, 0x06, 0xC0, 0xC0};
      break;
    case Collection::kRead:
      AppendUsagePage(d, kReadUsagePage);
      // The maximum 255 takes the two-byte item (0x26), as a single 0xFF would read as -1.
      d.insert(d.end(), {0x09, 0x01, 0xA1, 0x01, 0x85, kReportIdSignal, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
                         0x00, 0x75, 0x08});
      // The length includes the report id, which the descriptor's count leaves out: 8 bytes are
      // declared as 7. The test for 0 keeps the unsigned subtraction from wrapping.
      AppendReportCount(d, options.inputReportLength > 0 ? options.inputReportLength - 1 : 0);
      d.insert(d.end(), {0x81, 0x02, 0xC0});
      break;
    case Collection::kWrite:
      AppendUsagePage(d, kWriteUsagePage);
      d.insert(d.end(), {0x09, 0x01, 0xA1, 0x01, 0x85, kReportIdCommand, 0x09, 0x01, 0x15, 0x00, 0x26, 0xFF,
                         0x00, 0x75, 0x08});
      AppendReportCount(d, options.featureReportLength > 0 ? options.featureReportLength - 1 : 0);
      // 0xB1 declares a feature item, where the read collection has an input item (0x81).
      d.insert(d.end(), {0xB1, 0x02, 0xC0});
      break;
  }
  return d;
}

// Joins the three collections into one descriptor, as a device with a single interface would
// present them; their different report ids keep them apart.
std::vector<uint8_t> SimulatedMouse::ReportDescriptor(const Options& options) {
  std::vector<uint8_t> d;
  for (const Collection c : {Collection::kPointer, Collection::kRead, Collection::kWrite}) {
    const std::vector<uint8_t> part = CollectionDescriptor(c, options);
    d.insert(d.end(), part.begin(), part.end());
  }
  return d;
}

}  // namespace velmora

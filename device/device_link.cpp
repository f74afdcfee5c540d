#include "device/device_link.h"

#include "device/find_mouse.h"
#include "platform/log.h"

namespace velmora {

bool DeviceLink::Attach(std::unique_ptr<MouseDevice> device, std::string devicePath) {
  {
    std::lock_guard lock(mutex_);
    if (owned_ || !device) return false;
    owned_ = std::move(device);
    path_ = std::move(devicePath);
    device_.store(owned_.get(), std::memory_order_release);
    found_.store(true);
  }
  attached_.notify_all();
  return true;
}

std::string DeviceLink::devicePath() const {
  std::lock_guard lock(mutex_);
  return path_;
}

bool DeviceLink::IsOurDevice(std::string_view removedPath) const {
  std::lock_guard lock(mutex_);
  return owned_ && SameDevicePath(path_, removedPath);
}

void DeviceLink::Send(Command command, uint8_t argument1, uint8_t argument2) {
  std::lock_guard lock(sendMutex_);
  MouseDevice* target = device();
  if (!target || !target->canWrite()) return;
  const auto report = CommandReport::Compose(command, argument1, argument2, target->featureReportLength());
  // The mouse sends no answer and a failed send is not retried: the next
  // apply or button function sends the state again.
  const bool sent = target->SendFeature(report.bytes);
  if (LogEnabled(LogCategory::Device, LogLevel::Debug))
    LogDebug(LogCategory::Device, (sent ? "sent " : "send failed: ") + HexBytes(report.bytes));
}

MouseDevice* DeviceLink::WaitForDevice(const std::atomic<bool>& stop) {
  std::unique_lock lock(mutex_);
  attached_.wait(lock, [&] { return owned_ != nullptr || stop.load(); });
  return owned_.get();
}

void DeviceLink::WakeWaiters() {
  // Taking the lock orders the caller's store to stop before the waiter's
  // next check of its predicate, so the wake-up cannot fall between the two.
  { std::lock_guard lock(mutex_); }
  attached_.notify_all();
}

bool DeviceLink::MarkRemoved() {
  found_.store(false);
  return !removed_.exchange(true);
}

}  // namespace velmora

// The mouse once found: its device (read and write collections), the path by
// which its removal is recognised, and the one place command reports are
// sent from. Made at start-up before the worker threads; the device is
// attached once by the search and never replaced.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "device/command_report.h"
#include "device/mouse_device.h"

namespace velmora {

class DeviceLink {
 public:
  DeviceLink() = default;
  DeviceLink(const DeviceLink&) = delete;
  DeviceLink& operator=(const DeviceLink&) = delete;

  // Takes the device the search opened (window thread, once). A second call
  // is refused and returns false: the handles are never replaced.
  bool Attach(std::unique_ptr<MouseDevice> device, std::string devicePath);

  // The device-found flag: a device was attached and has not gone away.
  bool deviceFound() const { return found_.load(); }
  std::string devicePath() const;

  // A removal notification names our device when its path is ours.
  bool IsOurDevice(std::string_view removedPath) const;

  // The attached device or nullptr. It lives as long as the link.
  MouseDevice* device() const { return device_.load(std::memory_order_acquire); }

  // Composes and sends one command report, padded to the write collection's
  // feature length. Without a device or a write collection nothing is sent.
  // Any thread; sends never interleave.
  void Send(Command command, uint8_t argument1, uint8_t argument2);

  // For the listener: blocks until a device is attached (returning it) or
  // stop is set (returning the device or nullptr). Whoever sets stop calls
  // WakeWaiters afterwards.
  MouseDevice* WaitForDevice(const std::atomic<bool>& stop);
  void WakeWaiters();

  // The mouse went away: clears the device-found flag. True only for the
  // first call, so that the window is told once.
  bool MarkRemoved();

 private:
  mutable std::mutex mutex_;  // guards owned_, path_ and the attach wait
  std::condition_variable attached_;
  std::unique_ptr<MouseDevice> owned_;
  std::string path_;
  std::atomic<MouseDevice*> device_{nullptr};
  std::atomic<bool> found_{false};
  std::atomic<bool> removed_{false};
  std::mutex sendMutex_;  // one report at a time on the write collection
};

}  // namespace velmora

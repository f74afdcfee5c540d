// The real mouse through hidapi's hidraw backend, and the search that finds
// it among the machine's HID interfaces.
#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "device/device_link.h"
#include "device/find_mouse.h"
#include "device/mouse_device.h"

struct hid_device_;

namespace velmora {

class HidapiDevice : public MouseDevice {
 public:
  // Takes ownership of the two opened collections (either may be null: not
  // opened). They may be the same hidraw node opened twice. nodePath is a
  // hidraw node of the mouse, watched for its removal.
  HidapiDevice(hid_device_* reader, hid_device_* writer, std::string readerPath, std::string nodePath,
               std::size_t inputLength, std::size_t featureLength);
  ~HidapiDevice() override;
  HidapiDevice(const HidapiDevice&) = delete;
  HidapiDevice& operator=(const HidapiDevice&) = delete;

  bool canRead() const override { return reader_ != nullptr; }
  bool canWrite() const override { return writer_ != nullptr; }
  std::size_t inputReportLength() const override { return inputLength_; }
  std::size_t featureReportLength() const override { return featureLength_; }

  // Blocks in the hidraw read; a read that fails because the node has gone
  // gives kGone.
  ReadResult ReadInput(std::span<uint8_t> buffer) override;
  // Watches nodePath: the kernel removes the mouse's hidraw nodes with it.
  // Looked at twice a second.
  ReadResult WaitForRemoval() override;
  // hidapi has no way to wake a blocked read: false when a read collection
  // is open. Without one the listener only waits for removal, which this
  // ends.
  bool InterruptRead() override;
  bool SendFeature(std::span<const uint8_t> report) override;

 private:
  hid_device_* reader_;
  hid_device_* writer_;
  std::string readerPath_;
  std::string nodePath_;
  std::mutex interruptMutex_;
  std::condition_variable interruptWake_;
  bool interruptPending_ = false;  // under interruptMutex_
  std::size_t inputLength_;
  std::size_t featureLength_;
};

// Every HID top-level collection on the machine, in enumeration order, with
// report lengths from its interface's report descriptor (read from sysfs
// for the mouse's interfaces only; 0 when it cannot be read).
std::vector<std::optional<HidInterfaceInfo>> EnumerateHidInterfaces();

}  // namespace velmora

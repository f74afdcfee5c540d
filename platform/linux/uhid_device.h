// One HID device made in the kernel through /dev/uhid: the kernel registers it
// like a plugged-in device (a hidraw node, an input device for a pointer
// collection), hands it every feature report written to its hidraw node, and
// delivers the input reports it sends to the node's readers. Linux only; needs
// read and write access to /dev/uhid (root, or a rule granting it).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

namespace velmora {

struct UhidIdentity {
  // The device's name as the kernel lists it (HID_NAME), at most 127 bytes.
  std::string name;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  // The report descriptor, at most 4096 bytes (the kernel's limit).
  std::vector<uint8_t> reportDescriptor;
};

class UhidDevice {
 public:
  // Takes a feature report written to the device (byte 0 the report id, as
  // the writer sent it) and says whether the device accepts it; a refusal
  // fails the writer's call. Called on the device's own thread, never
  // concurrently with itself.
  using FeatureHandler = std::function<bool(std::span<const uint8_t> report)>;

  // Creates the device on the USB bus and waits until its hidraw node
  // exists. nullptr with the reason in *error when /dev/uhid cannot be
  // opened, the kernel refuses the device, or no node appears within wait.
  static std::unique_ptr<UhidDevice> Create(const UhidIdentity& identity, FeatureHandler onFeature,
                                            std::string* error,
                                            std::chrono::milliseconds wait = std::chrono::seconds(10));

  // Destroys the device (as Destroy) and ends its thread.
  ~UhidDevice();
  UhidDevice(const UhidDevice&) = delete;
  UhidDevice& operator=(const UhidDevice&) = delete;

  // The device's hidraw node, /dev/hidrawN.
  const std::string& hidrawNode() const { return hidrawNode_; }

  // Sends one input report (byte 0 the report id when the descriptor numbers
  // its reports). False after Destroy or when the kernel refuses it. Any
  // thread.
  bool SendInput(std::span<const uint8_t> report);

  // The device goes away, as an unplugged one does: its hidraw node is
  // removed and its open handles fail from now on. Any thread; once.
  void Destroy();

  bool destroyed() const { return destroyed_.load(); }

 private:
  UhidDevice(int fd, int wakeFd, FeatureHandler onFeature);
  void Run();
  bool Write(const void* event, std::size_t size);

  const int fd_;
  const int wakeFd_;  // an eventfd that ends the thread's poll
  FeatureHandler onFeature_;
  std::string hidrawNode_;
  std::mutex writeMutex_;  // one event at a time; guards the destroy
  std::atomic<bool> destroyed_{false};
  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

}  // namespace velmora

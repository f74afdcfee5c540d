// A mouse in memory that speaks the real mouse's reports: it takes the
// command feature reports (id 7) and keeps the state they set, and it sends
// the button signals (input reports 06 F<i> and 06 00) for buttons that the
// driver made PC-side. The driver runs on it end to end; velmora-sim and its
// companion window drive it from outside.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <vector>

#include "device/mouse_device.h"

namespace velmora {

inline constexpr int kSimulatedButtons = 6;

// What the command reports have set so far.
struct SimulatedMouseState {
  // Device code per mouse button index 1..6 (entry index - 1).
  std::array<uint8_t, kSimulatedButtons> buttonDeviceCodes{};
  uint8_t wheel = 0;
  uint8_t dpiLevel = 0;
  uint8_t dpiStep = 0;  // step code of the level, from the high nibble
  uint8_t ledMode = 0;
  bool closed = false;  // the close command came
  std::size_t commandsReceived = 0;

  bool operator==(const SimulatedMouseState&) const = default;
};

class SimulatedMouse : public MouseDevice {
 public:
  struct Options {
    std::size_t inputReportLength = 8;
    std::size_t featureReportLength = 9;
    bool readable = true;  // the read collection could be opened
    bool writable = true;  // the write collection could be opened
    // Keeps every feature report for featureReports(); a long run that only
    // watches them through the observer turns it off.
    bool logFeatureReports = true;
  };

  // Sees every feature report sent to the mouse, as bytes, after the mouse
  // has taken it. Called on the sender's thread with no lock held, so it may
  // call state(); it must not send feature reports itself.
  using FeatureObserver = std::function<void(std::span<const uint8_t> report)>;

  SimulatedMouse();
  explicit SimulatedMouse(Options options);

  void SetFeatureObserver(FeatureObserver observer);

  SimulatedMouseState state() const;
  // Every feature report received, in order, including refused ones.
  std::vector<std::vector<uint8_t>> featureReports() const;
  void ClearFeatureReports();

  // Presses / releases the button with mouse index 1..6. The mouse reports it
  // (06 F<i>, 06 00) only when its device code is 31; true when it did.
  bool Press(int mouseIndex);
  bool Release(int mouseIndex);

  // Queues any input report, as the mouse would send it.
  void SendInputReport(std::span<const uint8_t> report);

  // The mouse goes away: a blocked read fails as gone, later reads and sends
  // fail.
  void Unplug();
  bool unplugged() const;

  // The mouse's top-level collections: the standard pointer (report 1), the
  // vendor read collection (0xFF00, input report 6) and the vendor write
  // collection (0xFF01, feature report 7).
  enum class Collection { kPointer, kRead, kWrite };

  // The report descriptor of one collection of a mouse with these lengths.
  static std::vector<uint8_t> CollectionDescriptor(Collection collection, const Options& options);

  // The report descriptor of a mouse with these lengths that has all three
  // collections in one interface, in the order above.
  static std::vector<uint8_t> ReportDescriptor(const Options& options);

  bool canRead() const override { return options_.readable; }
  bool canWrite() const override { return options_.writable; }
  std::size_t inputReportLength() const override { return options_.inputReportLength; }
  std::size_t featureReportLength() const override { return options_.featureReportLength; }
  ReadResult ReadInput(std::span<uint8_t> buffer) override;
  ReadResult WaitForRemoval() override;
  bool InterruptRead() override;
  bool SendFeature(std::span<const uint8_t> report) override;

 private:
  bool Signal(int mouseIndex, uint8_t signal);

  const Options options_;
  mutable std::mutex mutex_;
  std::condition_variable inputReady_;
  std::deque<std::vector<uint8_t>> input_;
  bool interruptPending_ = false;
  bool unplugged_ = false;
  SimulatedMouseState state_;
  std::vector<std::vector<uint8_t>> featureLog_;
  FeatureObserver observer_;
};

}  // namespace velmora

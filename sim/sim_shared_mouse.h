// The simulated mouse as the device the link owns, while velmora-sim keeps the
// mouse itself: the console thread and the companion window press its buttons
// until the process ends, even after the driver's run (and with it the link)
// is over.
#pragma once

#include <memory>
#include <utility>

#include "device/mouse_device.h"
#include "sim/simulated_mouse.h"

namespace velmora {

class SharedSimulatedMouse final : public MouseDevice {
 public:
  explicit SharedSimulatedMouse(std::shared_ptr<SimulatedMouse> mouse) : mouse_(std::move(mouse)) {}

  bool canRead() const override { return mouse_->canRead(); }
  bool canWrite() const override { return mouse_->canWrite(); }
  std::size_t inputReportLength() const override { return mouse_->inputReportLength(); }
  std::size_t featureReportLength() const override { return mouse_->featureReportLength(); }
  ReadResult ReadInput(std::span<uint8_t> buffer) override { return mouse_->ReadInput(buffer); }
  ReadResult WaitForRemoval() override { return mouse_->WaitForRemoval(); }
  bool InterruptRead() override { return mouse_->InterruptRead(); }
  bool SendFeature(std::span<const uint8_t> report) override { return mouse_->SendFeature(report); }

 private:
  std::shared_ptr<SimulatedMouse> mouse_;
};

}  // namespace velmora

/*
 * Puts a SimulatedMouse behind uhid devices and carries reports both ways. Create makes one device
 * per descriptor, passes each device's feature reports straight to the mouse, and starts a thread
 * that pumps input reports to the first device. Unplug ends both directions, and the destructor
 * needs it before it can join that thread.
 */
#include "sim/uhid_mouse.h"

#include <span>

#include "device/find_mouse.h"

namespace velmora {
namespace {

constexpr char kDeviceName[] = "ZarvokRT-537 (velmora-uhid-mouse)";

}  // namespace

std::unique_ptr<UhidMouse> UhidMouse::Create(SimulatedMouse& mouse, UhidLayout layout, std::string* error) {
  using Collection = SimulatedMouse::Collection;
  const SimulatedMouse::Options lengths{.inputReportLength = mouse.inputReportLength(),
                                        .featureReportLength = mouse.featureReportLength()};
  std::vector<std::vector<uint8_t>> descriptors;
  if (layout == UhidLayout::kOneInterface) {
    descriptors.push_back(SimulatedMouse::ReportDescriptor(lengths));
  } else {
    // The read collection goes first because the front device becomes reader_, the one that sends
    // the button signals. This layout has no pointer collection.
    descriptors.push_back(SimulatedMouse::CollectionDescriptor(Collection::kRead, lengths));
    descriptors.push_back(SimulatedMouse::CollectionDescriptor(Collection::kWrite, lengths));
  }

  std::unique_ptr<UhidMouse> uhid(new UhidMouse(mouse));
  for (std::vector<uint8_t>& descriptor : descriptors) {
    UhidIdentity identity{kDeviceName, kMouseVendorId, kMouseProductId, std::move(descriptor)};
    // The kernel's answer to the writer is the mouse's: a report of the
    // wrong id or length fails the driver's call.
    auto device = UhidDevice::Create(
        identity, [&mouse](std::span<const uint8_t> report) { return mouse.SendFeature(report); }, error);
    // When the second device fails, dropping uhid runs its destructor, which destroys the first
    // device and unplugs mouse as well.
    if (!device) return nullptr;
    uhid->devices_.push_back(std::move(device));
  }
  uhid->reader_ = uhid->devices_.front().get();
  // Started last because Pump uses reader_ without a lock. The raw pointer stays valid since the
  // destructor joins the thread.
  uhid->pump_ = std::thread([raw = uhid.get()] { raw->Pump(); });
  return uhid;
}

UhidMouse::~UhidMouse() {
  // Must precede the join: Pump may be blocked in ReadInput until the mouse is unplugged.
  Unplug();
  if (pump_.joinable()) pump_.join();
}

std::vector<std::string> UhidMouse::hidrawNodes() const {
  std::vector<std::string> nodes;
  for (const auto& device : devices_) nodes.push_back(device->hidrawNode());
  return nodes;
}

void UhidMouse::Unplug() {
  if (unplugged_.exchange(true)) return;
  for (const auto& device : devices_) device->Destroy();
  // Ends the pump's read.
  mouse_.Unplug();
}

void UhidMouse::Pump() {
  std::vector<uint8_t> report(mouse_.inputReportLength());
  while (mouse_.ReadInput(report) == ReadResult::kReport) {
    // A report sent while nobody has the node open is dropped by the kernel,
    // as the mouse's are.
    (void)reader_->SendInput(report);
  }
}

bool ParseUhidLayout(std::string_view text, UhidLayout& layout) {
  if (text == "one") {
    layout = UhidLayout::kOneInterface;
    return true;
  }
  if (text == "split") {
    layout = UhidLayout::kInterfacePerCollection;
    return true;
  }
  return false;
}

}  // namespace velmora

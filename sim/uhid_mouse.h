// The simulated mouse as a kernel device: SimulatedMouse behind one or two
// uhid devices with the mouse's ids and report descriptor, so that the real
// driver finds it through hidraw and hidapi as it finds the mouse. The kernel
// hands every feature report written to the device to the simulated mouse,
// and the mouse's button signals go out as the device's input reports.
// Linux only (built where the uhid binding is).
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/linux/uhid_device.h"
#include "sim/simulated_mouse.h"

namespace velmora {

// Both occur among mice of this kind.
enum class UhidLayout {
  // One interface holding the pointer and both vendor collections: one
  // hidraw node.
  kOneInterface,
  // Each vendor collection in an interface of its own: two hidraw nodes with
  // the same ids, the read collection's first.
  kInterfacePerCollection,
};

class UhidMouse {
 public:
  // Makes the devices of the layout for mouse, with its report lengths, and
  // waits for their hidraw nodes. mouse must outlive the UhidMouse. nullptr
  // with the reason in *error when a device cannot be made.
  static std::unique_ptr<UhidMouse> Create(SimulatedMouse& mouse, UhidLayout layout, std::string* error);

  // Unplugs the mouse if that has not happened yet.
  ~UhidMouse();
  UhidMouse(const UhidMouse&) = delete;
  UhidMouse& operator=(const UhidMouse&) = delete;

  // The devices' hidraw nodes, in the layout's order.
  std::vector<std::string> hidrawNodes() const;

  // The mouse goes away: every device is destroyed (the driver's handles
  // fail and the nodes disappear), then the simulated mouse is unplugged.
  // Any thread; once.
  void Unplug();

 private:
  explicit UhidMouse(SimulatedMouse& mouse) : mouse_(mouse) {}
  // Forwards the simulated mouse's input reports to the read collection's
  // device until the mouse is unplugged.
  void Pump();

  SimulatedMouse& mouse_;
  std::vector<std::unique_ptr<UhidDevice>> devices_;
  UhidDevice* reader_ = nullptr;
  std::atomic<bool> unplugged_{false};
  std::thread pump_;
};

// "one" and "split" as the program's option names the layouts; false for
// any other text.
bool ParseUhidLayout(std::string_view text, UhidLayout& layout);

}  // namespace velmora

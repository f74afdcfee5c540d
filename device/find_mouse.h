// Which HID interfaces are the mouse, and which of them the driver reads from
// and writes to. The selection is a pure function over the interfaces in
// enumeration order, so that the search rules can be checked without a
// device; HidapiDevice's FindMouse feeds it the machine's interfaces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora {

inline constexpr uint16_t kMouseVendorId = 0x18F8;
inline constexpr uint16_t kMouseProductId = 0x0F99;
// The collection that sends the button signals and the one that takes the
// command reports.
inline constexpr uint16_t kReadUsagePage = 0xFF00;
inline constexpr uint16_t kWriteUsagePage = 0xFF01;
inline constexpr uint16_t kVendorUsage = 1;
// Interfaces past this many are never looked at.
inline constexpr std::size_t kMaxInterfacesExamined = 100;

// One top-level collection of a HID interface, as enumerated.
struct HidInterfaceInfo {
  std::string path;
  uint16_t vendorId = 0;
  uint16_t productId = 0;
  uint16_t usagePage = 0;
  uint16_t usage = 0;
  std::size_t inputReportLength = 0;
  std::size_t featureReportLength = 0;
};

struct MouseInterfaces {
  // Some interface had the mouse's ids, even when a vendor collection is missing.
  bool found = false;
  // Path of the last interface with the mouse's ids seen before the search
  // stopped; removal is recognised by it.
  std::string devicePath;
  // Indices into the enumeration of the collections to open.
  std::optional<std::size_t> readInterface;
  std::optional<std::size_t> writeInterface;
};

// Examines entries 0..99 in order. An empty entry (no interface at that
// index, or one whose attributes could not be read) counts as examined. The
// search stops once both a read and a write collection have been chosen; a
// later collection of the same kind before that replaces an earlier one.
MouseInterfaces SelectMouseInterfaces(std::span<const std::optional<HidInterfaceInfo>> interfaces);

// Interface paths name the same device when they differ only in letter case.
bool SameDevicePath(std::string_view a, std::string_view b);

// What the search found, for the window to say the right thing.
enum class MouseSearch {
  kFound,     // the mouse's ids were seen and every chosen collection opened
  kNotFound,  // no interface with the mouse's ids
  kNoAccess,  // the mouse is there but a collection could not be opened
              // (on Linux: no permission on its hidraw node)
};

struct FindMouseResult {
  MouseSearch status = MouseSearch::kNotFound;
  std::string devicePath;
  // The platform's reason when a collection could not be opened.
  std::string detail;

  bool found() const { return status != MouseSearch::kNotFound; }
};

}  // namespace velmora

/*
 * Picks the mouse's read and write collections from a list of HID interfaces in one pass, and
 * compares device paths.
 */
#include "device/find_mouse.h"

#include <algorithm>

namespace velmora {

MouseInterfaces SelectMouseInterfaces(std::span<const std::optional<HidInterfaceInfo>> interfaces) {
  MouseInterfaces chosen;
  const std::size_t examined = std::min(interfaces.size(), kMaxInterfacesExamined);
  for (std::size_t i = 0; i < examined; ++i) {
    const auto& entry = interfaces[i];
    if (!entry || entry->vendorId != kMouseVendorId || entry->productId != kMouseProductId) continue;
    chosen.found = true;
    chosen.devicePath = entry->path;
    if (entry->usage == kVendorUsage && entry->usagePage == kReadUsagePage) chosen.readInterface = i;
    if (entry->usage == kVendorUsage && entry->usagePage == kWriteUsagePage) chosen.writeInterface = i;
    // With read collections at entries 2 and 3 and a write one at 5, the loop ends at 5 with read
    // 3 and entry 5's path.
    if (chosen.readInterface && chosen.writeInterface) break;
  }
  return chosen;
}

bool SameDevicePath(std::string_view a, std::string_view b) {
  // Folds ASCII letters only, so the locale has no influence.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return std::ranges::equal(a, b, [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace velmora

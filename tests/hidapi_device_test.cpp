/*
 * Checks the mouse search against the HID interfaces of the machine it runs on: with no mouse
 * attached, the search says so and leaves the link empty.
 */
#include "platform/linux/hidapi_device.h"
#include "platform/mouse_search.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora {
namespace {

bool MousePresent(const std::vector<std::optional<HidInterfaceInfo>>& interfaces) {
  return std::ranges::any_of(interfaces, [](const auto& entry) {
    // Entries are optional, so an empty one is passed over before its ids are compared.
    return entry && entry->vendorId == kMouseVendorId && entry->productId == kMouseProductId;
  });
}

TEST(HidapiFindMouse, WithoutTheMouseReportsNotFoundAndAttachesNothing) {
  if (MousePresent(EnumerateHidInterfaces())) GTEST_SKIP() << "the mouse is plugged in here";
  DeviceLink link;
  const FindMouseResult result = FindMouse(link);
  EXPECT_EQ(result.status, MouseSearch::kNotFound);
  EXPECT_FALSE(result.found());
  EXPECT_FALSE(link.deviceFound());
  EXPECT_EQ(link.device(), nullptr);
}

}  // namespace
}  // namespace velmora

#include "device/report_descriptor.h"

#include <gtest/gtest.h>

#include "sim/simulated_mouse.h"

namespace velmora {
namespace {

// A gaming mouse's interface, written out by hand: a pointer collection
// (report 1: 3 buttons + 5 bits padding, X, Y and wheel of 8 bits each), the
// vendor read collection (input report 6 of 7 bytes) and the vendor write
// collection (feature report 7 of 8 bytes).
const std::vector<uint8_t> kMouseDescriptor = {
    0x05, 0x01,        // Usage Page (Generic Desktop)
    0x09, 0x02,        // Usage (Mouse)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x01,        //   Report ID (1)
    0x09, 0x01,        //   Usage (Pointer)
    0xA1, 0x00,        //   Collection (Physical)
    0x05, 0x09,        //     Usage Page (Button)
    0x19, 0x01,        //     Usage Minimum (1)
    0x29, 0x03,        //     Usage Maximum (3)
    0x15, 0x00,        //     Logical Minimum (0)
    0x25, 0x01,        //     Logical Maximum (1)
    0x95, 0x03,        //     Report Count (3)
    0x75, 0x01,        //     Report Size (1)
    0x81, 0x02,        //     Input (Data, Variable, Absolute)
    0x95, 0x01,        //     Report Count (1)
    0x75, 0x05,        //     Report Size (5)
    0x81, 0x03,        //     Input (Constant)
    0x05, 0x01,        //     Usage Page (Generic Desktop)
    0x09, 0x30,        //     Usage (X)
    0x09, 0x31,        //     Usage (Y)
    0x09, 0x38,        //     Usage (Wheel)
    0x15, 0x81,        //     Logical Minimum (-127)
    0x25, 0x7F,        //     Logical Maximum (127)
    0x75, 0x08,        //     Report Size (8)
    0x95, 0x03,        //     Report Count (3)
    0x81, 0x06,        //     Input (Data, Variable, Relative)
    0xC0,              //   End Collection
    0xC0,              // End Collection
    0x06, 0x00, 0xFF,  // Usage Page (Vendor 0xFF00)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x06,        //   Report ID (6)
    0x09, 0x01,        //   Usage (1)
    0x15, 0x00,        //   Logical Minimum (0)
    0x26, 0xFF, 0x00,  //   Logical Maximum (255)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x07,        //   Report Count (7)
    0x81, 0x02,        //   Input (Data, Variable, Absolute)
    0xC0,              // End Collection
    0x06, 0x01, 0xFF,  // Usage Page (Vendor 0xFF01)
    0x09, 0x01,        // Usage (1)
    0xA1, 0x01,        // Collection (Application)
    0x85, 0x07,        //   Report ID (7)
    0x09, 0x01,        //   Usage (1)
    0x75, 0x08,        //   Report Size (8)
    0x95, 0x08,        //   Report Count (8)
    0xB1, 0x02,        //   Feature (Data, Variable, Absolute)
    0xC0,              // End Collection
};

TEST(ReportDescriptor, GivesEachTopLevelCollectionItsUsageAndLengths) {
  const auto collections = ParseReportDescriptor(kMouseDescriptor);
  ASSERT_EQ(collections.size(), 3u);
  EXPECT_EQ(collections[0], (CollectionReports{0x01, 0x02, 5, 0, 0}));
  EXPECT_EQ(collections[1], (CollectionReports{0xFF00, 0x01, 8, 0, 0}));
  EXPECT_EQ(collections[2], (CollectionReports{0xFF01, 0x01, 0, 0, 9}));
}

TEST(ReportDescriptor, CountsTheLongestReportAndTheIdByteEvenWithoutIds) {
  const std::vector<uint8_t> descriptor = {
      0x06, 0x00, 0xFF,                                            // Usage Page (Vendor 0xFF00)
      0x09, 0x01,                                                  // Usage (1)
      0xA1, 0x01,                                                  // Collection (Application)
      0x75, 0x08, 0x95, 0x03, 0x81, 0x02,                          //   Input: 3 bytes, no report id
      0x95, 0x05, 0x91, 0x02,                                      //   Output: 5 bytes
      0x75, 0x01, 0x95, 0x0C, 0xB1, 0x02,                          //   Feature: 12 bits -> 2 bytes
      0xC0, 0x05, 0x0C,                                            // Usage Page (Consumer)
      0x09, 0x01,                                                  // Usage (Consumer Control)
      0xA1, 0x01, 0x85, 0x02, 0x75, 0x10, 0x95, 0x01, 0x81, 0x00,  //   report 2: 2 bytes
      0x85, 0x03, 0x75, 0x08, 0x95, 0x04, 0x81, 0x00,              //   report 3: 4 bytes
      0x85, 0x02, 0x95, 0x01, 0x81, 0x00,                          //   report 2 again: now 3 bytes
      0xC0,
  };
  const auto collections = ParseReportDescriptor(descriptor);
  ASSERT_EQ(collections.size(), 2u);
  EXPECT_EQ(collections[0], (CollectionReports{0xFF00, 1, 4, 6, 3}));
  EXPECT_EQ(collections[1], (CollectionReports{0x0C, 1, 5, 0, 0}));
}

TEST(ReportDescriptor, HonoursPushPopAndUsagesThatCarryTheirPage) {
  const std::vector<uint8_t> descriptor = {
      0x05, 0x01,                    // Usage Page (Generic Desktop)
      0xA4,                          // Push
      0x06, 0x01, 0xFF,              // Usage Page (Vendor 0xFF01)
      0xB4,                          // Pop: back to Generic Desktop
      0x0B, 0x01, 0x00, 0x00, 0xFF,  // Usage (0xFF00:0001), 4-byte form
      0xA1, 0x01,                    // Collection (Application)
      0x75, 0x08, 0x95, 0x02, 0x81,
      0x02, 0xC0, 0x09, 0x06,  // Usage (Keyboard) on the restored Generic Desktop page
      0xA1, 0x01, 0xC0,
  };
  const auto collections = ParseReportDescriptor(descriptor);
  ASSERT_EQ(collections.size(), 2u);
  EXPECT_EQ(collections[0], (CollectionReports{0xFF00, 1, 3, 0, 0}));
  EXPECT_EQ(collections[1], (CollectionReports{0x01, 6, 0, 0, 0}));
}

TEST(ReportDescriptor, StopsAtAFaultWithoutReadingPastTheEnd) {
  // Every prefix of a good descriptor, and the descriptor cut inside an item:
  // whatever is complete is returned, nothing more.
  for (std::size_t cut = 0; cut <= kMouseDescriptor.size(); ++cut) {
    const std::vector<uint8_t> part(kMouseDescriptor.begin(), kMouseDescriptor.begin() + cut);
    EXPECT_LE(ParseReportDescriptor(part).size(), 3u);
  }
  const std::vector<uint8_t> unbalanced = {0xC0, 0x09, 0x01, 0xA1, 0x01, 0xC0};
  EXPECT_TRUE(ParseReportDescriptor(unbalanced).empty());
  const std::vector<uint8_t> longItem = {0xFE, 0x02, 0x10, 0xAA, 0xBB, 0x09, 0x01, 0xA1, 0x01, 0xC0};
  EXPECT_EQ(ParseReportDescriptor(longItem).size(), 1u);
  const std::vector<uint8_t> hugeCounts = {0x09, 0x01, 0xA1, 0x01, 0x77, 0xFF, 0xFF, 0xFF, 0xFF, 0x97,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0x81, 0x02, 0x81, 0x02, 0xC0};
  const auto huge = ParseReportDescriptor(hugeCounts);
  ASSERT_EQ(huge.size(), 1u);
  EXPECT_GT(huge[0].inputReportLength, 0u);
}

// Field sizes that add up past 2^64 bits must not wrap into a plausible
// length: this descriptor would otherwise read as a feature report of 9 bytes,
// the mouse's own.
TEST(ReportDescriptor, SizesAddingUpPastTheRangeSaturate) {
  const std::vector<uint8_t> wrapping = {0x06, 0x01, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x85, 0x07, 0x76,
                                         0x00, 0x01, 0x97, 0xC0, 0xFF, 0xFF, 0xFF, 0xB1, 0x02, 0x75,
                                         0x40, 0x95, 0x01, 0xB1, 0x02, 0x77, 0x80, 0xFF, 0xFF, 0xFF,
                                         0x97, 0x80, 0xFF, 0xFF, 0xFF, 0xB1, 0x02, 0xC0};
  const auto collections = ParseReportDescriptor(wrapping);
  ASSERT_EQ(collections.size(), 1u);
  EXPECT_EQ(collections[0].featureReportLength, (std::size_t{1} << 37) + 1);
}

TEST(ReportDescriptor, ReadsBackTheSimulatedMousesLengths) {
  for (const auto& [input, feature] : {std::pair<std::size_t, std::size_t>{8, 9}, {65, 33}, {2, 4}}) {
    const auto collections = ParseReportDescriptor(SimulatedMouse::ReportDescriptor({input, feature}));
    ASSERT_EQ(collections.size(), 3u);
    EXPECT_EQ(collections[1], (CollectionReports{0xFF00, 1, input, 0, 0}));
    EXPECT_EQ(collections[2], (CollectionReports{0xFF01, 1, 0, 0, feature}));
  }
}

}  // namespace
}  // namespace velmora

#include "device/find_mouse.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora {
namespace {

using Entries = std::vector<std::optional<HidInterfaceInfo>>;

HidInterfaceInfo Collection(std::string path, uint16_t page, uint16_t usage, uint16_t vid = kMouseVendorId,
                            uint16_t pid = kMouseProductId) {
  return {std::move(path), vid, pid, page, usage, 8, 9};
}

TEST(SelectMouseInterfaces, OpensTheVendorCollectionsAndStopsOnceBothAreChosen) {
  const Entries entries = {
      Collection("/dev/hidraw0", 0x01, 0x06, 0x046D, 0xC31C),  // a keyboard
      Collection("/dev/hidraw1", 0x01, 0x02),                  // the mouse's pointer collection
      Collection("/dev/hidraw2", kReadUsagePage, 1),
      Collection("/dev/hidraw3", kWriteUsagePage, 1),
      Collection("/dev/hidraw4", kReadUsagePage, 1),  // after the stop: never looked at
  };
  const MouseInterfaces chosen = SelectMouseInterfaces(entries);
  EXPECT_TRUE(chosen.found);
  EXPECT_EQ(chosen.readInterface, 2u);
  EXPECT_EQ(chosen.writeInterface, 3u);
  EXPECT_EQ(chosen.devicePath, "/dev/hidraw3");
}

TEST(SelectMouseInterfaces, ExaminesOnlyTheFirstHundredEntriesGapsIncluded) {
  for (const std::size_t at : {std::size_t{0}, std::size_t{99}, std::size_t{100}, std::size_t{150}}) {
    Entries entries(at);  // empty entries: no interface, or attributes unreadable
    entries.push_back(Collection("/dev/hidraw9", kReadUsagePage, 1));
    const MouseInterfaces chosen = SelectMouseInterfaces(entries);
    EXPECT_EQ(chosen.found, at < 100) << "mouse at index " << at;
    EXPECT_EQ(chosen.readInterface.has_value(), at < 100) << "mouse at index " << at;
  }
}

TEST(SelectMouseInterfaces, FoundByIdsAloneAndTheLastCollectionOfAKindWins) {
  // Ids match but neither vendor collection exists: found, nothing to open,
  // the path of the last matching interface kept.
  const Entries onlyPointer = {Collection("/dev/hidraw1", 0x01, 0x02), Collection("/dev/hidraw5", 0x0C, 1)};
  MouseInterfaces chosen = SelectMouseInterfaces(onlyPointer);
  EXPECT_TRUE(chosen.found);
  EXPECT_FALSE(chosen.readInterface);
  EXPECT_FALSE(chosen.writeInterface);
  EXPECT_EQ(chosen.devicePath, "/dev/hidraw5");

  // Two read collections before the write collection: the later one is used.
  const Entries twoReaders = {Collection("/dev/a", kReadUsagePage, 1),
                              Collection("/dev/b", kReadUsagePage, 1),
                              Collection("/dev/c", kWriteUsagePage, 1)};
  chosen = SelectMouseInterfaces(twoReaders);
  EXPECT_EQ(chosen.readInterface, 1u);
  EXPECT_EQ(chosen.writeInterface, 2u);

  // Usage page right, usage wrong; vendor right, product wrong: not ours.
  const Entries near = {Collection("/dev/a", kReadUsagePage, 2),
                        Collection("/dev/b", kWriteUsagePage, 1, kMouseVendorId, 0x0F98)};
  chosen = SelectMouseInterfaces(near);
  EXPECT_TRUE(chosen.found);
  EXPECT_FALSE(chosen.readInterface);
  EXPECT_FALSE(chosen.writeInterface);
  EXPECT_EQ(chosen.devicePath, "/dev/a");

  EXPECT_FALSE(SelectMouseInterfaces(Entries{}).found);
}

TEST(SameDevicePath, IgnoresLetterCaseOnly) {
  EXPECT_TRUE(SameDevicePath(R"(\\?\HID#VID_18F8&PID_0F99&MI_01#7&1a2b)",
                             R"(\\?\hid#vid_18f8&pid_0f99&mi_01#7&1A2B)"));
  EXPECT_TRUE(SameDevicePath("/dev/hidraw3", "/dev/hidraw3"));
  EXPECT_FALSE(SameDevicePath("/dev/hidraw3", "/dev/hidraw4"));
  EXPECT_FALSE(SameDevicePath("/dev/hidraw3", "/dev/hidraw31"));
  EXPECT_FALSE(SameDevicePath("", "/dev/hidraw3"));
}

}  // namespace
}  // namespace velmora

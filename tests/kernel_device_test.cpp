// The device search and the mouse's handles against the kernel's HID core:
// HID devices made through /dev/uhid, found by FindMouse through hidraw and
// hidapi as a plugged-in mouse is. Runs inside a booted guest (kernel.cmake).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <future>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "device/command_report.h"
#include "platform/linux/hidapi_device.h"
#include "platform/mouse_search.h"
#include "platform/linux/uhid_device.h"
#include "platform/log.h"
#include "sim/uhid_mouse.h"

namespace velmora {
namespace {

using namespace std::chrono_literals;
using Collection = SimulatedMouse::Collection;

// Long enough for a loaded machine emulating the guest; a call that takes
// this long has hung.
constexpr auto kCallLimit = 20s;
constexpr std::size_t kLength = 8;

// What the search wrote to the log: the user's account of it.
class LogCapture final : public LogSink {
 public:
  LogCapture() { SetLogSink(this); }
  ~LogCapture() override { SetLogSink(nullptr); }

  bool Enabled(LogCategory, LogLevel level) const override { return level != LogLevel::Debug; }
  void Write(LogCategory category, LogLevel, std::string_view message) override {
    std::lock_guard lock(mutex_);
    text_ += "velmora." + std::string(CategoryName(category)) + ": " + std::string(message) + "\n";
  }
  std::string text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }

 private:
  mutable std::mutex mutex_;
  std::string text_;
};

// Runs call on a thread of its own and gives its result, or nothing when it
// has not returned within kCallLimit (the thread is then left behind: the
// failure is what counts).
template <typename Call>
auto WithinLimit(Call call) -> std::optional<decltype(call())> {
  auto task = std::make_shared<std::packaged_task<decltype(call())()>>(std::move(call));
  auto result = task->get_future();
  std::thread([task] { (*task)(); }).detach();
  if (result.wait_for(kCallLimit) != std::future_status::ready) return std::nullopt;
  return result.get();
}

std::vector<HidInterfaceInfo> MouseInterfacesSeen() {
  std::vector<HidInterfaceInfo> seen;
  for (const auto& entry : EnumerateHidInterfaces()) {
    if (entry && entry->vendorId == kMouseVendorId && entry->productId == kMouseProductId)
      seen.push_back(*entry);
  }
  return seen;
}

// A collection as the search reads it, for comparing.
std::string Describe(const HidInterfaceInfo& entry) {
  char text[160];
  std::snprintf(text, sizeof text, "%s %04X:%04X input %zu feature %zu", entry.path.c_str(), entry.usagePage,
                entry.usage, entry.inputReportLength, entry.featureReportLength);
  return text;
}

std::vector<std::string> Sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::span<const uint8_t> Bytes(const std::vector<uint8_t>& bytes) {
  return bytes;
}

class MouseLayout : public ::testing::TestWithParam<UhidLayout> {};

// The whole life of the mouse as the driver sees it: found with its
// collections and lengths, a command delivered byte for byte through the
// kernel, a button signal read back, then the removal seen by the blocked
// read, and a send to the vanished device failing at once.
TEST_P(MouseLayout, IsFoundTakesCommandsSignalsAndIsLost) {
  SimulatedMouse mouse(SimulatedMouse::Options{.inputReportLength = kLength, .featureReportLength = kLength});
  std::string error;
  const auto uhid = UhidMouse::Create(mouse, GetParam(), &error);
  ASSERT_NE(uhid, nullptr) << error;
  const std::vector<std::string> nodes = uhid->hidrawNodes();

  std::vector<std::string> seen;
  for (const HidInterfaceInfo& entry : MouseInterfacesSeen()) seen.push_back(Describe(entry));
  for (const std::string& line : seen) std::cout << "finder saw: " << line << "\n";
  std::vector<std::string> expected;
  if (GetParam() == UhidLayout::kOneInterface) {
    ASSERT_EQ(nodes.size(), 1u);
    // The pointer's report 1: three button bits, five of padding, X, Y,
    // wheel. hidapi lists the pointer's inner physical collection (0001:0001)
    // as a collection of its own; it has no reports of its own.
    expected = {nodes[0] + " 0001:0002 input 5 feature 0", nodes[0] + " 0001:0001 input 0 feature 0",
                nodes[0] + " FF00:0001 input 8 feature 0", nodes[0] + " FF01:0001 input 0 feature 8"};
  } else {
    ASSERT_EQ(nodes.size(), 2u);
    expected = {nodes[0] + " FF00:0001 input 8 feature 0", nodes[1] + " FF01:0001 input 0 feature 8"};
  }
  EXPECT_EQ(Sorted(seen), Sorted(expected));

  LogCapture log;
  DeviceLink link;
  const FindMouseResult found = FindMouse(link);
  std::cout << log.text();
  ASSERT_EQ(found.status, MouseSearch::kFound) << found.detail;
  EXPECT_NE(std::find(nodes.begin(), nodes.end(), found.devicePath), nodes.end()) << found.devicePath;
  EXPECT_EQ(log.text().find("warning"), std::string::npos);
  MouseDevice* device = link.device();
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->canRead());
  ASSERT_TRUE(device->canWrite());
  EXPECT_EQ(device->inputReportLength(), kLength);
  EXPECT_EQ(device->featureReportLength(), kLength);

  link.Send(Command::kSetButton, 6, 31);
  const std::vector<std::vector<uint8_t>> received = mouse.featureReports();
  ASSERT_EQ(received.size(), 1u);
  EXPECT_EQ(HexBytes(Bytes(received[0])), "07 10 06 1F 00 00 00 00");
  EXPECT_EQ(mouse.state().buttonDeviceCodes[5], 31);

  ASSERT_TRUE(mouse.Press(6));
  std::array<uint8_t, kLength> report{};
  const auto read = WithinLimit([&] { return device->ReadInput(report); });
  ASSERT_TRUE(read.has_value()) << "the read of a pressed button hung";
  ASSERT_EQ(*read, ReadResult::kReport);
  EXPECT_EQ(HexBytes(report), "06 F6 00 00 00 00 00 00");

  // Blocked in its read when the mouse goes, as the listener is.
  auto blocked = std::async(std::launch::async, [&] {
    // A read may fail passingly while the kernel takes the device down.
    ReadResult result = ReadResult::kFailed;
    for (int i = 0; i < 5000 && result != ReadResult::kGone; ++i) {
      result = device->ReadInput(report);
      if (result != ReadResult::kGone) std::this_thread::sleep_for(2ms);
    }
    return result;
  });
  std::this_thread::sleep_for(200ms);
  uhid->Unplug();
  ASSERT_EQ(blocked.wait_for(kCallLimit), std::future_status::ready) << "the read did not end with the mouse";
  EXPECT_EQ(blocked.get(), ReadResult::kGone);

  const auto command = CommandReport::Compose(Command::kSetWheel, 1, 0, kLength);
  const auto sent = WithinLimit([&] { return device->SendFeature(command.bytes); });
  ASSERT_TRUE(sent.has_value()) << "a send to the vanished mouse hung";
  EXPECT_FALSE(*sent);
}

INSTANTIATE_TEST_SUITE_P(Kernel, MouseLayout,
                         ::testing::Values(UhidLayout::kOneInterface, UhidLayout::kInterfacePerCollection),
                         [](const auto& info) {
                           return info.param == UhidLayout::kOneInterface ? "OneInterface"
                                                                          : "InterfacePerCollection";
                         });

// Devices the search must tell from the mouse, or tell the user about.
struct FinderCase {
  const char* name;
  // Each a HID device of its own: vendor id, product id, descriptor.
  std::vector<UhidIdentity> devices;
  MouseSearch status;
  bool reads;
  bool writes;
  // What the log must say (each text) for the user to know what is wrong.
  std::vector<std::string> said;
};

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> joined;
  for (const auto& part : parts) joined.insert(joined.end(), part.begin(), part.end());
  return joined;
}

UhidIdentity Device(uint16_t vendor, uint16_t product, std::vector<uint8_t> descriptor) {
  return UhidIdentity{"velmora kernel test device", vendor, product, std::move(descriptor)};
}

std::vector<uint8_t> Part(Collection collection, std::size_t input = kLength, std::size_t feature = kLength) {
  return SimulatedMouse::CollectionDescriptor(collection,
                                              {.inputReportLength = input, .featureReportLength = feature});
}

// Another maker's device with vendor collections of the same usages: only
// the ids tell it from the mouse.
constexpr uint16_t kOtherVendor = 0x1A2C;
constexpr uint16_t kOtherProduct = 0x2124;

class Finder : public ::testing::TestWithParam<FinderCase> {};

TEST_P(Finder, SaysWhatTheUserNeedsToRead) {
  const FinderCase& c = GetParam();
  std::vector<std::unique_ptr<UhidDevice>> devices;
  for (const UhidIdentity& identity : c.devices) {
    std::string error;
    devices.push_back(UhidDevice::Create(
        identity, [](std::span<const uint8_t>) { return true; }, &error));
    ASSERT_NE(devices.back(), nullptr) << error;
  }
  LogCapture log;
  DeviceLink link;
  const FindMouseResult found = FindMouse(link);
  const std::string said = log.text();
  std::cout << said;
  EXPECT_EQ(found.status, c.status);
  MouseDevice* device = link.device();
  EXPECT_EQ(device != nullptr && device->canRead(), c.reads);
  EXPECT_EQ(device != nullptr && device->canWrite(), c.writes);
  for (const std::string& text : c.said) EXPECT_NE(said.find(text), std::string::npos) << "missing: " << text;
  // Whatever else is there, what is opened is the mouse.
  for (std::size_t i = 0; i < c.devices.size(); ++i) {
    if (c.devices[i].vendorId != kMouseVendorId) {
      EXPECT_NE(found.devicePath, devices[i]->hidrawNode());
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kernel, Finder,
    ::testing::Values(
        FinderCase{"RightIdsWithoutTheVendorCollections",
                   {Device(kMouseVendorId, kMouseProductId, Part(Collection::kPointer))},
                   MouseSearch::kFound,
                   false,
                   false,
                   {"(usage page 0x0001, usage 0x0002)",
                    "no button-signal collection (usage page 0xFF00, usage 0x0001)",
                    "no command collection (usage page 0xFF01, usage 0x0001)"}},
        FinderCase{"WrongReportLengths",
                   {Device(kMouseVendorId, kMouseProductId,
                           Join({Part(Collection::kRead, 1, 0), Part(Collection::kWrite, 0, 3)}))},
                   MouseSearch::kFound,
                   true,
                   true,
                   {"sends reports of 1 bytes, fewer than the 2 a button signal needs",
                    "takes reports of 3 bytes, fewer than the 4 a command needs"}},
        FinderCase{
            "SecondUnrelatedDeviceBesideTheMouse",
            {Device(kOtherVendor, kOtherProduct, Join({Part(Collection::kRead), Part(Collection::kWrite)})),
             Device(kMouseVendorId, kMouseProductId,
                    Join({Part(Collection::kPointer), Part(Collection::kRead), Part(Collection::kWrite)}))},
            MouseSearch::kFound,
            true,
            true,
            // The mouse's four (with the pointer's inner one), not the other device's.
            {"the mouse's collections (4)"}},
        FinderCase{
            "OnlyAnUnrelatedDevice",
            {Device(kOtherVendor, kOtherProduct, Join({Part(Collection::kRead), Part(Collection::kWrite)}))},
            MouseSearch::kNotFound,
            false,
            false,
            {"no HID device with the mouse's ids 0x18F8:0x0F99"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora

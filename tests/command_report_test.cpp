/*
 * Checks how a command and its two arguments become a feature report, and how that report reaches
 * the mouse. The first tests call the composing functions directly and compare bytes. The later
 * ones hand a simulated mouse to a DeviceLink, send through the link and then read what the mouse
 * recorded. The link takes ownership of the mouse, so each of these tests keeps a plain reference
 * for looking at it afterwards.
 */
#include "device/command_report.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "device/device_link.h"
#include "sim/simulated_mouse.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(CommandReport, ComposesTheFourCommandBytesPaddedToTheFeatureLength) {
  const struct {
    Command command;
    uint8_t a1, a2;
    std::size_t length;
    Bytes expected;
  } cases[] = {
      {Command::kSetButton, 6, 0x1F, 9, {7, 0x10, 6, 0x1F, 0, 0, 0, 0, 0}},
      {Command::kSetWheel, 1, 0, 5, {7, 0x11, 1, 0, 0}},
      {Command::kSetDpiLed, 2, 0xC3, 4, {7, 0x09, 2, 0xC3}},
      {Command::kClose, 0, 0, 9, {7, 0x20, 0, 0, 0, 0, 0, 0, 0}},
      // A collection that declares fewer bytes still gets the whole command.
      {Command::kSetButton, 1, 1, 2, {7, 0x10, 1, 1}},
      {Command::kClose, 0, 0, 0, {7, 0x20, 0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CommandReport::Compose(c.command, c.a1, c.a2, c.length).bytes, c.expected)
        << "command " << int(c.command) << " length " << c.length;
  }
}

// The expected values follow (step + 8) * 16 + led, cut to eight bits. Step 4 with led 3 gives
// 0xC0 + 3 = 0xC3, and step 255 gives 263 * 16 = 0x1070, which leaves 0x70. The led is added, not
// or-ed: 0x80 + 0xFF leaves 0x7F.
TEST(CommandReport, DpiLedArgumentIsByteArithmeticOnStepAndLed) {
  const struct {
    uint8_t step, led, expected;
  } cases[] = {
      {1, 0, 0x90},
      {0, 3, 0x83},
      {4, 3, 0xC3},
      {0, 0, 0x80},
      {7, 2, 0xF2},
      // Steps above 7 (edited files) wrap inside the byte.
      {8, 0, 0x00},
      {9, 1, 0x11},
      {255, 0, 0x70},
      {0, 255, 0x7F},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DpiLedArgument(c.step, c.led), c.expected) << "step " << int(c.step) << " led " << int(c.led);
  }
}

TEST(DeviceLinkSend, PadsToTheWriteCollectionsLengthAndSkipsAMissingMouse) {
  DeviceLink link;
  link.Send(Command::kClose, 0, 0);  // no mouse yet: nothing, no crash
  EXPECT_FALSE(link.deviceFound());

  auto device = std::make_unique<SimulatedMouse>(SimulatedMouse::Options{8, 9});
  // Taken before the move, which leaves device null; it stays valid while the link holds the
  // mouse.
  SimulatedMouse& mouse = *device;
  ASSERT_TRUE(link.Attach(std::move(device), "/dev/hidraw3"));
  link.Send(Command::kSetDpiLed, 2, DpiLedArgument(4, 3));
  ASSERT_EQ(mouse.featureReports().size(), 1u);
  EXPECT_EQ(mouse.featureReports()[0], (Bytes{7, 0x09, 2, 0xC3, 0, 0, 0, 0, 0}));
  EXPECT_EQ(mouse.state().dpiStep, 4);
  EXPECT_EQ(mouse.state().ledMode, 3);

  // The handles are never replaced.
  EXPECT_FALSE(link.Attach(std::make_unique<SimulatedMouse>(), "/dev/hidraw4"));
  EXPECT_EQ(link.devicePath(), "/dev/hidraw3");
}

TEST(DeviceLinkSend, NothingGoesToAMouseWithoutItsWriteCollection) {
  DeviceLink link;
  SimulatedMouse::Options options;
  options.writable = false;
  auto device = std::make_unique<SimulatedMouse>(options);
  SimulatedMouse& mouse = *device;
  link.Attach(std::move(device), "/dev/hidraw3");
  link.Send(Command::kClose, 0, 0);
  EXPECT_TRUE(mouse.featureReports().empty());
}

// Counts SendFeature calls that overlap in time.
class OverlapDetector : public SimulatedMouse {
 public:
  bool SendFeature(std::span<const uint8_t> report) override {
    // fetch_add returns the count before this call, so anything but 0 means another send is still
    // inside.
    if (inFlight_.fetch_add(1) != 0) overlaps.fetch_add(1);
    // Gives the other thread a chance to enter while the count is raised, so a missing lock is
    // more likely to show.
    std::this_thread::yield();
    const bool sent = SimulatedMouse::SendFeature(report);
    inFlight_.fetch_sub(1);
    return sent;
  }
  std::atomic<int> overlaps{0};

 private:
  std::atomic<int> inFlight_{0};
};

TEST(DeviceLinkSend, SendsFromTwoThreadsNeverOverlap) {
  DeviceLink link;
  auto device = std::make_unique<OverlapDetector>();
  OverlapDetector& mouse = *device;
  link.Attach(std::move(device), "/dev/hidraw3");
  constexpr int kPerThread = 2000;
  auto sender = [&](uint8_t button) {
    for (int i = 0; i < kPerThread; ++i) link.Send(Command::kSetButton, button, 31);
  };
  std::thread a(sender, 1), b(sender, 2);
  // Both threads must have ended before the recorded reports are read, as the test takes no lock
  // for that.
  a.join();
  b.join();
  EXPECT_EQ(mouse.overlaps.load(), 0);
  // All 4000 reports must arrive: sends may wait for each other but not be dropped.
  EXPECT_EQ(mouse.featureReports().size(), 2u * kPerThread);
}

}  // namespace
}  // namespace velmora

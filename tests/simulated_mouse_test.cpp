/*
 * Plays the host to a simulated mouse: commands go in as feature reports through SendFeature, and
 * button presses come back as input reports through ReadInput. Send composes each command at the
 * report length the mouse itself gives, and the tests then compare state(), the recorded bytes and
 * the read results. ReadInput blocks while nothing is waiting, so the unplug and interrupt tests
 * put a reader on a second thread and wake it from the first.
 */
#include "sim/simulated_mouse.h"

#include <gtest/gtest.h>

#include <future>

#include "device/command_report.h"

namespace velmora {
namespace {

using Bytes = std::vector<uint8_t>;

void Send(SimulatedMouse& mouse, Command command, uint8_t a1, uint8_t a2) {
  mouse.SendFeature(CommandReport::Compose(command, a1, a2, mouse.featureReportLength()).bytes);
}

TEST(SimulatedMouse, KeepsWhatTheCommandReportsSet) {
  SimulatedMouse mouse;
  std::vector<Bytes> observed;
  mouse.SetFeatureObserver([&](std::span<const uint8_t> r) { observed.emplace_back(r.begin(), r.end()); });

  Send(mouse, Command::kSetButton, 5, 4);
  Send(mouse, Command::kSetButton, 6, 31);
  Send(mouse, Command::kSetButton, 7, 9);  // no such button: taken, changes nothing
  Send(mouse, Command::kSetWheel, 1, 0);
  // The second argument is a single byte, into which DpiLedArgument packs step 4 and LED mode 3;
  // the checks below expect them apart again.
  Send(mouse, Command::kSetDpiLed, 2, DpiLedArgument(4, 3));
  Send(mouse, Command::kClose, 0, 0);

  const SimulatedMouseState state = mouse.state();
  // Buttons count from 1, so button 5 fills index 4 and button 6 fills index 5.
  EXPECT_EQ(state.buttonDeviceCodes, (std::array<uint8_t, 6>{0, 0, 0, 0, 4, 31}));
  EXPECT_EQ(state.wheel, 1);
  EXPECT_EQ(state.dpiLevel, 2);
  EXPECT_EQ(state.dpiStep, 4);
  EXPECT_EQ(state.ledMode, 3);
  EXPECT_TRUE(state.closed);
  // The report for button 7 counts too, though it left the state alone.
  EXPECT_EQ(state.commandsReceived, 6u);
  ASSERT_EQ(observed.size(), 6u);
  // Report id, command, both arguments, then zeros up to nine bytes.
  EXPECT_EQ(observed[1], (Bytes{7, 0x10, 6, 31, 0, 0, 0, 0, 0}));
  EXPECT_EQ(mouse.featureReports(), observed);
}

TEST(SimulatedMouse, RefusesReportsOfTheWrongIdOrLength) {
  SimulatedMouse mouse;
  EXPECT_FALSE(mouse.SendFeature(Bytes{7, 0x11, 1, 0}));                 // too short
  EXPECT_FALSE(mouse.SendFeature(Bytes{5, 0x11, 1, 0, 0, 0, 0, 0, 0}));  // wrong id
  EXPECT_EQ(mouse.state(), SimulatedMouseState{});
  EXPECT_EQ(mouse.featureReports().size(), 2u);  // seen, though refused
}

TEST(SimulatedMouse, ReportsOnlyButtonsMadePcSide) {
  SimulatedMouse mouse;
  EXPECT_FALSE(mouse.Press(6));  // the mouse handles it itself
  Send(mouse, Command::kSetButton, 6, 31);
  EXPECT_TRUE(mouse.Press(6));
  EXPECT_TRUE(mouse.Release(6));
  EXPECT_FALSE(mouse.Press(7));

  // The 0xEE filling makes stale bytes visible: the zeros expected below must have been written by
  // the read.
  Bytes buffer(mouse.inputReportLength(), 0xEE);
  ASSERT_EQ(mouse.ReadInput(buffer), ReadResult::kReport);
  EXPECT_EQ(buffer, (Bytes{6, 0xF6, 0, 0, 0, 0, 0, 0}));
  ASSERT_EQ(mouse.ReadInput(buffer), ReadResult::kReport);
  EXPECT_EQ(buffer, (Bytes{6, 0x00, 0, 0, 0, 0, 0, 0}));
}

TEST(SimulatedMouse, UnplugFailsABlockedReadAsGone) {
  SimulatedMouse mouse;
  auto reader = std::async(std::launch::async, [&] {
    Bytes buffer(8);
    return mouse.ReadInput(buffer);
  });
  EXPECT_EQ(reader.wait_for(std::chrono::milliseconds(20)), std::future_status::timeout);  // blocked
  mouse.Unplug();
  EXPECT_EQ(reader.get(), ReadResult::kGone);
  Bytes buffer(8);
  EXPECT_EQ(mouse.ReadInput(buffer), ReadResult::kGone);
  EXPECT_FALSE(mouse.SendFeature(CommandReport::Compose(Command::kClose, 0, 0, 9).bytes));
}

TEST(SimulatedMouse, AnInterruptWakesTheReaderEvenWhenItComesFirst) {
  SimulatedMouse mouse;
  ASSERT_TRUE(mouse.InterruptRead());
  Bytes buffer(8);
  EXPECT_EQ(mouse.ReadInput(buffer), ReadResult::kInterrupted);
  auto reader = std::async(std::launch::async, [&] { return mouse.ReadInput(buffer); });
  // This may come before or after the reader has entered ReadInput; both orders must end the read
  // in the same way.
  mouse.InterruptRead();
  EXPECT_EQ(reader.get(), ReadResult::kInterrupted);
}

}  // namespace
}  // namespace velmora

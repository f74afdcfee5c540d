/*
 * Checks how mouse reports become changes to the shared runtime flags, first by calling
 * HandleInputReport directly and then through a running InputListener fed by a simulated mouse.
 * The listener works beside the test, so the later tests send a report or unplug the mouse and
 * then wait for a flag or a notifier count to change. They also cover attaching before or after
 * Start(), removal, and stopping in each waiting state.
 */
#include "device/input_listener.h"

#include <gtest/gtest.h>

#include "sim/simulated_mouse.h"
#include "tests/recording_platform.h"

namespace velmora {
namespace {

using testing::RecordingWindowNotifier;
using testing::WaitUntil;
using Bytes = std::vector<uint8_t>;

// Plain values for the runtime flags, filled by position: {true, true, false, 0xF3} is a running
// driver with an event pending, no stop asked for and 0xF3 as the last signal. An empty {} is a
// running driver with nothing pending.
struct Flags {
  bool running = true, pending = false, stop = false;
  uint8_t signal = 0;
};

void Set(RuntimeFlags& flags, ClickPrompt& prompt, const Flags& f) {
  flags.driverRunning = f.running;
  flags.pendingEvent = f.pending;
  flags.stopRequest = f.stop;
  flags.lastSignal = f.signal;
  // The prompt is set up as shown only while the driver is not running, so that a resume has
  // something to clear.
  prompt.numberShown = !f.running;
  prompt.blinkerStartedByApply = !f.running;
}

// Byte 0 is the report id and byte 1 the signal; only id 6 counts, and a signal above 0xF0 is a
// press. Example: with 0xF3 pending, a press of 0xF1 asks for a stop in modes 0 and 2 but does
// nothing in mode 1, where the release 0x00 asks for it instead. In each of these lastSignal stays
// 0xF3, because only an accepted press replaces it.
TEST(HandleInputReport, TurnsSignalsIntoHandOverValues) {
  const struct {
    const char* what;
    Flags before;
    Bytes report;
    int32_t macroMode;
    ReportEffect effect;
    Flags after;
  } cases[] = {
      {"press, nothing pending", {}, {6, 0xF6}, 0, ReportEffect::kPress, {true, true, false, 0xF6}},
      {"press while pending, mode 0",
       {true, true, false, 0xF3},
       {6, 0xF1},
       0,
       ReportEffect::kStopRequest,
       {true, true, true, 0xF3}},
      {"press while pending, mode 1",
       {true, true, false, 0xF3},
       {6, 0xF1},
       1,
       ReportEffect::kNone,
       {true, true, false, 0xF3}},
      {"release, mode 1",
       {true, true, false, 0xF3},
       {6, 0x00},
       1,
       ReportEffect::kStopRequest,
       {true, true, true, 0xF3}},
      {"release, mode 3: only mode 1 stops at the release", {}, {6, 0x00}, 3, ReportEffect::kNone, {}},
      {"press while pending, mode 2: a press still stops",
       {true, true, false, 0xF3},
       {6, 0xF1},
       2,
       ReportEffect::kStopRequest,
       {true, true, true, 0xF3}},
      {"release, mode 0",
       {true, true, false, 0xF3},
       {6, 0x00},
       0,
       ReportEffect::kNone,
       {true, true, false, 0xF3}},
      {"release, mode 2 (even)", {}, {6, 0x00}, 2, ReportEffect::kNone, {}},
      {"signal 0xF0 is no press", {}, {6, 0xF0}, 0, ReportEffect::kNone, {}},
      {"other signal", {}, {6, 0x42}, 0, ReportEffect::kNone, {}},
      // A pointer report (id 1) whose byte 1 is 0 is no release, nor is any
      // report of another id a press.
      {"pointer report, mode 1",
       {true, true, false, 0xF3},
       {1, 0x00, 0x05, 0xFE},
       1,
       ReportEffect::kNone,
       {true, true, false, 0xF3}},
      {"pointer report, nothing pending", {}, {1, 0xF2}, 0, ReportEffect::kNone, {}},
      {"other id while pending, mode 0",
       {true, true, false, 0xF3},
       {5, 0xF2},
       0,
       ReportEffect::kNone,
       {true, true, false, 0xF3}},
      {"above 0xF6 still a press", {}, {6, 0xFA}, 0, ReportEffect::kPress, {true, true, false, 0xFA}},
      {"new press drops a stale stop request",
       {true, false, true, 0},
       {6, 0xF1},
       1,
       ReportEffect::kPress,
       {true, true, false, 0xF1}},
      {"not running: press ignored", {false}, {6, 0xF1}, 0, ReportEffect::kNone, {false}},
      {"not running: 05 00 ignored", {false}, {5, 0x00}, 0, ReportEffect::kNone, {false}},
      {"not running: 06 00 resumes", {false}, {6, 0x00}, 0, ReportEffect::kDriverResumed, {true}},
      {"short report reads as zeros", {false}, {6}, 0, ReportEffect::kDriverResumed, {true}},
  };
  for (const auto& c : cases) {
    RuntimeFlags flags;
    ClickPrompt prompt;
    Set(flags, prompt, c.before);
    EXPECT_EQ(HandleInputReport(c.report, c.macroMode, flags, prompt), c.effect) << c.what;
    // Compared for kNone as well, which shows that an ignored report leaves the flags as they
    // were.
    EXPECT_EQ(flags.driverRunning, c.after.running) << c.what;
    EXPECT_EQ(flags.pendingEvent, c.after.pending) << c.what;
    EXPECT_EQ(flags.stopRequest, c.after.stop) << c.what;
    EXPECT_EQ(flags.lastSignal, c.after.signal) << c.what;
    if (c.effect == ReportEffect::kDriverResumed) {
      EXPECT_FALSE(prompt.numberShown) << c.what;
      EXPECT_FALSE(prompt.blinkerStartedByApply) << c.what;
    }
  }
}

// The listener holds references to the other members, so it is declared last: it is built after
// them and destroyed before them.
struct ListenerRig {
  DeviceLink link;
  RuntimeFlags flags;
  ClickPrompt prompt;
  RecordingWindowNotifier notifier;
  // Atomic because Start() returns while the listener is still waiting, so the callback reads this
  // from outside the test's own thread.
  std::atomic<int32_t> macroMode{0};
  InputListener listener{link, flags, prompt, [this] { return macroMode.load(); }, notifier};
};

TEST(InputListener, WaitsForTheMouseThenHandsOverItsPresses) {
  ListenerRig rig;
  rig.listener.Start();
  // Started before the search, as at start-up: it waits without a device.
  auto device = std::make_unique<SimulatedMouse>();
  // Taken before the move into Attach, which leaves the unique_ptr empty; the test goes on sending
  // reports through it.
  SimulatedMouse& mouse = *device;
  // Sent before the mouse is attached, so the report is already waiting when the listener first
  // gets a device.
  mouse.SendInputReport(Bytes{6, 0xF4, 0, 0, 0, 0, 0, 0});
  rig.link.Attach(std::move(device), "/dev/hidraw2");
  ASSERT_TRUE(WaitUntil([&] { return rig.flags.pendingEvent.load(); }));
  EXPECT_EQ(rig.flags.lastSignal, 0xF4);

  // Read before the second press is sent; read afterwards, it could already include the wake-up
  // being looked for.
  const uint32_t wake = rig.flags.executorWake.value();
  mouse.SendInputReport(Bytes{6, 0xF1});  // a further press in macro mode 0
  ASSERT_TRUE(WaitUntil([&] { return rig.flags.stopRequest.load(); }));
  EXPECT_EQ(rig.flags.lastSignal, 0xF4);
  EXPECT_NE(rig.flags.executorWake.value(), wake);  // the executor is woken for it
  rig.listener.Stop();
}

TEST(InputListener, TheFirstReleaseAfterApplyResumesTheDriverAndRepaints) {
  ListenerRig rig;
  auto device = std::make_unique<SimulatedMouse>();
  SimulatedMouse& mouse = *device;
  rig.link.Attach(std::move(device), "/dev/hidraw2");
  // Cleared before Start(), or the listener could take the first press as one for a running
  // driver.
  rig.flags.driverRunning = false;
  rig.prompt.numberShown = true;
  rig.prompt.blinkerStartedByApply = true;
  rig.listener.Start();
  // The press goes first on purpose: once the release has set driverRunning, the press has been
  // handled too, so the pendingEvent check below means something.
  mouse.SendInputReport(Bytes{6, 0xF6});
  mouse.SendInputReport(Bytes{6, 0x00});
  ASSERT_TRUE(WaitUntil([&] { return rig.flags.driverRunning.load(); }));
  EXPECT_FALSE(rig.flags.pendingEvent);  // the press before the release did nothing
  EXPECT_FALSE(rig.prompt.numberShown);
  EXPECT_FALSE(rig.prompt.blinkerStartedByApply);
  // Waited for separately, since the repaint may be asked for after driverRunning has changed.
  EXPECT_TRUE(WaitUntil([&] { return rig.notifier.invalidations.load() == 1; }));
}

// However the mouse was opened, with its read collection or only the write
// one, its removal ends the program.
TEST(InputListener, TellsTheWindowOnceWhenTheMouseIsUnplugged) {
  // With readable false there is no read that the removal could end, so the listener has to notice
  // it another way.
  for (const bool readable : {true, false}) {
    ListenerRig rig;
    SimulatedMouse::Options options;
    options.readable = readable;
    auto device = std::make_unique<SimulatedMouse>(options);
    SimulatedMouse& mouse = *device;
    rig.link.Attach(std::move(device), "/dev/hidraw2");
    rig.listener.Start();
    EXPECT_TRUE(rig.link.deviceFound());
    mouse.Unplug();
    ASSERT_TRUE(WaitUntil([&] { return rig.notifier.removals.load() == 1; })) << "readable " << readable;
    EXPECT_FALSE(rig.link.deviceFound());
    EXPECT_FALSE(rig.link.MarkRemoved());  // a second report of the removal is not passed on
    rig.listener.Stop();
    // Counted again after Stop(), because the wait above ends at the first notification and would
    // miss a second one.
    EXPECT_EQ(rig.notifier.removals.load(), 1);
  }
}

// Each block passes by Stop() returning; a listener that cannot be woken from that wait would hang
// the test.
TEST(InputListener, StopsCleanlyWhereverItWaits) {
  {  // no mouse attached yet
    ListenerRig rig;
    rig.listener.Start();
    rig.listener.Stop();
  }
  {  // blocked in a read
    ListenerRig rig;
    rig.link.Attach(std::make_unique<SimulatedMouse>(), "/dev/hidraw2");
    rig.listener.Start();
    // Without this wait Stop() could come before the listener has begun its passes, and the
    // blocked read would go untested.
    ASSERT_TRUE(WaitUntil([&] { return rig.listener.passes() > 0; }));
    rig.listener.Stop();
  }
  {  // a mouse without a read collection: nothing to read, no polling
    ListenerRig rig;
    SimulatedMouse::Options options;
    options.readable = false;
    rig.link.Attach(std::make_unique<SimulatedMouse>(options), "/dev/hidraw2");
    rig.listener.Start();
    // No change is expected here that could be waited for, so a fixed pause gives a polling loop
    // time to show up in passes().
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(rig.listener.passes(), 0u);
    rig.listener.Stop();
  }
}

}  // namespace
}  // namespace velmora

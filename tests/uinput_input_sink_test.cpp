// The uinput sink on a recording libevdev: which device it asks the kernel
// for, and which events it writes. uinput_kernel_test plays through a real
// kernel.
#include "platform/linux/uinput_input_sink.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>
#include <linux/input.h>

#include <cerrno>
#include <vector>

#include "platform/linux/evdev_key_table.h"
#include "tests/recording_libevdev.h"

namespace velmora {
namespace {

using recording_libevdev::record;
using recording_libevdev::Record;
using recording_libevdev::Write;
using testing::ElementsAre;
using testing::IsEmpty;

// Closes each report. Readers of an input device act on a key change once this event follows it,
// which is why the expectations have one after every key.
constexpr Write kSyn{EV_SYN, SYN_REPORT, 0};

Write Key(unsigned int code, int value) {
  return {EV_KEY, code, value};
}

class UinputInputSinkTest : public testing::Test {
 protected:
  // The record is shared by the whole process, so each test starts by emptying it.
  void SetUp() override { record() = Record{}; }

  // Forgets what was written while opening, so that a test sees only its own events. Returns null
  // if opening failed, which the caller has to check.
  std::unique_ptr<UinputInputSink> OpenCleared() {
    std::unique_ptr<UinputInputSink> sink = UinputInputSink::Open();
    if (sink) record().writes.clear();
    return sink;
  }
};

TEST_F(UinputInputSinkTest, CreatesOneNamedDeviceWithEveryKeyOfTheTableAndThreeButtons) {
  std::unique_ptr<UinputInputSink> sink = UinputInputSink::Open();
  ASSERT_NE(sink, nullptr);
  EXPECT_EQ(record().devicesCreated, 1);
  EXPECT_EQ(record().name, "Velmora virtual input");
  EXPECT_EQ(record().busType, BUS_VIRTUAL);
  const auto& codes = record().enabledCodes;
  // The kernel drops events for codes a device did not announce, so every code the table can
  // produce must be enabled at creation.
  for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
    EXPECT_TRUE(codes.contains({EV_KEY, mapping.code})) << "vk " << int{mapping.virtualKey};
  }
  for (unsigned int button : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}) EXPECT_TRUE(codes.contains({EV_KEY, button}));
  // Relative axes make the desktop take the device for a mouse as well.
  EXPECT_TRUE(codes.contains({EV_REL, REL_X}));
  EXPECT_TRUE(codes.contains({EV_REL, REL_Y}));
  EXPECT_EQ(sink->devnode(), "/dev/input/event99");
  EXPECT_THAT(record().writes, IsEmpty());
}

TEST_F(UinputInputSinkTest, EveryVirtualKeyOfTheTablePlaysItsOneKeyCode) {
  std::unique_ptr<UinputInputSink> sink = OpenCleared();
  ASSERT_NE(sink, nullptr);
  for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
    SCOPED_TRACE(testing::Message() << "vk " << int{mapping.virtualKey} << " ext " << mapping.extended);
    const uint32_t extended = mapping.extended ? kKeyEventExtended : 0;
    // The same scan code goes with every key, and the expected codes still differ: the virtual key
    // and the extended flag decide, not the scan code.
    sink->KeyEvent(mapping.virtualKey, 0x55, extended);
    sink->KeyEvent(mapping.virtualKey, 0x55, extended | kKeyEventKeyUp);
    EXPECT_THAT(record().writes, ElementsAre(Key(mapping.code, 1), kSyn, Key(mapping.code, 0), kSyn));
    EXPECT_TRUE(record().enabledCodes.contains({EV_KEY, mapping.code}));
    record().writes.clear();
  }
}

// The letters go out as the keys that type them in the layout in use, and a
// key held across a layout switch goes up where it went down.
TEST_F(UinputInputSinkTest, LettersFollowTheLayoutAndAReleaseGoesWhereItsPressWent) {
  // The test keeps its share of the layout, so it can switch it while the sink is open.
  auto layout = std::make_shared<ActiveLayout>();
  std::unique_ptr<UinputInputSink> sink = UinputInputSink::Open(nullptr, layout);
  ASSERT_NE(sink, nullptr);
  record().writes.clear();
  KeyboardLayout azerty{"azerty letters", {}};
  // The map goes from key position to the letter it types. After the switch the letter A is found
  // on KEY_Q, so the second press goes there, while the first one, made on KEY_A, is still
  // released on KEY_A.
  azerty.letters[KEY_Q] = 'a';
  azerty.letters[KEY_A] = 'q';
  sink->KeyEvent(0x41, 0, 0);  // A on the US layout
  layout->Use(azerty);
  sink->KeyEvent(0x41, 0, kKeyEventKeyUp);
  sink->KeyEvent(0x41, 0, 0);
  sink->KeyEvent(0x41, 0, kKeyEventKeyUp);
  sink->KeyEvent(0x31, 0, 0);  // the digit row stays
  EXPECT_THAT(record().writes, ElementsAre(Key(KEY_A, 1), kSyn, Key(KEY_A, 0), kSyn, Key(KEY_Q, 1), kSyn,
                                           Key(KEY_Q, 0), kSyn, Key(KEY_1, 1), kSyn));
}

TEST_F(UinputInputSinkTest, KeysWithoutCodeAndUnknownButtonEventsSendNothing) {
  std::unique_ptr<UinputInputSink> sink = OpenCleared();
  ASSERT_NE(sink, nullptr);
  // Releases are sent as well as presses, so neither half may produce an event for a key without a
  // code.
  for (uint8_t vk : {0x00, 0x01, 0x07, 0xE8, 0xFF}) {
    sink->KeyEvent(vk, 0, 0);
    sink->KeyEvent(vk, 0, kKeyEventKeyUp);
  }
  sink->MouseButton(static_cast<MouseButtonEvent>(0x80));
  EXPECT_THAT(record().writes, IsEmpty());
}

TEST_F(UinputInputSinkTest, ButtonsAreTheMouseButtons) {
  std::unique_ptr<UinputInputSink> sink = OpenCleared();
  ASSERT_NE(sink, nullptr);
  sink->MouseButton(MouseButtonEvent::kLeftDown);
  sink->MouseButton(MouseButtonEvent::kLeftUp);
  sink->MouseButton(MouseButtonEvent::kRightDown);
  sink->MouseButton(MouseButtonEvent::kRightUp);
  sink->MouseButton(MouseButtonEvent::kMiddleDown);
  sink->MouseButton(MouseButtonEvent::kMiddleUp);
  EXPECT_THAT(record().writes,
              ElementsAre(Key(BTN_LEFT, 1), kSyn, Key(BTN_LEFT, 0), kSyn, Key(BTN_RIGHT, 1), kSyn,
                          Key(BTN_RIGHT, 0), kSyn, Key(BTN_MIDDLE, 1), kSyn, Key(BTN_MIDDLE, 0), kSyn));
}

TEST_F(UinputInputSinkTest, ASecondPressOfAHeldKeyIsANewPress) {
  std::unique_ptr<UinputInputSink> sink = OpenCleared();
  ASSERT_NE(sink, nullptr);
  sink->KeyEvent(0x41, 0x1E, 0);
  sink->KeyEvent(0x41, 0x1E, 0);
  // The kernel ignores a press of a key that is already down. The sink therefore writes a release
  // first, and two calls become three key changes, each with its own report.
  EXPECT_THAT(record().writes, ElementsAre(Key(KEY_A, 1), kSyn, Key(KEY_A, 0), kSyn, Key(KEY_A, 1), kSyn));
}

TEST_F(UinputInputSinkTest, ClosingReleasesWhatIsHeldThenDestroysTheDevice) {
  std::unique_ptr<UinputInputSink> sink = OpenCleared();
  ASSERT_NE(sink, nullptr);
  sink->KeyEvent(0xA2, 0x1D, 0);                  // left Ctrl down
  sink->KeyEvent(0x11, 0x1D, kKeyEventExtended);  // right Ctrl down
  // Already released, so it must not appear among the releases at closing. Only the two Ctrl keys
  // and the right button are still held.
  sink->KeyEvent(0x43, 0x2E, 0);                  // C down and up again
  sink->KeyEvent(0x43, 0x2E, kKeyEventKeyUp);
  sink->MouseButton(MouseButtonEvent::kRightDown);
  record().writes.clear();
  sink.reset();
  EXPECT_THAT(record().writes,
              ElementsAre(Key(KEY_LEFTCTRL, 0), kSyn, Key(KEY_RIGHTCTRL, 0), kSyn, Key(BTN_RIGHT, 0), kSyn));
  // Three releases with one report each make six writes, all counted by the time the device is
  // destroyed. Releases written later would reach no one.
  EXPECT_EQ(record().writesAtDestroy, 6);
  EXPECT_EQ(record().uinputsLive, 0);
  EXPECT_EQ(record().devicesLive, 0);
}

TEST_F(UinputInputSinkTest, AFailedCreationGivesTheErrorAndKeepsNothing) {
  for (int error : {EACCES, ENOENT, ENODEV}) {
    // SetUp runs once per test, not once per round, so the record is emptied here for each error.
    record() = Record{};
    // libevdev reports failure as a negative errno, and Open hands it on as a positive one:
    // -EACCES is reported as EACCES.
    record().createResult = -error;
    int reported = 0;
    EXPECT_EQ(UinputInputSink::Open(&reported), nullptr);
    EXPECT_EQ(reported, error);
    EXPECT_EQ(record().devicesLive, 0);
    EXPECT_EQ(record().uinputsLive, 0);
  }
}

}  // namespace
}  // namespace velmora

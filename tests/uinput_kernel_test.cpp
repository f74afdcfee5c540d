// The uinput sink on a real kernel: run by tools/in-kernel-test inside a
// booted guest, where /dev/uinput exists and the test may read every event
// node. Each case creates the virtual device, opens its event node as a
// desktop would, and reads back what the sink sent.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <cstring>
#include <thread>
#include <vector>

#include "actions/macro_player.h"
#include "macros/macro_record.h"
#include "platform/linux/evdev_key_table.h"
#include "platform/linux/uinput_input_sink.h"
#include "tests/evdev_event_node.h"

namespace velmora {
namespace {

using testing::ElementsAreArray;

class UinputKernelTest : public testing::Test {
 protected:
  void SetUp() override {
    int error = 0;
    sink_ = UinputInputSink::Open(&error);
    ASSERT_NE(sink_, nullptr) << "uinput: " << strerror(error);
    node_ = std::make_unique<EventNode>(sink_->devnode());
    ASSERT_NE(node_->device(), nullptr) << sink_->devnode();
  }

  std::unique_ptr<UinputInputSink> sink_;
  std::unique_ptr<EventNode> node_;
};

TEST_F(UinputKernelTest, TheDeviceIsAKeyboardAndAMouse) {
  libevdev* device = node_->device();
  EXPECT_STREQ(libevdev_get_name(device), "Velmora virtual input");
  for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
    EXPECT_TRUE(libevdev_has_event_code(device, EV_KEY, mapping.code)) << mapping.code;
  }
  for (unsigned int code : {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}) {
    EXPECT_TRUE(libevdev_has_event_code(device, EV_KEY, code));
  }
  EXPECT_TRUE(libevdev_has_event_code(device, EV_REL, REL_X));
  EXPECT_TRUE(libevdev_has_event_code(device, EV_REL, REL_Y));
}

TEST_F(UinputKernelTest, AMacroPlaysItsKeysAndButtonsAsTheirCodes) {
  // Shift+a, keypad 1, right Ctrl, Home (an extended key), F13, mute, and a
  // right click: what a user's macro holds.
  const std::vector<std::pair<uint8_t, uint8_t>> events = {
      {0xA0, 1},
      {0x41, 1},
      {0x41, 2},
      {0xA0, 2},
      {0x61, 1},
      {0x61, 2},
      {0xA3, 1},
      {0xA3, 2},
      {0x24, 1},
      {0x24, 2},
      {0x7C, 1},
      {0x7C, 2},
      {0xAD, 1},
      {0xAD, 2},
      {kKeyRightButton, 1},
      {kKeyRightButton, 2},
  };
  MacroRecord record;
  record.eventCount = static_cast<uint8_t>(events.size());
  for (std::size_t i = 0; i < events.size(); ++i) record.events[i] = {events[i].first, events[i].second};
  MacroPlayer player(
      *sink_, [](MacroPlayer::Clock::time_point) { return true; }, [] { return false; });
  EXPECT_EQ(player.Play(record, 1), MacroPlayer::Outcome::kFinished);

  const std::vector<KeyEventSeen> expected = {
      {KEY_LEFTSHIFT, 1}, {KEY_A, 1},         {KEY_A, 0},     {KEY_LEFTSHIFT, 0}, {KEY_KP1, 1}, {KEY_KP1, 0},
      {KEY_RIGHTCTRL, 1}, {KEY_RIGHTCTRL, 0}, {KEY_HOME, 1},  {KEY_HOME, 0},      {KEY_F13, 1}, {KEY_F13, 0},
      {KEY_MUTE, 1},      {KEY_MUTE, 0},      {BTN_RIGHT, 1}, {BTN_RIGHT, 0},
  };
  EXPECT_THAT(node_->ReadKeys(expected.size()), ElementsAreArray(expected));
}

TEST_F(UinputKernelTest, EveryKeyOfTheTableReachesTheNodeAsItsCode) {
  // Key by key: the node's buffer holds a few dozen events, not the table.
  for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
    const uint32_t extended = mapping.extended ? kKeyEventExtended : 0;
    sink_->KeyEvent(mapping.virtualKey, 0, extended);
    sink_->KeyEvent(mapping.virtualKey, 0, extended | kKeyEventKeyUp);
    EXPECT_THAT(node_->ReadKeys(2),
                ElementsAreArray(std::vector<KeyEventSeen>{{mapping.code, 1}, {mapping.code, 0}}))
        << "vk " << int{mapping.virtualKey} << " ext " << mapping.extended;
  }
}

TEST_F(UinputKernelTest, ClosingReleasesHeldKeysBeforeTheDeviceGoes) {
  sink_->KeyEvent(0xA2, 0x1D, 0);
  sink_->MouseButton(MouseButtonEvent::kLeftDown);
  EXPECT_THAT(node_->ReadKeys(2),
              ElementsAreArray(std::vector<KeyEventSeen>{{KEY_LEFTCTRL, 1}, {BTN_LEFT, 1}}));
  // Read while the sink closes, as a desktop would: once the device is gone,
  // what is still queued cannot be read.
  std::vector<KeyEventSeen> released;
  std::thread reader([&] { released = node_->ReadKeys(2); });
  sink_.reset();
  reader.join();
  EXPECT_THAT(released, ElementsAreArray(std::vector<KeyEventSeen>{{KEY_LEFTCTRL, 0}, {BTN_LEFT, 0}}));
}

}  // namespace
}  // namespace velmora

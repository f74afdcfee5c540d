// The evdev capture's choice of devices and its reading of events, and a
// start without keyboards. evdev_key_capture_kernel_test reads real
// keyboards on a real kernel.
#include "platform/linux/evdev_key_capture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <filesystem>
#include <optional>
#include <set>
#include <vector>

#include "tests/test_support.h"

namespace velmora {
namespace {

// Checks the evdev capture at three levels: which device it would record, which key an event
// stands for, and what a start does where no keyboard can be read. The first two tests walk a
// table of cases through one plain function each, so they open no device. Sets of key codes stand
// in for a device's abilities, built from inclusive ranges and then copied with codes added or
// removed. The last test runs a real capture object on a temporary folder.
std::set<unsigned int> Range(unsigned int first, unsigned int last) {
  std::set<unsigned int> codes;
  for (unsigned int code = first; code <= last; ++code) codes.insert(code);
  return codes;
}

std::set<unsigned int> With(std::set<unsigned int> codes, std::initializer_list<unsigned int> more) {
  codes.insert(more);
  return codes;
}

std::set<unsigned int> Without(std::set<unsigned int> codes, unsigned int code) {
  codes.erase(code);
  return codes;
}

// A full keyboard's codes: Escape to the keypad's dot, as a PC keyboard has.
const std::set<unsigned int> kKeyboard = Range(KEY_ESC, KEY_KPDOT);
// Thirteen codes, 71 to 83: the digits, minus, plus and dot, without the pad's Enter, slash or
// asterisk. The set has no letters, so a numeric pad has to be accepted on these alone.
const std::set<unsigned int> kKeypad = Range(KEY_KP7, KEY_KPDOT);

struct DeviceCase {
  const char* what;
  const char* name;
  std::set<unsigned int> keys;
  EvdevDeviceUse use;
};

TEST(EvdevKeyCaptureTest, RecordsKeyboardsAndKeypadsOnlyAndGrabsNoPointer) {
  // The driver's own device and "Combo" have the same keys, so only the name can tell kIgnore from
  // kRecordWithoutGrab. "Odd keys" stops at Space, code 57, below the keypad, and lacks just Q:
  // one missing letter is enough to be ignored.
  const DeviceCase cases[] = {
      {"keyboard", "AT Translated Set 2 keyboard", kKeyboard, EvdevDeviceUse::kRecord},
      {"numeric pad", "USB Keypad", kKeypad, EvdevDeviceUse::kRecord},
      {"the driver's own device", "Velmora virtual input", With(kKeyboard, {BTN_LEFT}),
       EvdevDeviceUse::kIgnore},
      {"keyboard and touchpad", "Combo", With(kKeyboard, {BTN_LEFT}), EvdevDeviceUse::kRecordWithoutGrab},
      {"keyboard and touch screen", "Tablet", With(kKeyboard, {BTN_TOUCH}),
       EvdevDeviceUse::kRecordWithoutGrab},
      {"a letter short, no keypad", "Odd keys", Without(Range(KEY_ESC, KEY_SPACE), KEY_Q),
       EvdevDeviceUse::kIgnore},
      {"mouse", "Mouse", {BTN_LEFT, BTN_RIGHT, BTN_MIDDLE}, EvdevDeviceUse::kIgnore},
      {"power button", "Power Button", {KEY_POWER}, EvdevDeviceUse::kIgnore},
      {"media keys", "Consumer Control", {KEY_MUTE, KEY_VOLUMEUP, KEY_PLAYPAUSE}, EvdevDeviceUse::kIgnore},
  };
  for (const DeviceCase& c : cases) {
    EXPECT_EQ(UseOfEvdevDevice(c.name, [&](unsigned int code) { return c.keys.count(code) > 0; }), c.use)
        << c.what;
  }
}

struct EventCase {
  unsigned int type;
  unsigned int code;
  int value;
  std::optional<CapturedKey> key;
};

TEST(EvdevKeyCaptureTest, KeyPressesAndReleasesRecordAsVirtualKeysAndNothingElseDoes) {
  // For EV_KEY the value decides: 1 is a press, 0 a release, 2 neither. The type has to be checked
  // before the code: LED_CAPSL is 1, the same number as KEY_ESC, so read as a key that row would
  // be a press of Escape.
  const EventCase cases[] = {
      {EV_KEY, KEY_A, 1, CapturedKey{0x41, true}},
      {EV_KEY, KEY_A, 0, CapturedKey{0x41, false}},
      {EV_KEY, KEY_A, 2, std::nullopt},  // autorepeat
      {EV_KEY, KEY_RIGHTCTRL, 1, CapturedKey{0xA3, true}},
      {EV_KEY, KEY_KP1, 1, CapturedKey{0x61, true}},
      {EV_KEY, KEY_KPENTER, 0, CapturedKey{0x0D, false}},
      {EV_KEY, BTN_LEFT, 1, std::nullopt},
      {EV_KEY, KEY_MAX + 1, 1, std::nullopt},
      {EV_MSC, MSC_SCAN, 0x70004, std::nullopt},
      {EV_SYN, SYN_REPORT, 0, std::nullopt},
      {EV_LED, LED_CAPSL, 1, std::nullopt},
  };
  for (const EventCase& c : cases) {
    EXPECT_EQ(CapturedKeyOfEvdevEvent(c.type, c.code, c.value), c.key)
        << "type " << c.type << " code " << c.code << " value " << c.value;
  }
}

TEST(EvdevKeyCaptureTest, AFolderWithoutKeyboardsStartsNothing) {
  // A file where an event node would be: opened, but no input device.
  const testing::TempDir folder;
  testing::WriteFile(folder / "event0", "not a device");
  EXPECT_THAT(EvdevKeyCapture::ReadableKeyboards(folder.path()), ::testing::IsEmpty());

  EvdevKeyCapture capture(folder.path());
  bool called = false;
  EXPECT_FALSE(capture.Start([&](const CapturedKey&) { called = true; }));
  EXPECT_FALSE(capture.running());
  // Stop after a start that failed must be harmless, and must not call back either.
  capture.Stop();
  EXPECT_FALSE(called);
  EXPECT_FALSE(capture.Start({}));
}

}  // namespace
}  // namespace velmora

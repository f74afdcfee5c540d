#include "platform/linux/evdev_key_table.h"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

// After the test framework, whose names the X macros (None, Bool) would break.
#include <X11/X.h>

#include <cstdint>

#include "platform/linux/x11_key_map.h"

namespace velmora {
namespace {

struct KeyCase {
  uint8_t virtualKey;
  bool extended;
  uint16_t code;
};

// Both ways: the virtual key plays this code, and this code records as the
// virtual key.
constexpr KeyCase kBothWays[] = {
    {0x41, false, KEY_A},
    {0x5A, false, KEY_Z},
    {0x30, false, KEY_0},
    {0x31, false, KEY_1},
    {0x0D, false, KEY_ENTER},
    {0x1B, false, KEY_ESC},
    {0x09, false, KEY_TAB},
    {0x08, false, KEY_BACKSPACE},
    {0x20, false, KEY_SPACE},
    {0x25, false, KEY_LEFT},
    {0x26, false, KEY_UP},
    {0x27, false, KEY_RIGHT},
    {0x28, false, KEY_DOWN},
    {0x24, false, KEY_HOME},
    {0x22, false, KEY_PAGEDOWN},
    {0x2C, false, KEY_SYSRQ},
    {0x13, false, KEY_PAUSE},
    {0x5D, false, KEY_COMPOSE},
    {0x5B, false, KEY_LEFTMETA},
    {0x5C, false, KEY_RIGHTMETA},
    {0xA0, false, KEY_LEFTSHIFT},
    {0xA1, false, KEY_RIGHTSHIFT},
    {0xA2, false, KEY_LEFTCTRL},
    {0xA3, false, KEY_RIGHTCTRL},
    {0xA4, false, KEY_LEFTALT},
    {0xA5, false, KEY_RIGHTALT},
    {0x60, false, KEY_KP0},
    {0x65, false, KEY_KP5},
    {0x69, false, KEY_KP9},
    {0x6A, false, KEY_KPASTERISK},
    {0x6B, false, KEY_KPPLUS},
    {0x6D, false, KEY_KPMINUS},
    {0x6E, false, KEY_KPDOT},
    {0x6F, false, KEY_KPSLASH},
    {0x90, false, KEY_NUMLOCK},
    {0x70, false, KEY_F1},
    {0x79, false, KEY_F10},
    {0x7A, false, KEY_F11},
    {0x7B, false, KEY_F12},
    {0x7C, false, KEY_F13},
    {0x87, false, KEY_F24},
    {0xA6, false, KEY_BACK},
    {0xAC, false, KEY_HOMEPAGE},
    {0xAD, false, KEY_MUTE},
    {0xAE, false, KEY_VOLUMEDOWN},
    {0xAF, false, KEY_VOLUMEUP},
    {0xB3, false, KEY_PLAYPAUSE},
    {0xB6, false, KEY_COMPUTER},
    {0xB7, false, KEY_CALC},
    {0x15, false, KEY_HANGEUL},
    {0x19, false, KEY_HANJA},
    {0x1C, false, KEY_HENKAN},
    {0x1D, false, KEY_MUHENKAN},
    {0xBA, false, KEY_SEMICOLON},
    {0xC0, false, KEY_GRAVE},
    {0xDE, false, KEY_APOSTROPHE},
    {0xE2, false, KEY_102ND},
    // The extended flag only changes what it changes on Windows...
    {0x25, true, KEY_LEFT},
    {0x2E, true, KEY_DELETE},
    {0x6F, true, KEY_KPSLASH},
    {0xA3, true, KEY_RIGHTCTRL},
};

// One way only: generic modifiers and Clear play a key that records as
// something more exact.
constexpr KeyCase kPlayOnly[] = {
    {0x10, false, KEY_LEFTSHIFT}, {0x11, false, KEY_LEFTCTRL}, {0x12, false, KEY_LEFTALT},
    {0x11, true, KEY_RIGHTCTRL},  {0x12, true, KEY_RIGHTALT},  {0x10, true, KEY_LEFTSHIFT},
    {0x0C, false, KEY_KP5},       {0x0D, true, KEY_KPENTER},
};

TEST(EvdevKeyTable, KnownKeysBothWays) {
  for (const KeyCase& c : kBothWays) {
    SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int{c.virtualKey} << " ext " << c.extended);
    EXPECT_EQ(VirtualKeyToEvdevKey(c.virtualKey, c.extended), c.code);
    EXPECT_EQ(EvdevKeyToVirtualKey(c.code), c.virtualKey);
    EXPECT_EQ(XkbKeycodeToVirtualKey(c.code + kXkbKeycodeOffset), c.virtualKey);
  }
  for (const KeyCase& c : kPlayOnly) {
    SCOPED_TRACE(testing::Message() << "vk 0x" << std::hex << int{c.virtualKey} << " ext " << c.extended);
    EXPECT_EQ(VirtualKeyToEvdevKey(c.virtualKey, c.extended), c.code);
  }
  // Keypad Enter records as Return, and the pad's 5 as numeric-pad 5.
  EXPECT_EQ(EvdevKeyToVirtualKey(KEY_KPENTER), 0x0D);
  EXPECT_EQ(EvdevKeyToVirtualKey(KEY_KP5), 0x65);
}

TEST(EvdevKeyTable, XkbKeycodesOfAUsKeyboard) {
  // Keycodes as `xev` shows them on any X server or Wayland compositor.
  EXPECT_EQ(XkbKeycodeToVirtualKey(9), 0x1B);    // Escape
  EXPECT_EQ(XkbKeycodeToVirtualKey(36), 0x0D);   // Return
  EXPECT_EQ(XkbKeycodeToVirtualKey(38), 0x41);   // a
  EXPECT_EQ(XkbKeycodeToVirtualKey(50), 0xA0);   // Shift_L
  EXPECT_EQ(XkbKeycodeToVirtualKey(104), 0x0D);  // KP_Enter
  EXPECT_EQ(XkbKeycodeToVirtualKey(105), 0xA3);  // Control_R
  EXPECT_EQ(XkbKeycodeToVirtualKey(133), 0x5B);  // Super_L
  for (unsigned keycode : {0u, 7u, 8u, 255u + 8u, 100000u})
    EXPECT_EQ(XkbKeycodeToVirtualKey(keycode), 0) << keycode;
  EXPECT_EQ(EvdevKeyToVirtualKey(KEY_CNT), 0);
  EXPECT_EQ(EvdevKeyToVirtualKey(BTN_LEFT), 0);
}

TEST(EvdevKeyTable, EveryCodeReadsBackToAVirtualKeyThatPlaysIt) {
  for (unsigned code = 0; code < KEY_CNT; ++code) {
    const uint8_t vk = EvdevKeyToVirtualKey(code);
    if (vk == 0) continue;
    EXPECT_TRUE(VirtualKeyToEvdevKey(vk, false) == code || VirtualKeyToEvdevKey(vk, true) == code)
        << "code " << code << " reads as vk " << int{vk};
  }
}

TEST(EvdevKeyTable, EveryMappingIsTheFunctionsAnswerAndAnXkbKey) {
  for (const EvdevKeyMapping& mapping : EvdevKeyMappings()) {
    EXPECT_EQ(VirtualKeyToEvdevKey(mapping.virtualKey, mapping.extended), mapping.code)
        << "vk " << int{mapping.virtualKey};
    // X and the xkb keymaps number keys up to 255: higher codes have no symbol.
    EXPECT_GT(mapping.code, 0);
    EXPECT_LE(mapping.code + kXkbKeycodeOffset, 255u) << "vk " << int{mapping.virtualKey};
    EXPECT_NE(EvdevKeyToVirtualKey(mapping.code), 0) << "vk " << int{mapping.virtualKey};
  }
}

TEST(EvdevKeyTable, CoversEveryKeyTheX11BindingPlays) {
  // Select, Execute and ModeChange (Mode_switch) have X keysyms but no evdev
  // key an xkb keymap gives a symbol; everything else the X binding plays,
  // this one plays too.
  for (int vk = 0; vk < 256; ++vk) {
    if (vk == 0x29 || vk == 0x2B || vk == 0x1F) continue;
    for (bool extended : {false, true}) {
      if (KeysymForVirtualKey(static_cast<uint8_t>(vk), extended) == NoSymbol) continue;
      EXPECT_NE(VirtualKeyToEvdevKey(static_cast<uint8_t>(vk), extended), 0) << "vk " << vk;
    }
  }
  EXPECT_EQ(VirtualKeyToEvdevKey(0x00, false), 0);
  EXPECT_EQ(VirtualKeyToEvdevKey(0x01, false), 0);  // the left mouse button
  EXPECT_EQ(VirtualKeyToEvdevKey(0xFF, true), 0);
}

}  // namespace
}  // namespace velmora

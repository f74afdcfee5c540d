#include "platform/linux/x11_key_map.h"

// Before the X headers, whose macros (None, Bool) would break it.
#include <gtest/gtest.h>

#include <X11/X.h>
#include <X11/XF86keysym.h>
#include <X11/keysym.h>

#include <cstdint>
#include <set>

namespace velmora {
namespace {

struct KeyCase {
  uint8_t virtualKey;
  bool extended;
  unsigned long keysym;
};

constexpr KeyCase kCases[] = {
    // Letters give the lower-case (first-level) symbol, digits their own.
    KeyCase{0x41, false, XK_a},
    KeyCase{0x43, false, XK_c},
    KeyCase{0x5A, false, XK_z},
    KeyCase{0x30, false, XK_0},
    KeyCase{0x39, false, XK_9},
    // Left and right modifiers stay apart; the generic ones are the left.
    KeyCase{0xA0, false, XK_Shift_L},
    KeyCase{0xA1, false, XK_Shift_R},
    KeyCase{0xA1, true, XK_Shift_R},
    KeyCase{0xA2, false, XK_Control_L},
    KeyCase{0xA3, true, XK_Control_R},
    KeyCase{0xA4, false, XK_Alt_L},
    KeyCase{0xA5, true, XK_Alt_R},
    KeyCase{0x10, false, XK_Shift_L},
    KeyCase{0x11, false, XK_Control_L},
    KeyCase{0x12, false, XK_Alt_L},
    // The extended flag picks the right-hand Ctrl/Alt and keypad Enter.
    KeyCase{0x11, true, XK_Control_R},
    KeyCase{0x12, true, XK_Alt_R},
    KeyCase{0x0D, false, XK_Return},
    KeyCase{0x0D, true, XK_KP_Enter},
    // ... and nothing else: navigation keys are the same key either way.
    KeyCase{0x21, true, XK_Prior},
    KeyCase{0x22, false, XK_Next},
    KeyCase{0x23, true, XK_End},
    KeyCase{0x24, true, XK_Home},
    KeyCase{0x25, true, XK_Left},
    KeyCase{0x26, true, XK_Up},
    KeyCase{0x27, true, XK_Right},
    KeyCase{0x28, true, XK_Down},
    KeyCase{0x2C, true, XK_Print},
    KeyCase{0x2D, true, XK_Insert},
    KeyCase{0x2E, true, XK_Delete},
    KeyCase{0x13, false, XK_Pause},
    KeyCase{0x5B, true, XK_Super_L},
    KeyCase{0x5D, true, XK_Menu},
    KeyCase{0x90, true, XK_Num_Lock},
    KeyCase{0x08, false, XK_BackSpace},
    KeyCase{0x09, false, XK_Tab},
    KeyCase{0x1B, false, XK_Escape},
    KeyCase{0x20, false, XK_space},
    KeyCase{0x14, false, XK_Caps_Lock},
    KeyCase{0x91, false, XK_Scroll_Lock},
    // Function keys to F24, the numeric pad.
    KeyCase{0x70, false, XK_F1},
    KeyCase{0x73, false, XK_F4},
    KeyCase{0x7B, false, XK_F12},
    KeyCase{0x87, false, XK_F24},
    KeyCase{0x60, false, XK_KP_0},
    KeyCase{0x69, false, XK_KP_9},
    KeyCase{0x6A, false, XK_KP_Multiply},
    KeyCase{0x6B, false, XK_KP_Add},
    KeyCase{0x6D, false, XK_KP_Subtract},
    KeyCase{0x6E, false, XK_KP_Decimal},
    KeyCase{0x6F, true, XK_KP_Divide},
    // OEM punctuation of the US layout.
    KeyCase{0xBA, false, XK_semicolon},
    KeyCase{0xBB, false, XK_equal},
    KeyCase{0xBC, false, XK_comma},
    KeyCase{0xBD, false, XK_minus},
    KeyCase{0xBE, false, XK_period},
    KeyCase{0xBF, false, XK_slash},
    KeyCase{0xC0, false, XK_grave},
    KeyCase{0xDB, false, XK_bracketleft},
    KeyCase{0xDC, false, XK_backslash},
    KeyCase{0xDD, false, XK_bracketright},
    KeyCase{0xDE, false, XK_apostrophe},
    // Volume mute is the multimedia key.
    KeyCase{0xAD, false, XF86XK_AudioMute},
    KeyCase{0xAF, false, XF86XK_AudioRaiseVolume},
    // Codes that name no key.
    KeyCase{0x00, false, NoSymbol},
    KeyCase{0x07, false, NoSymbol},
    KeyCase{0x3A, false, NoSymbol},
    KeyCase{0x5E, false, NoSymbol},
    KeyCase{0xF0, false, NoSymbol},
    KeyCase{0xFF, true, NoSymbol},
};

TEST(X11KeyMapTest, GivesTheKeysymOfTheKey) {
  for (const KeyCase& c : kCases) {
    EXPECT_EQ(KeysymForVirtualKey(c.virtualKey, c.extended), c.keysym)
        << "VK 0x" << std::hex << int{c.virtualKey} << (c.extended ? " extended" : "");
  }
}

// Each named key is a different key: a slip in the table (two codes on one
// keysym) would make one of them type the other.
TEST(X11KeyMapTest, NoTwoSpecificCodesShareAKeysym) {
  std::set<unsigned long> seen;
  for (int vk = 0; vk < 256; ++vk) {
    if (vk >= 0x10 && vk <= 0x12) continue;  // generic modifiers share with the left ones by design
    if (vk == 0x2A) continue;                // the old Print key is Print on X, as Print Screen is
    const unsigned long keysym = KeysymForVirtualKey(static_cast<uint8_t>(vk), false);
    if (keysym == NoSymbol) continue;
    EXPECT_TRUE(seen.insert(keysym).second) << "VK 0x" << std::hex << vk;
  }
  EXPECT_GT(seen.size(), 120u);
}

}  // namespace
}  // namespace velmora

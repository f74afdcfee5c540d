#include "platform/linux/evdev_key_table.h"

#include <linux/input-event-codes.h>

#include <array>

namespace velmora {
namespace {

constexpr bool kPlain = false;
constexpr bool kExtended = true;

// In virtual-key order, the extended variants last. Keys above code 247 are
// left out: X and the standard xkb keymaps number keys up to 255 only, so no
// desktop would give them a symbol.
constexpr EvdevKeyMapping kMappings[] = {
    {0x08, kPlain, KEY_BACKSPACE},
    {0x09, kPlain, KEY_TAB},
    // Clear is what the numeric pad's 5 gives with Num Lock off.
    {0x0C, kPlain, KEY_KP5},
    {0x0D, kPlain, KEY_ENTER},
    {0x10, kPlain, KEY_LEFTSHIFT},
    {0x11, kPlain, KEY_LEFTCTRL},
    {0x12, kPlain, KEY_LEFTALT},
    {0x13, kPlain, KEY_PAUSE},
    {0x14, kPlain, KEY_CAPSLOCK},
    // The IME keys of Korean and Japanese keyboards.
    {0x15, kPlain, KEY_HANGEUL},
    {0x19, kPlain, KEY_HANJA},
    {0x1B, kPlain, KEY_ESC},
    {0x1C, kPlain, KEY_HENKAN},
    {0x1D, kPlain, KEY_MUHENKAN},
    {0x20, kPlain, KEY_SPACE},
    {0x21, kPlain, KEY_PAGEUP},
    {0x22, kPlain, KEY_PAGEDOWN},
    {0x23, kPlain, KEY_END},
    {0x24, kPlain, KEY_HOME},
    {0x25, kPlain, KEY_LEFT},
    {0x26, kPlain, KEY_UP},
    {0x27, kPlain, KEY_RIGHT},
    {0x28, kPlain, KEY_DOWN},
    {0x2A, kPlain, KEY_PRINT},
    // Linux calls the Print Screen key by its other legend, SysRq.
    {0x2C, kPlain, KEY_SYSRQ},
    {0x2D, kPlain, KEY_INSERT},
    {0x2E, kPlain, KEY_DELETE},
    {0x2F, kPlain, KEY_HELP},
    {0x30, kPlain, KEY_0},
    {0x31, kPlain, KEY_1},
    {0x32, kPlain, KEY_2},
    {0x33, kPlain, KEY_3},
    {0x34, kPlain, KEY_4},
    {0x35, kPlain, KEY_5},
    {0x36, kPlain, KEY_6},
    {0x37, kPlain, KEY_7},
    {0x38, kPlain, KEY_8},
    {0x39, kPlain, KEY_9},
    {0x41, kPlain, KEY_A},
    {0x42, kPlain, KEY_B},
    {0x43, kPlain, KEY_C},
    {0x44, kPlain, KEY_D},
    {0x45, kPlain, KEY_E},
    {0x46, kPlain, KEY_F},
    {0x47, kPlain, KEY_G},
    {0x48, kPlain, KEY_H},
    {0x49, kPlain, KEY_I},
    {0x4A, kPlain, KEY_J},
    {0x4B, kPlain, KEY_K},
    {0x4C, kPlain, KEY_L},
    {0x4D, kPlain, KEY_M},
    {0x4E, kPlain, KEY_N},
    {0x4F, kPlain, KEY_O},
    {0x50, kPlain, KEY_P},
    {0x51, kPlain, KEY_Q},
    {0x52, kPlain, KEY_R},
    {0x53, kPlain, KEY_S},
    {0x54, kPlain, KEY_T},
    {0x55, kPlain, KEY_U},
    {0x56, kPlain, KEY_V},
    {0x57, kPlain, KEY_W},
    {0x58, kPlain, KEY_X},
    {0x59, kPlain, KEY_Y},
    {0x5A, kPlain, KEY_Z},
    {0x5B, kPlain, KEY_LEFTMETA},
    {0x5C, kPlain, KEY_RIGHTMETA},
    // The Applications (context menu) key; Linux names it Compose.
    {0x5D, kPlain, KEY_COMPOSE},
    {0x5F, kPlain, KEY_SLEEP},
    {0x60, kPlain, KEY_KP0},
    {0x61, kPlain, KEY_KP1},
    {0x62, kPlain, KEY_KP2},
    {0x63, kPlain, KEY_KP3},
    {0x64, kPlain, KEY_KP4},
    {0x65, kPlain, KEY_KP5},
    {0x66, kPlain, KEY_KP6},
    {0x67, kPlain, KEY_KP7},
    {0x68, kPlain, KEY_KP8},
    {0x69, kPlain, KEY_KP9},
    {0x6A, kPlain, KEY_KPASTERISK},
    {0x6B, kPlain, KEY_KPPLUS},
    {0x6C, kPlain, KEY_KPCOMMA},
    {0x6D, kPlain, KEY_KPMINUS},
    {0x6E, kPlain, KEY_KPDOT},
    {0x6F, kPlain, KEY_KPSLASH},
    {0x70, kPlain, KEY_F1},
    {0x71, kPlain, KEY_F2},
    {0x72, kPlain, KEY_F3},
    {0x73, kPlain, KEY_F4},
    {0x74, kPlain, KEY_F5},
    {0x75, kPlain, KEY_F6},
    {0x76, kPlain, KEY_F7},
    {0x77, kPlain, KEY_F8},
    {0x78, kPlain, KEY_F9},
    {0x79, kPlain, KEY_F10},
    {0x7A, kPlain, KEY_F11},
    {0x7B, kPlain, KEY_F12},
    {0x7C, kPlain, KEY_F13},
    {0x7D, kPlain, KEY_F14},
    {0x7E, kPlain, KEY_F15},
    {0x7F, kPlain, KEY_F16},
    {0x80, kPlain, KEY_F17},
    {0x81, kPlain, KEY_F18},
    {0x82, kPlain, KEY_F19},
    {0x83, kPlain, KEY_F20},
    {0x84, kPlain, KEY_F21},
    {0x85, kPlain, KEY_F22},
    {0x86, kPlain, KEY_F23},
    {0x87, kPlain, KEY_F24},
    {0x90, kPlain, KEY_NUMLOCK},
    {0x91, kPlain, KEY_SCROLLLOCK},
    {0xA0, kPlain, KEY_LEFTSHIFT},
    {0xA1, kPlain, KEY_RIGHTSHIFT},
    {0xA2, kPlain, KEY_LEFTCTRL},
    {0xA3, kPlain, KEY_RIGHTCTRL},
    {0xA4, kPlain, KEY_LEFTALT},
    {0xA5, kPlain, KEY_RIGHTALT},
    {0xA6, kPlain, KEY_BACK},
    {0xA7, kPlain, KEY_FORWARD},
    {0xA8, kPlain, KEY_REFRESH},
    {0xA9, kPlain, KEY_STOP},
    {0xAA, kPlain, KEY_SEARCH},
    {0xAB, kPlain, KEY_BOOKMARKS},
    {0xAC, kPlain, KEY_HOMEPAGE},
    {0xAD, kPlain, KEY_MUTE},
    {0xAE, kPlain, KEY_VOLUMEDOWN},
    {0xAF, kPlain, KEY_VOLUMEUP},
    {0xB0, kPlain, KEY_NEXTSONG},
    {0xB1, kPlain, KEY_PREVIOUSSONG},
    {0xB2, kPlain, KEY_STOPCD},
    {0xB3, kPlain, KEY_PLAYPAUSE},
    {0xB4, kPlain, KEY_MAIL},
    {0xB5, kPlain, KEY_MEDIA},
    // Windows starts "Computer" and the calculator from the two launch keys.
    {0xB6, kPlain, KEY_COMPUTER},
    {0xB7, kPlain, KEY_CALC},
    // The OEM keys of the US layout.
    {0xBA, kPlain, KEY_SEMICOLON},
    {0xBB, kPlain, KEY_EQUAL},
    {0xBC, kPlain, KEY_COMMA},
    {0xBD, kPlain, KEY_MINUS},
    {0xBE, kPlain, KEY_DOT},
    {0xBF, kPlain, KEY_SLASH},
    {0xC0, kPlain, KEY_GRAVE},
    // The Brazilian ABNT keyboard's extra key beside the right Shift.
    {0xC1, kPlain, KEY_RO},
    {0xDB, kPlain, KEY_LEFTBRACE},
    {0xDC, kPlain, KEY_BACKSLASH},
    {0xDD, kPlain, KEY_RIGHTBRACE},
    {0xDE, kPlain, KEY_APOSTROPHE},
    // The extra key beside the left Shift of 102/105-key keyboards.
    {0xE2, kPlain, KEY_102ND},
    {0x0D, kExtended, KEY_KPENTER},
    {0x11, kExtended, KEY_RIGHTCTRL},
    {0x12, kExtended, KEY_RIGHTALT},
};

constexpr bool IsGenericModifier(uint8_t virtualKey) {
  return virtualKey >= 0x10 && virtualKey <= 0x12;
}

struct Tables {
  std::array<uint16_t, 256> plain{};
  std::array<uint16_t, 256> extended{};
  std::array<uint8_t, KEY_CNT> reverse{};
};

constexpr Tables BuildTables() {
  Tables tables;
  for (const EvdevKeyMapping& mapping : kMappings) {
    (mapping.extended ? tables.extended : tables.plain)[mapping.virtualKey] = mapping.code;
  }
  // The flag changes only the keys it has an entry for.
  for (std::size_t vk = 0; vk < 256; ++vk) {
    if (tables.extended[vk] == 0) tables.extended[vk] = tables.plain[vk];
  }
  // A key reads back as the code a keyboard gives it: the sided modifier,
  // never the generic one, and Return for keypad Enter. Later entries win,
  // so the pad's 5 reads as the numeric-pad digit, not as Clear.
  for (const EvdevKeyMapping& mapping : kMappings) {
    if (IsGenericModifier(mapping.virtualKey)) continue;
    tables.reverse[mapping.code] = mapping.virtualKey;
  }
  return tables;
}

constexpr Tables kTables = BuildTables();

static_assert(kTables.reverse[KEY_KP5] == 0x65);
static_assert(kTables.reverse[KEY_KPENTER] == 0x0D);
static_assert(kTables.reverse[KEY_RIGHTCTRL] == 0xA3);

}  // namespace

uint16_t VirtualKeyToEvdevKey(uint8_t virtualKey, bool extended) {
  return (extended ? kTables.extended : kTables.plain)[virtualKey];
}

uint8_t EvdevKeyToVirtualKey(unsigned code) {
  return code < kTables.reverse.size() ? kTables.reverse[code] : 0;
}

uint8_t XkbKeycodeToVirtualKey(unsigned keycode) {
  return keycode < kXkbKeycodeOffset ? 0 : EvdevKeyToVirtualKey(keycode - kXkbKeycodeOffset);
}

std::span<const EvdevKeyMapping> EvdevKeyMappings() {
  return kMappings;
}

}  // namespace velmora

/*
 * Maps Windows virtual-key codes to X keysyms and tells whether a server's keycodes can be read as
 * evdev codes. The mapping is a table computed at compile time and indexed by the code itself,
 * with a small switch in front for keys whose extended flag selects another physical key. The
 * server check fetches the XKB key names and compares a handful with those that evdev numbering
 * gives. The two share no state and can be called in either order.
 */
#include "platform/linux/x11_key_map.h"

#include <X11/XF86keysym.h>
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <array>
#include <cstring>
#include <string_view>

#include "platform/virtual_keys.h"

namespace velmora {
namespace {

// The Korean keysyms, which keysym.h declares only on request.
constexpr unsigned long kXkHangul = 0xff31;
constexpr unsigned long kXkHangulHanja = 0xff34;

// Starts from an all-zero array, so a code without an assignment below comes out as 0, which is
// NoSymbol. Codes may share a keysym (0x10 and 0xA0 both give XK_Shift_L), so the table cannot be
// inverted to one code per keysym.
constexpr std::array<unsigned long, 256> BuildTable() {
  std::array<unsigned long, 256> table{};
  table[0x08] = XK_BackSpace;
  table[0x09] = XK_Tab;
  table[0x0C] = XK_Clear;
  table[kVkReturn] = XK_Return;
  table[0x10] = XK_Shift_L;
  table[kVkControl] = XK_Control_L;
  table[kVkMenu] = XK_Alt_L;
  table[0x13] = XK_Pause;
  table[0x14] = XK_Caps_Lock;
  // The IME keys: Kana/Hangul, Hanja/Kanji, Convert, NonConvert, ModeChange.
  // Junja, Final and Accept have no key a keymap gives a symbol.
  table[0x15] = kXkHangul;
  table[0x19] = kXkHangulHanja;
  table[0x1C] = XK_Henkan;
  table[0x1D] = XK_Muhenkan;
  table[0x1F] = XK_Mode_switch;
  table[0x1B] = XK_Escape;
  table[0x20] = XK_space;
  table[0x21] = XK_Prior;
  table[0x22] = XK_Next;
  table[0x23] = XK_End;
  table[0x24] = XK_Home;
  table[0x25] = XK_Left;
  table[0x26] = XK_Up;
  table[0x27] = XK_Right;
  table[0x28] = XK_Down;
  table[0x29] = XK_Select;
  table[0x2A] = XK_Print;  // the old Print key; Print Screen (0x2C) too is Print on X
  table[0x2B] = XK_Execute;
  table[0x2C] = XK_Print;
  table[0x2D] = XK_Insert;
  table[0x2E] = XK_Delete;
  table[0x2F] = XK_Help;
  for (int i = 0; i < 10; ++i) table[kVkDigit0 + i] = XK_0 + static_cast<unsigned long>(i);
  // Lower-case keysyms, because a key's first level is its unshifted symbol: kVkKeyA + 2 gives
  // XK_c, not XK_C.
  for (int i = 0; i < 26; ++i) table[kVkKeyA + i] = XK_a + static_cast<unsigned long>(i);
  table[0x5B] = XK_Super_L;
  table[0x5C] = XK_Super_R;
  table[0x5D] = XK_Menu;
  table[0x5F] = XF86XK_Sleep;
  for (int i = 0; i < 10; ++i) table[kVkNumpad0 + i] = XK_KP_0 + static_cast<unsigned long>(i);
  table[0x6A] = XK_KP_Multiply;
  table[0x6B] = XK_KP_Add;
  table[0x6C] = XK_KP_Separator;
  table[0x6D] = XK_KP_Subtract;
  table[0x6E] = XK_KP_Decimal;
  table[0x6F] = XK_KP_Divide;
  // F1 to F24 are consecutive keysyms as they are consecutive codes.
  for (int i = 0; i < 24; ++i) table[kVkF1 + i] = XK_F1 + static_cast<unsigned long>(i);
  table[0x90] = XK_Num_Lock;
  table[0x91] = XK_Scroll_Lock;
  table[0xA0] = XK_Shift_L;
  table[0xA1] = XK_Shift_R;
  table[0xA2] = XK_Control_L;
  table[0xA3] = XK_Control_R;
  table[0xA4] = XK_Alt_L;
  table[0xA5] = XK_Alt_R;
  table[0xA6] = XF86XK_Back;
  table[0xA7] = XF86XK_Forward;
  table[0xA8] = XF86XK_Refresh;
  table[0xA9] = XF86XK_Stop;
  table[0xAA] = XF86XK_Search;
  table[0xAB] = XF86XK_Favorites;
  table[0xAC] = XF86XK_HomePage;
  table[0xAD] = XF86XK_AudioMute;
  table[0xAE] = XF86XK_AudioLowerVolume;
  table[0xAF] = XF86XK_AudioRaiseVolume;
  table[0xB0] = XF86XK_AudioNext;
  table[0xB1] = XF86XK_AudioPrev;
  table[0xB2] = XF86XK_AudioStop;
  table[0xB3] = XF86XK_AudioPlay;
  table[0xB4] = XF86XK_Mail;
  table[0xB5] = XF86XK_AudioMedia;
  // Windows starts "Computer" and the calculator from the two launch keys.
  table[0xB6] = XF86XK_MyComputer;
  table[0xB7] = XF86XK_Calculator;
  // The OEM keys of the US layout, by their unshifted symbol.
  table[0xBA] = XK_semicolon;
  table[0xBB] = XK_equal;
  table[0xBC] = XK_comma;
  table[0xBD] = XK_minus;
  table[0xBE] = XK_period;
  table[0xBF] = XK_slash;
  table[0xC0] = XK_grave;
  table[0xDB] = XK_bracketleft;
  table[0xDC] = XK_backslash;
  table[0xDD] = XK_bracketright;
  table[0xDE] = XK_apostrophe;
  // The extra key beside the left Shift of 102/105-key keyboards.
  table[0xE2] = XK_less;
  return table;
}

constexpr std::array<unsigned long, 256> kKeysyms = BuildTable();

}  // namespace

// A code outside the switch ignores the flag: 0x2E gives XK_Delete with or without it. The uint8_t
// index cannot pass the table's 256 entries, so the lookup needs no range check.
unsigned long KeysymForVirtualKey(uint8_t virtualKey, bool extended) {
  if (extended) {
    switch (virtualKey) {
      case kVkReturn: return XK_KP_Enter;
      case kVkControl: return XK_Control_R;
      case kVkMenu: return XK_Alt_R;
      default: break;
    }
  }
  return kKeysyms[virtualKey];
}

bool UsesEvdevKeycodes(Display* display) {
  struct Sample {
    unsigned keycode;
    const char* name;
  };
  // Each keycode is an evdev code plus 8: the A key is evdev 30, hence keycode 38, and XKB calls
  // that position AC01 whatever letter it types. One mismatch is enough for a false result.
  constexpr Sample kSamples[] = {{9, "ESC"}, {38, "AC01"}, {50, "LFSH"}, {65, "SPCE"}, {84, "KP5"}};
  // The mask 0 asks for no map components; the description serves for its keycode range and as the
  // place XkbGetNames fills in.
  XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
  if (keyboard == nullptr) return false;
  bool evdev = XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success && keyboard->names != nullptr &&
               keyboard->names->keys != nullptr;
  for (const Sample& sample : kSamples) {
    if (!evdev) break;
    // Must come before the lookup, since the names array is indexed by keycode and ends at
    // max_key_code.
    if (sample.keycode < keyboard->min_key_code || sample.keycode > keyboard->max_key_code) {
      evdev = false;
      break;
    }
    const char* name = keyboard->names->keys[sample.keycode].name;
    // An XKB key name has four bytes and no terminator when it fills them, as LFSH does, while ESC
    // is padded with a zero; strnlen stops at whichever end comes first.
    evdev = std::string_view(name, strnlen(name, XkbKeyNameLength)) == sample.name;
  }
  // The loop breaks instead of returning so that every outcome passes here and the description is
  // freed.
  XkbFreeKeyboard(keyboard, 0, True);
  return evdev;
}

}  // namespace velmora

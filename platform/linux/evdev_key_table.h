// Windows virtual-key codes and the Linux input layer's key codes (KEY_* of
// <linux/input-event-codes.h>) of the physical keys they name on a US
// layout, both ways.
//
// A key event sent as an evdev key code goes through the desktop's keymap like
// one of a real keyboard, so a key played this way is the key that was
// recorded, whatever the layout. The same codes, plus 8, are the keycodes of
// X servers and of xkbcommon (Wayland compositors, Qt's native scan codes):
// XkbKeycodeToVirtualKey reads those.
//
// The table is fixed data: every function may be called from any thread.
#pragma once

#include <cstdint>
#include <span>

namespace velmora {

// X and xkbcommon number a key by its evdev code plus this offset.
inline constexpr unsigned kXkbKeycodeOffset = 8;

struct EvdevKeyMapping {
  uint8_t virtualKey;
  bool extended;  // the mapping applies to key events with kKeyEventExtended
  uint16_t code;  // KEY_*
};

// The evdev key code of the key `virtualKey` names; 0 (KEY_RESERVED) for a
// code that names no key here (mouse buttons, unassigned codes). With
// `extended` the generic Ctrl and Alt give the right-hand key and Return the
// keypad Enter, as the extended flag does on Windows; the flag changes nothing
// else. The generic Shift, Ctrl and Alt give the left key; the left and right
// codes (0xA0..0xA5) give their own side. The numeric-pad codes (0x60..0x6F)
// give keypad keys.
uint16_t VirtualKeyToEvdevKey(uint8_t virtualKey, bool extended);

// The virtual key of an evdev key code, the one a Windows keyboard driver
// gives that key with Num Lock on: left and right modifiers apart (0xA0 ..
// 0xA5), keypad keys as numeric-pad codes, keypad Enter as Return (0x0D).
// 0 for a code that names no virtual key, and for codes out of range.
uint8_t EvdevKeyToVirtualKey(unsigned code);

// The same for an X or xkbcommon keycode (evdev code + kXkbKeycodeOffset).
uint8_t XkbKeycodeToVirtualKey(unsigned keycode);

// Every mapping of VirtualKeyToEvdevKey, in virtual-key order, extended
// variants after the plain ones. For building a device that can send them all.
std::span<const EvdevKeyMapping> EvdevKeyMappings();

}  // namespace velmora

// Which key a Windows virtual key goes out as, and which virtual key a key
// records as, in the keyboard layout in use: Macro.dat and the button
// functions store Windows virtual keys, and Windows gives a letter's code to
// the key that types that letter in the layout in use. So:
// - the letters VK_A..VK_Z are the key that types the letter unshifted, or
//   the key at its US place where the layout has no such letter (Cyrillic,
//   Greek, ...);
// - the digit row, the OEM punctuation keys and every other key stay at
//   their US place (evdev_key_table.h), as Windows keeps VK_1 on the digit
//   row where AZERTY types "&" there;
// - a punctuation key whose place a letter took (";" on AZERTY, where "m"
//   is) moves to the place that letter left ("m" on US), so that every key
//   still has one virtual key and a recording plays back the keys it was
//   recorded from.
// Pure and immutable: any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/keyboard_layout.h"

namespace velmora {

// The Latin letter an X / xkbcommon keysym types, lower case ('a' for XK_a
// and XK_A); 0 for any other keysym.
char LetterOfKeysym(uint32_t keysym);

// The keys a layout gives its characters to: the letters, the digit row and
// the OEM punctuation keys. Everything else has one symbol on every layout.
bool IsTypingKey(uint8_t virtualKey);

class LayoutKeyMap {
 public:
  // The US places.
  LayoutKeyMap();
  // From the letters the keys type (KeyLetters of keyboard_layout.h, by
  // evdev code). A letter found on a key outside the letter and punctuation
  // keys stays at its US place; a letter typed by several keys takes its US
  // place if that is one of them, else the lowest code.
  explicit LayoutKeyMap(const KeyLetters& letters);

  // The evdev key code `virtualKey` goes out as (VirtualKeyToEvdevKey for the
  // keys that never move); 0 for one that names no key.
  uint16_t EvdevKey(uint8_t virtualKey, bool extended) const;

  // The virtual key a key records as; 0 for one that names none.
  uint8_t VirtualKey(unsigned code) const;

  // The letters that are not at their US place, by the US legends of the
  // keys ("a→q m→;" on AZERTY), for the log; empty for the US places.
  std::string MovedLetters() const;

  bool operator==(const LayoutKeyMap&) const = default;

 private:
  // Only the keys that move are held; the rest come from the fixed table.
  std::array<uint16_t, 256> keyOf_{};
  std::array<uint8_t, 256> virtualKeyOf_{};
};

}  // namespace velmora

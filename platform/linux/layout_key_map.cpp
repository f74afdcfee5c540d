#include "platform/linux/layout_key_map.h"

#include <linux/input-event-codes.h>

#include <algorithm>

#include "platform/linux/evdev_key_table.h"
#include "platform/virtual_keys.h"

namespace velmora {
namespace {

constexpr uint8_t kVkKeyLast = kVkKeyZ;

// The virtual keys whose keys letters may take: the letters and the OEM
// punctuation keys. The digit row is left out: Windows keeps the digits
// there whatever the row types, so a letter found on it stays at its US
// place.
constexpr bool IsMovable(uint8_t virtualKey) {
  return (virtualKey >= kVkKeyA && virtualKey <= kVkKeyLast) || (virtualKey >= 0xBA && virtualKey <= 0xC0) ||
         (virtualKey >= 0xDB && virtualKey <= 0xDE) || virtualKey == 0xE2;
}

// The US legend of a letter or punctuation key, for the log.
std::string UsLegend(uint8_t virtualKey) {
  if (virtualKey >= kVkKeyA && virtualKey <= kVkKeyLast)
    return std::string(1, static_cast<char>('a' + (virtualKey - kVkKeyA)));
  switch (virtualKey) {
    case 0xBA: return ";";
    case 0xBB: return "=";
    case 0xBC: return ",";
    case 0xBD: return "-";
    case 0xBE: return ".";
    case 0xBF: return "/";
    case 0xC0: return "`";
    case 0xDB: return "[";
    case 0xDC: return "\\";
    case 0xDD: return "]";
    case 0xDE: return "'";
    case 0xE2: return "<";
    default: return "?";
  }
}

}  // namespace

char LetterOfKeysym(uint32_t keysym) {
  // Latin-1 keysyms are the characters' own codes.
  if (keysym >= 'a' && keysym <= 'z') return static_cast<char>(keysym);
  if (keysym >= 'A' && keysym <= 'Z') return static_cast<char>(keysym - 'A' + 'a');
  return 0;
}

bool IsTypingKey(uint8_t virtualKey) {
  return IsMovable(virtualKey) || (virtualKey >= kVkDigit0 && virtualKey <= kVkDigit0 + 9);
}

LayoutKeyMap::LayoutKeyMap() {
  for (unsigned vk = 0; vk < keyOf_.size(); ++vk) {
    if (!IsMovable(static_cast<uint8_t>(vk))) continue;
    const uint16_t code = VirtualKeyToEvdevKey(static_cast<uint8_t>(vk), false);
    keyOf_[vk] = code;
    virtualKeyOf_[code] = static_cast<uint8_t>(vk);
  }
}

LayoutKeyMap::LayoutKeyMap(const KeyLetters& letters) : LayoutKeyMap() {
  std::array<bool, 256> placed{};
  for (uint8_t vk = kVkKeyA; vk <= kVkKeyLast; ++vk) {
    const char letter = static_cast<char>('a' + (vk - kVkKeyA));
    const uint16_t usPlace = VirtualKeyToEvdevKey(vk, false);
    uint16_t target = 0;
    if (letters[usPlace] == letter) {
      target = usPlace;
    } else {
      for (unsigned code = 0; code < letters.size(); ++code) {
        if (letters[code] == letter && IsMovable(virtualKeyOf_[code])) {
          target = static_cast<uint16_t>(code);
          break;
        }
      }
    }
    if (target == 0) continue;
    // Swapping keeps one virtual key per key: the key's present owner takes
    // the place this letter leaves. A letter already placed keeps its key
    // (two keys typing the same letter).
    const uint8_t owner = virtualKeyOf_[target];
    if (owner != vk && !placed[owner]) {
      const uint16_t left = keyOf_[vk];
      keyOf_[owner] = left;
      virtualKeyOf_[left] = owner;
      keyOf_[vk] = target;
      virtualKeyOf_[target] = vk;
    }
    placed[vk] = true;
  }
}

uint16_t LayoutKeyMap::EvdevKey(uint8_t virtualKey, bool extended) const {
  return keyOf_[virtualKey] != 0 ? keyOf_[virtualKey] : VirtualKeyToEvdevKey(virtualKey, extended);
}

uint8_t LayoutKeyMap::VirtualKey(unsigned code) const {
  if (code < virtualKeyOf_.size() && virtualKeyOf_[code] != 0) return virtualKeyOf_[code];
  return EvdevKeyToVirtualKey(code);
}

std::string LayoutKeyMap::MovedLetters() const {
  std::string moved;
  for (uint8_t vk = kVkKeyA; vk <= kVkKeyLast; ++vk) {
    const uint16_t code = keyOf_[vk];
    if (code == VirtualKeyToEvdevKey(vk, false)) continue;
    if (!moved.empty()) moved += ' ';
    // The key by the US legend of its place.
    moved += UsLegend(vk) + "→" + UsLegend(EvdevKeyToVirtualKey(code));
  }
  return moved;
}

}  // namespace velmora

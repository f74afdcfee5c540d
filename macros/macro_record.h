// A macro: named key and mouse-button events with a wait after each, kept in
// a fixed record of 1064 bytes, and the table of twelve such records.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "config/mouse_config.h"

namespace velmora {

inline constexpr std::size_t kMacroNameUnits = 20;  // 40 bytes of UTF-16LE
inline constexpr std::size_t kMacroNameMaxChars = kMacroNameUnits - 1;
inline constexpr std::size_t kMacroEventSlots = 255;
inline constexpr std::size_t kMacroMaxEvents = 254;  // slot 254 never becomes valid
// The table holds every macro a function code can name.
inline constexpr std::size_t kMacroTableSize = kMaxMacros;

// Byte offsets of the record as it is stored.
inline constexpr std::size_t kNameOffset = 0;
inline constexpr std::size_t kRepeatModeOffset = 40;
inline constexpr std::size_t kRepeatCountOffset = 41;
inline constexpr std::size_t kEventCountOffset = 43;
inline constexpr std::size_t kEventsOffset = 44;
inline constexpr std::size_t kBytesPerEventSlot = 4;  // key, action, wait (low, high)
inline constexpr std::size_t kMacroRecordBytes = 1064;
static_assert(kEventsOffset + kBytesPerEventSlot * kMacroEventSlots == kMacroRecordBytes,
              "a macro record is 1064 bytes");

// Key codes above 239 are mouse buttons.
inline constexpr uint8_t kKeyLeftButton = 240;
inline constexpr uint8_t kKeyRightButton = 241;
inline constexpr uint8_t kKeyMiddleButton = 242;
inline constexpr uint8_t kFirstMouseButtonKey = 240;

inline constexpr uint8_t kActionPress = 1;
inline constexpr uint8_t kActionRelease = 2;

struct MacroEvent {
  uint8_t key = 0;     // Windows virtual-key code, or 240..242 for a mouse button
  uint8_t action = 0;  // 1 press, 2 release; anything else plays as its wait only

  bool operator==(const MacroEvent&) const = default;
};

struct MacroRecord {
  // UTF-16 code units, NUL-terminated when shorter than 20 units.
  std::array<char16_t, kMacroNameUnits> name{};
  uint8_t repeatMode = 0;  // 0 once, 1 repeatCount times
  uint16_t repeatCount = 0;
  uint8_t eventCount = 0;  // valid events 0..eventCount-1
  std::array<MacroEvent, kMacroEventSlots> events{};
  std::array<uint16_t, kMacroEventSlots> delayAfter{};  // ms after event k

  bool operator==(const MacroRecord&) const = default;
};

using MacroRecordBytes = std::array<uint8_t, kMacroRecordBytes>;

MacroRecordBytes EncodeRecord(const MacroRecord& record);
MacroRecord DecodeRecord(const MacroRecordBytes& bytes);

// The file form: each byte as exactly three decimal digits, 3192 characters.
std::string EncodeRecordText(const MacroRecord& record);

// Reads fixed groups of three characters, each parsed leniently on its own;
// the low 8 bits of a group count (999 gives 231), and missing groups read as
// 0, so a short or empty text gives zeros.
MacroRecord DecodeRecordText(std::string_view text);

// The name up to its NUL; a name without one ends after its 20 code units.
std::u16string MacroName(const MacroRecord& record);

// Sets the name, cut to 19 code units (no half surrogate pair), NUL-filled.
void SetMacroName(MacroRecord& record, std::u16string_view name);

// The number of plays in macro mode 0: repeatCount when repeatMode is 1
// (0 then plays nothing), otherwise 1.
uint32_t PlayCount(const MacroRecord& record);

struct MacroTable {
  std::array<MacroRecord, kMacroTableSize> records{};
  int16_t macroNum = 0;  // records 0..macroNum-1 are in use
  int32_t selectedMacro = 0;
};

}  // namespace velmora

/*
 * Converts a macro record between its struct, a fixed byte image and a decimal text, and handles
 * its name and play count. The text functions go through the byte functions, so the field layout
 * is written down only in EncodeRecord and DecodeRecord, which must change together. Nothing here
 * keeps state or takes a lock.
 */
#include "macros/macro_record.h"

#include <algorithm>

#include "config/decimal.h"

namespace velmora {
namespace {

constexpr std::size_t kDigitsPerByte = 3;

}  // namespace

MacroRecordBytes EncodeRecord(const MacroRecord& r) {
  MacroRecordBytes b{};
  for (std::size_t i = 0; i < kMacroNameUnits; ++i) {
    // Low byte first whatever the host's byte order: 0x0416 is stored as 0x16, 0x04.
    b[kNameOffset + 2 * i] = static_cast<uint8_t>(r.name[i] & 0xFF);
    b[kNameOffset + 2 * i + 1] = static_cast<uint8_t>(r.name[i] >> 8);
  }
  b[kRepeatModeOffset] = r.repeatMode;
  b[kRepeatCountOffset] = static_cast<uint8_t>(r.repeatCount & 0xFF);
  b[kRepeatCountOffset + 1] = static_cast<uint8_t>(r.repeatCount >> 8);
  b[kEventCountOffset] = r.eventCount;
  // Slots past eventCount are written too, so decoding gives back an equal record.
  for (std::size_t k = 0; k < kMacroEventSlots; ++k) {
    // Slot 2 starts at 44 + 4 * 2 = 52, with its wait in bytes 54 and 55.
    const std::size_t at = kEventsOffset + kBytesPerEventSlot * k;
    b[at] = r.events[k].key;
    b[at + 1] = r.events[k].action;
    b[at + 2] = static_cast<uint8_t>(r.delayAfter[k] & 0xFF);
    b[at + 3] = static_cast<uint8_t>(r.delayAfter[k] >> 8);
  }
  return b;
}

MacroRecord DecodeRecord(const MacroRecordBytes& b) {
  MacroRecord r;
  for (std::size_t i = 0; i < kMacroNameUnits; ++i) {
    r.name[i] = static_cast<char16_t>(b[kNameOffset + 2 * i] | (b[kNameOffset + 2 * i + 1] << 8));
  }
  r.repeatMode = b[kRepeatModeOffset];
  r.repeatCount = static_cast<uint16_t>(b[kRepeatCountOffset] | (b[kRepeatCountOffset + 1] << 8));
  r.eventCount = b[kEventCountOffset];
  for (std::size_t k = 0; k < kMacroEventSlots; ++k) {
    const std::size_t at = kEventsOffset + kBytesPerEventSlot * k;
    r.events[k] = {b[at], b[at + 1]};
    r.delayAfter[k] = static_cast<uint16_t>(b[at + 2] | (b[at + 3] << 8));
  }
  return r;
}

std::string EncodeRecordText(const MacroRecord& record) {
  const MacroRecordBytes bytes = EncodeRecord(record);
  std::string text(kMacroRecordBytes * kDigitsPerByte, '0');
  for (std::size_t n = 0; n < kMacroRecordBytes; ++n) {
    text[3 * n] = static_cast<char>('0' + bytes[n] / 100);
    // Leading zeros keep byte n at offset 3 * n: 7 becomes "007", 231 becomes "231".
    text[3 * n + 1] = static_cast<char>('0' + bytes[n] / 10 % 10);
    text[3 * n + 2] = static_cast<char>('0' + bytes[n] % 10);
  }
  return text;
}

MacroRecord DecodeRecordText(std::string_view text) {
  MacroRecordBytes bytes{};
  for (std::size_t n = 0; n < kMacroRecordBytes; ++n) {
    const std::size_t at = kDigitsPerByte * n;
    // substr throws for a start beyond the end, so this check must come first.
    if (at >= text.size()) break;
    bytes[n] = static_cast<uint8_t>(ParseDecimal(text.substr(at, kDigitsPerByte)));
  }
  return DecodeRecord(bytes);
}

std::u16string MacroName(const MacroRecord& record) {
  const auto end = std::find(record.name.begin(), record.name.end(), u'\0');
  return std::u16string(record.name.begin(), end);
}

void SetMacroName(MacroRecord& record, std::u16string_view name) {
  if (name.size() > kMacroNameMaxChars) {
    name = name.substr(0, kMacroNameMaxChars);
    // The cut may have split a pair; dropping its high half leaves 18 units.
    if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.remove_suffix(1);
  }
  // Clears the old name's tail, so name must not view record.name itself.
  record.name.fill(u'\0');
  std::copy(name.begin(), name.end(), record.name.begin());
}

uint32_t PlayCount(const MacroRecord& record) {
  return record.repeatMode == 1 ? record.repeatCount : 1u;
}

}  // namespace velmora

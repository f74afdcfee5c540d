/*
 * Checks that a MacroRecord survives the trip to decimal text and back, that damaged text still
 * decodes, and that names and play counts keep their bounds. The text holds one three-character
 * group per byte without separators, so position alone decides which field a group fills.
 */
#include "macros/macro_record.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

std::string Repeat(const std::string& group, int times) {
  std::string s;
  for (int i = 0; i < times; ++i) s += group;
  return s;
}

MacroRecord MacroA() {
  MacroRecord r;
  SetMacroName(r, u"A");
  r.repeatMode = 0;
  r.repeatCount = 1;
  r.eventCount = 1;
  r.events[0] = {65, kActionPress};
  r.delayAfter[0] = 30;
  return r;
}

TEST(MacroRecordText, TheOnePressMacroEncodesToItsExactText) {
  // 40 name bytes come first, then 4 for mode, repeat count (low byte first) and event count, then
  // 255 slots of 4 for key, action and delay. That makes 40 + 4 + 1020 = 1064 bytes, or 3192
  // characters; one used slot leaves 1016 zero bytes.
  const std::string expected =
      "065000" + Repeat("000", 38) + "000001000001" + "065001030000" + Repeat("000", 1016);
  ASSERT_EQ(expected.size(), 3192u);
  EXPECT_EQ(EncodeRecordText(MacroA()), expected);
  EXPECT_EQ(DecodeRecordText(expected), MacroA());
}

TEST(MacroRecordText, EveryByteRoundTripsIncludingUnusedSlots) {
  MacroRecord r;
  SetMacroName(r, u"宏🎮x");
  r.repeatMode = 1;
  r.repeatCount = 65535;
  r.eventCount = 3;
  for (std::size_t k = 0; k < kMacroEventSlots; ++k) {
    r.events[k] = {static_cast<uint8_t>(k), static_cast<uint8_t>(255 - k)};
    r.delayAfter[k] = static_cast<uint16_t>(k * 257);
  }
  const MacroRecord back = DecodeRecordText(EncodeRecordText(r));
  EXPECT_EQ(back, r);
  EXPECT_EQ(back.events[254], (MacroEvent{254, 1}));
  EXPECT_EQ(back.delayAfter[254], 254 * 257);
  EXPECT_EQ(EncodeRecord(back), EncodeRecord(r));
}

TEST(MacroRecordText, DamagedTextReadsGroupByGroup) {
  // 999 keeps its low 8 bits; "4x " reads 4; " 7" with a blank reads 7; a
  // short text leaves the rest zero.
  const MacroRecord r = DecodeRecordText(
      "999"
      "4x "
      "  7"
      "abc"
      "12");
  EXPECT_EQ(r.name[0], 231 | (4 << 8));
  EXPECT_EQ(r.name[1], 7);
  EXPECT_EQ(r.name[2], 12);
  EXPECT_EQ(r.repeatCount, 0);
  EXPECT_EQ(DecodeRecordText(""), MacroRecord{});
}

TEST(MacroName, EndsAtNulOrAfterTwentyUnitsAndIsCutToNineteen) {
  MacroRecord r;
  SetMacroName(r, u"abcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(MacroName(r), u"abcdefghijklmnopqrs");
  EXPECT_EQ(r.name[19], u'\0');
  r.name.fill(u'Z');  // a damaged file: no terminator at all
  EXPECT_EQ(MacroName(r), std::u16string(20, u'Z'));
  // A surrogate pair is never cut in half.
  SetMacroName(r, u"123456789012345678🎮");
  // 18 units plus a two-unit pair make 20, over the limit of 19, so the whole pair is dropped.
  EXPECT_EQ(MacroName(r), u"123456789012345678");
}

// Of the modes tried here only 1 uses repeatCount, where 0 means no play at all; modes 0 and 2
// play once.
TEST(MacroRecord, PlayCountFollowsTheRepeatMode) {
  MacroRecord r;
  r.repeatCount = 3;
  EXPECT_EQ(PlayCount(r), 1u);
  r.repeatMode = 1;
  EXPECT_EQ(PlayCount(r), 3u);
  r.repeatCount = 0;
  EXPECT_EQ(PlayCount(r), 0u);
  r.repeatMode = 2;
  EXPECT_EQ(PlayCount(r), 1u);
}

}  // namespace
}  // namespace velmora

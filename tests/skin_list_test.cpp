// Splitting of skin list values and reading them from INI files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "skin/skin_layout.h"
#include "tests/test_support.h"

namespace velmora::skin {
namespace {

using testing::TempDir;
using testing::WriteFile;

// One value as it stands in the INI file, with the seven fields it must split into.
struct SplitCase {
  std::string value;
  SkinList fields;
};

class SplitSkinListTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitSkinListTest, SplitsAsTheProfileBasedFormatDoes) {
  EXPECT_EQ(SplitSkinList(GetParam().value), GetParam().fields);
}

// Fields 0 to 5 each end at a comma, and field 6 takes the rest from where the search stands.
// "A,B" shows the restart: field 0 is "A", field 1 finds no further comma and stays empty, field 2
// begins again with "A", and so on until field 6 gets the whole "A,B". A value without a comma is
// different: it goes whole into field 0 and the others stay empty.
INSTANTIATE_TEST_SUITE_P(
    Values, SplitSkinListTest,
    ::testing::Values(
        SplitCase{"Slot,12,40,60,20,Config 1,", {"Slot", "12", "40", "60", "20", "Config 1", ""}},
        // Without the sixth comma the search restarts at the beginning, and
        // the text field comes out empty; field 6 is then the whole value.
        SplitCase{"Slot,12,40,60,20,Config 1",
                  {"Slot", "12", "40", "60", "20", "", "Slot,12,40,60,20,Config 1"}},
        SplitCase{"A,B", {"A", "", "A", "", "A", "", "A,B"}},
        SplitCase{"whole name", {"whole name", "", "", "", "", "", ""}},
        SplitCase{"", {"", "", "", "", "", "", ""}}, SplitCase{",,,,,,", {"", "", "", "", "", "", ""}},
        SplitCase{"a,1,2,3,4, spaced text ,x,y,z", {"a", "1", "2", "3", "4", " spaced text ", "x,y,z"}},
        SplitCase{"名,1,2,3,4,左键,", {"名", "1", "2", "3", "4", "左键", ""}},
        // A trailing comma with the search start past the end finds nothing.
        SplitCase{"a,b,", {"a", "b", "", "a", "b", "", "a,b,"}}));

// Collects messages for the tests. The sink holds a pointer to its Recorder, so the Recorder must
// live at least as long as the sink is used.
struct Recorder {
  std::vector<std::string> messages;
  MessageSink sink() {
    return [this](std::string_view text) { messages.emplace_back(text); };
  }
};

TEST(LoadSkinList, ReadsTheKeyNamedByTheIndex) {
  TempDir dir;
  WriteFile(dir / "s.ini", "[BUTTONPOS]\r\n0=Save,1,2,3,4,保存,\r\n12=Slot,12,40,60,20,Config 1,\r\n");
  Recorder rec;
  const auto list = LoadSkinList(dir / "s.ini", "BUTTONPOS", 12, rec.sink());
  ASSERT_TRUE(list);
  EXPECT_EQ((*list)[5], "Config 1");
  // A missing key is no error: the list comes back with empty fields and without a message. Only a
  // missing file gives no list.
  const auto missingKey = LoadSkinList(dir / "s.ini", "BUTTONPOS", 7, rec.sink());
  ASSERT_TRUE(missingKey);
  EXPECT_EQ(*missingKey, SkinList{});
  const auto missingSection = LoadSkinList(dir / "s.ini", "EDIT", 0, rec.sink());
  ASSERT_TRUE(missingSection);
  // A missing section reads like a missing key, and empty fields make a button of zeros.
  EXPECT_EQ(ButtonFromList(*missingSection), SkinButton{});
  EXPECT_TRUE(rec.messages.empty());
}

TEST(LoadSkinList, MissingFileIsReportedAndStops) {
  TempDir dir;
  Recorder rec;
  EXPECT_FALSE(LoadSkinList(dir / "absent.ini", "BUTTONPOS", 0, rec.sink()));
  // The message names the file and its folder on separate lines.
  EXPECT_EQ(rec.messages, std::vector<std::string>{std::string(kMessageNoConfigFile) + "\nabsent.ini\n" +
                                                   dir.path().string()});
}

TEST(LoadSkinList, MoreThanSixCommasIsReportedAndStillSplit) {
  TempDir dir;
  WriteFile(dir / "s.ini", "[BUTTONPOS]\r\n0=a,1,2,3,4,text,six\r\n1=a,1,2,3,4,text,six,seven\r\n");
  Recorder rec;
  // Exactly six commas, the most a value may have without being reported.
  EXPECT_TRUE(LoadSkinList(dir / "s.ini", "BUTTONPOS", 0, rec.sink()));
  EXPECT_TRUE(rec.messages.empty());
  const auto list = LoadSkinList(dir / "s.ini", "BUTTONPOS", 1, rec.sink());
  ASSERT_TRUE(list);
  EXPECT_EQ(rec.messages, std::vector<std::string>{std::string(kMessageBadIniValue)});
  EXPECT_EQ((*list)[5], "text");
  // Field 6 is not split further, so it keeps the seventh comma.
  EXPECT_EQ((*list)[6], "six,seven");
}

TEST(LoadSkinList, ReadsAtMost259Characters) {
  TempDir dir;
  // The text field would end at character 270: cut at 259 its closing comma
  // is gone, so the text reads as empty.
  const std::string value = "a,1,2,3,4," + std::string(260, 'x') + ",";
  WriteFile(dir / "s.ini",
            "[BUTTONPOS]\r\n0=" + value + "\r\n1=a,1,2,3,4," + std::string(240, 'y') + ",\r\n");
  Recorder rec;
  EXPECT_EQ((*LoadSkinList(dir / "s.ini", "BUTTONPOS", 0, rec.sink()))[5], "");
  // Key 1 has 10 + 240 + 1 = 251 characters, which is within the limit, so its closing comma is
  // read and the text comes back whole.
  EXPECT_EQ((*LoadSkinList(dir / "s.ini", "BUTTONPOS", 1, rec.sink()))[5], std::string(240, 'y'));
}

TEST(LoadSkinList, ReadsUtf16FilesWithBom) {
  TempDir dir;
  const std::u16string text = u"[FUN_STRING]\r\n1=左键\r\n";
  // The byte order mark FF FE announces little-endian UTF-16, so the loop below writes the low
  // byte of each unit first.
  std::string bytes = "\xFF\xFE";
  for (char16_t c : text) {
    bytes.push_back(static_cast<char>(c & 0xFF));
    bytes.push_back(static_cast<char>(c >> 8));
  }
  WriteFile(dir / "s.ini", bytes);
  // The value has no comma, so all of it is in field 0, converted to UTF-8.
  EXPECT_EQ((*LoadSkinList(dir / "s.ini", "FUN_STRING", 1, nullptr))[0], "左键");
}

TEST(ListToRectangle, ButtonAndCornerReadTheSameNumbersDifferently) {
  const SkinList list = SplitSkinList("Name,100,50,180,70,名称,");
  const SkinButton button = ButtonFromList(list);
  EXPECT_EQ(button, (SkinButton{100, 50, 180, 70, "名称"}));
  const CornerRect corner = CornerFromList(list);
  EXPECT_EQ(corner, (CornerRect{100, 50, 180, 70}));
  // Width and height follow from the corners: 180 - 100 = 80 and 70 - 50 = 20.
  EXPECT_EQ(corner.width(), 80);
  EXPECT_EQ(corner.height(), 20);
}

TEST(ListToRectangle, NumbersAreLenient) {
  // Leading spaces and a plus sign are accepted and letters after the digits are ignored, so "
  // -12px" gives -12; "abc" and an empty field give 0.
  EXPECT_EQ(ButtonFromList(SplitSkinList("x,  -12px, +7,abc,,t,")), (SkinButton{-12, 7, 0, 0, "t"}));
}

TEST(SkinButton, CoversXToXPlusWidthMinusOne) {
  // Covers x 10 to 14 and y 20 to 23; the points below lie on both sides of these edges.
  const SkinButton b{10, 20, 5, 4, ""};
  EXPECT_TRUE(b.Contains(10, 20));
  EXPECT_TRUE(b.Contains(14, 23));
  EXPECT_FALSE(b.Contains(15, 20));
  EXPECT_FALSE(b.Contains(10, 24));
  EXPECT_FALSE(b.Contains(9, 20));
  EXPECT_FALSE(SkinButton{}.Contains(0, 0));
  // A negative width does not reach to the left of x; such a button covers nothing.
  EXPECT_FALSE((SkinButton{0, 0, -5, 5, ""}).Contains(-2, 1));
  // No overflow at the edge of the 32-bit range.
  const SkinButton far{2147483600, 0, 2147483600, 10, ""};
  // x + width is 4294967200, which would wrap to -96 in 32 bits and leave this point outside.
  EXPECT_TRUE(far.Contains(2147483647, 5));
}

}  // namespace
}  // namespace velmora::skin
